#include "new_preset.h"
#include "preset_file.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string FileBytes(const Preset& preset, const std::optional<WindowLayout>& layout)
{
    std::ostringstream out;
    WritePresetFile(out, {preset, layout});
    return out.str();
}

// The new preset's file: a 25-byte header, the axis count at 25, the Process
// count at 65, six 22-byte Process records from 66 and the MIDI count at 198.
std::string NewPresetFile()
{
    return FileBytes(MakeNewPreset(), MakeNewPresetLayout());
}

std::string WithByte(std::string bytes, std::size_t at, char value)
{
    bytes[at] = value;
    return bytes;
}

// The longest preset there can be: every count 255, every name 255 bytes,
// every MIDI module of the longest kind.
Preset LongestPreset()
{
    Preset preset;
    const std::string name(255, 'x');
    preset.SetName(name);
    preset.SetAxisCount(255);
    preset.SetProcessCount(255);
    preset.SetMidiCount(255);
    for (std::size_t k = 0; k < 255; ++k) {
        preset.GetAxis(k)->SetName(name);
        preset.GetProcess(k)->SetName(name);
        ModuleMidi& midi = *preset.GetMidi(k);
        midi.SetName(name);
        midi.SetModuleType(MidiModuleType::TRIGGER_DOUBLE);
        midi.SetTriggerType(MidiTriggerType::NOTE);
    }
    return preset;
}

class PresetFileOnDisk : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("gy-preset-file-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const fs::path path = m_dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path m_dir;
};

// Each damaged file names its fault and leaves the preset it was read into
// exactly as it was.
TEST_F(PresetFileOnDisk, ADamagedFileNamesItsFaultAndChangesNothing)
{
    const std::string good = NewPresetFile();
    const std::string huge = Write("huge.gys", "GYPR");
    fs::resize_file(huge, 2147483648u);
    fs::create_directory(m_dir / "folder.gys");
    const struct {
        const char* what;
        std::string path;
        std::string fault;
    } cases[] = {
        {"empty", Write("empty.gys", ""), "the file is empty"},
        {"not a preset", Write("text.gys", "a text, not a preset"),
         "it is not a preset file (it does not begin with \"GYPR\")"},
        {"newer version", Write("v2.gys", WithByte(good, 4, 2)),
         "it is a preset format this editor does not know (version bytes 02 00)"},
        {"truncated", Write("cut.gys", good.substr(0, 100)),
         "the file ends after 100 bytes, inside Process record 2 of 6"},
        {"cut in the header", Write("cut5.gys", good.substr(0, 5)),
         "the file ends after 5 bytes, inside its header"},
        {"cut after the name", Write("cut25.gys", good.substr(0, 25)),
         "the file ends after 25 bytes, inside the number of axes"},
        {"wrong count", Write("count.gys", WithByte(good, 65, 7)),
         "Process record 7 of 7 is damaged (it begins at byte 198)"},
        {"wrong name length", Write("length.gys", WithByte(good, 6, 0x13)),
         "axis record 1 of 65 is damaged (it begins at byte 27)"},
        {"a folder", (m_dir / "folder.gys").string(), "it is a folder, not a file"},
        {"missing", (m_dir / "missing.gys").string(), "No such file or directory"},
        {"2 GB", huge, "the file is 2147483648 bytes long, longer than any preset file (at most "
                           + std::to_string(MaxPresetFileSize()) + " bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PresetFile file{MakeNewPreset(), MakeNewPresetLayout()};
        file.preset.SetName("untouched");
        const PresetFile before = file;

        const auto fault = ReadPresetFileAt(c.path, file);

        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(*fault, c.fault);
        EXPECT_EQ(file.preset, before.preset);
        EXPECT_EQ(file.layout, before.layout);
    }
}

// The bound is the format's own: the longest preset it can describe loads,
// one byte more than that is refused, bytes after the layout are ignored.
TEST_F(PresetFileOnDisk, TheSizeBoundFitsTheLongestPresetAndNothingLonger)
{
    const Preset longest = LongestPreset();
    const WindowLayout layout = MakeWindowLayout(1, 255, std::vector<int>(255, 1), std::vector<int>(255, 0));
    const std::string bytes = FileBytes(longest, layout);
    EXPECT_EQ(bytes.size(), MaxPresetFileSize());

    PresetFile file;
    EXPECT_EQ(ReadPresetFileAt(Write("longest.gys", bytes), file), std::nullopt);
    EXPECT_EQ(file.preset, longest);
    EXPECT_EQ(file.layout, layout);

    const auto fault = ReadPresetFileAt(Write("longer.gys", bytes + "!"), file);
    ASSERT_TRUE(fault.has_value());
    EXPECT_NE(fault->find("longer than any preset file"), std::string::npos) << *fault;

    PresetFile trailing;
    EXPECT_EQ(ReadPresetFileAt(Write("trailing.gys", NewPresetFile() + "notes"), trailing), std::nullopt);
    EXPECT_EQ(trailing.preset, MakeNewPreset());
}

// A device that never ends is read no further than the bound.
TEST_F(PresetFileOnDisk, AnEndlessDeviceIsReadOnlyUpToTheBound)
{
    PresetFile file;
    const auto fault = ReadPresetFileAt("/dev/zero", file);
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(*fault, "the file is longer than any preset file (at most " + std::to_string(MaxPresetFileSize())
                          + " bytes)");
}

} // namespace
