#include "new_preset.h"
#include "preset_file.h"
#include "preset_files.h"
#include "temporary_folder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The new preset's file: a 25-byte header, the axis count at 25, the Process
// count at 65, six 22-byte Process records from 66 and the MIDI count at 198.
std::string NewPresetFile()
{
    return PresetFileBytes(MakeNewPreset(), MakeNewPresetLayout());
}

std::string WithByte(std::string bytes, std::size_t at, char value)
{
    bytes[at] = value;
    return bytes;
}

class PresetFileOnDisk : public testing::Test, protected TemporaryFolder {
protected:
    PresetFileOnDisk() : TemporaryFolder("gy-preset-file-") {}
};

// Each damaged file names its fault and leaves the preset it was read into
// exactly as it was.
TEST_F(PresetFileOnDisk, ADamagedFileNamesItsFaultAndChangesNothing)
{
    const std::string good = NewPresetFile();
    const std::string huge = Write("huge.gys", "GYPR");
    fs::resize_file(huge, 2147483648u);
    fs::create_directory(Dir() / "folder.gys");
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
        {"a folder", (Dir() / "folder.gys").string(), "it is a folder, not a file"},
        {"missing", (Dir() / "missing.gys").string(), "No such file or directory"},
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
    const Preset longest = LongestPreset('x');
    const WindowLayout layout = MakeWindowLayout(1, 255, std::vector<int>(255, 1), std::vector<int>(255, 0));
    const std::string bytes = PresetFileBytes(longest, layout);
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
