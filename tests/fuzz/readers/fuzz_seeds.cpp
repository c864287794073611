// Writes the seed corpora of the fuzz targets with the editor's own writers:
// fuzz_seeds OUTPUT_FOLDER (one sub-folder per target).
#include "hex_image.h"
#include "module_midi.h"
#include "module_process.h"
#include "new_preset.h"
#include "preset_file.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The folder is made first because an output stream creates no folders. Binary mode keeps a 0x0A
// in a seed from being changed on platforms that translate line ends.
void WriteSeed(const fs::path& folder, const std::string& name, const std::string& bytes)
{
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

// A layout of std::nullopt gives a file with the preset record alone; otherwise the window-layout
// block goes in with it.
std::string PresetFileBytes(const Preset& preset, std::optional<WindowLayout> layout)
{
    std::ostringstream out;
    WritePresetFile(out, {preset, layout});
    return out.str();
}

// Gives seven records: trigger types 0 to 3, then continuous types 0 to 2. The order matters to
// callers: the data-vector seeds are numbered by it, and the module-midi report takes the last
// one.
std::vector<ModuleMidi> MidiVariety()
{
    std::vector<ModuleMidi> midis;
    for (int trigger = 0; trigger <= 3; ++trigger) {
        ModuleMidi midi;
        midi.SetName("T" + std::to_string(trigger));
        midi.SetModuleType(trigger % 2 == 0 ? MidiModuleType::TRIGGER_SINGLE : MidiModuleType::TRIGGER_DOUBLE);
        midi.SetTriggerType(trigger);
        // Pitch bend gets numbers that need 14 bits (8192 is the middle of 0 to 16383), so its
        // seed reaches beyond what one 7-bit MIDI data byte holds. The other triggers stay within
        // 0 to 127.
        midi.SetANumber(trigger == MidiTriggerType::PITCHBEND ? 8192 : 60);
        midi.SetBNumber(trigger == MidiTriggerType::PITCHBEND ? 16383 : 61);
        midi.SetAValue(1);
        midi.SetAVelocity(100);
        midi.SetSpeed(3);
        midi.SetDirection(1);
        midis.push_back(midi);
    }
    for (int continuous = 0; continuous <= 2; ++continuous) {
        ModuleMidi midi;
        midi.SetModuleType(MidiModuleType::CONTINUOUS);
        midi.SetContinuousType(continuous);
        midi.SetControlNumber(7);
        // Here too the pitch bend limits, 300 and 16000, are too large for seven bits.
        midi.SetMax(continuous == MidiContinuousType::PITCHBEND ? 16000 : 127);
        midi.SetMin(continuous == MidiContinuousType::PITCHBEND ? 300 : 5);
        midis.push_back(midi);
    }
    return midis;
}

void WritePresetSeeds(const fs::path& folder)
{
    const Preset fresh = MakeNewPreset();
    const WindowLayout freshLayout = MakeNewPresetLayout();
    WriteSeed(folder, "new-preset.gys", PresetFileBytes(fresh, freshLayout));
    WriteSeed(folder, "record-only.gys", PresetFileBytes(fresh, std::nullopt));
    WriteSeed(folder, "empty.gys", PresetFileBytes(Preset(), std::nullopt));

    Preset varied = fresh;
    const std::vector<ModuleMidi> midis = MidiVariety();
    // Seven records are filled below and the count is 12, so five MIDI modules follow that this
    // function does not fill. The count must be set before GetMidi(k) is written through.
    varied.SetMidiCount(midis.size() + 5);
    for (std::size_t k = 0; k < midis.size(); ++k)
        *varied.GetMidi(k) = midis[k];
    varied.SetProcessCount(8);
    // The first list has eight entries to go with the process count of 8, which is more than the
    // six process modules a receiver report can name.
    const WindowLayout wide = MakeWindowLayout(0, 4, {1, 0, 1, 0, 1, 0, 1, 1}, {0, 1});
    WriteSeed(folder, "varied-eight-process-panels.gys", PresetFileBytes(varied, wide));

    WindowLayout twoSections = freshLayout;
    twoSections.sectionCount = 2;
    WriteSeed(folder, "two-sections.gys", PresetFileBytes(fresh, twoSections));
}

// Builds one Intel HEX record without a line end. The count is written as given, so the caller
// must pass the size of data itself. The last byte makes all bytes of the record add up to 0
// modulo 256: for HexLine(0, 0, 1, {}) the sum is 1, its negative is 0xFF, and the line is
// :00000001FF.
std::string HexLine(int count, int address, int type, const std::vector<int>& data)
{
    char field[16];
    std::string line = ":";
    // The address enters the sum as two separate bytes, as it stands in the record.
    int sum = count + (address >> 8) + (address & 0xFF) + type;
    std::snprintf(field, sizeof field, "%02X%04X%02X", count, address, type);
    line += field;
    for (int byte : data) {
        std::snprintf(field, sizeof field, "%02X", byte);
        line += field;
        sum += byte;
    }
    std::snprintf(field, sizeof field, "%02X", (-sum) & 0xFF);
    return line + field;
}

void WriteHexSeeds(const fs::path& folder)
{
    std::vector<int> sixteen(16), thirtyTwo(32), fifteen(15);
    for (int k = 0; k < 32; ++k) {
        thirtyTwo[k] = k * 7 & 0xFF;
        if (k < 16)
            sixteen[k] = k;
        if (k < 15)
            fifteen[k] = 0xF0 + k;
    }
    const std::string end = HexLine(0, 0, 1, {});
    // A 16-byte record is 1 + 8 + 32 + 2 = 43 characters, above the 42 a usable line needs. The
    // type 4 record has 15 and the end record 11, so these are lines to pass over.
    WriteSeed(folder, "sixteen.hex", HexLine(2, 0, 4, {0, 0}) + "\n" + HexLine(16, 0, 0, sixteen) + "\n"
                                        + HexLine(16, 16, 0, sixteen) + "\n" + end + "\n");
    // The 15-byte record has 41 characters, and its carriage return makes 42, right at the limit.
    // The 8-byte record stays well below it with 27.
    WriteSeed(folder, "crlf-mixed.hex", HexLine(16, 0, 0, sixteen) + "\r\n" + HexLine(15, 16, 0, fifteen)
                                           + "\r\n" + HexLine(8, 32, 0, {1, 2, 3, 4, 5, 6, 7, 8}) + "\r\n"
                                           + end + "\r\n");
    WriteSeed(folder, "thirty-two.hex", HexLine(32, 0, 0, thirtyTwo) + "\n" + end + "\n");
    // The first line starts with 120 letters before its colon, and the last line has no line end,
    // so the end of the file closes it.
    WriteSeed(folder, "long-line.hex",
              std::string(120, 'A') + HexLine(16, 0, 0, sixteen) + "\n" + HexLine(16, 0, 0, sixteen));
}

void WriteDataVectorSeeds(const fs::path& processFolder, const fs::path& midiFolder)
{
    DataVector bytes;
    ModuleProcess process;
    process.ToDataVector(bytes);
    WriteSeed(processFolder, "default", std::string(bytes.begin(), bytes.end()));
    process.SetInput(2);
    process.SetInvert(1);
    process.ToDataVector(bytes);
    WriteSeed(processFolder, "input-2-inverted", std::string(bytes.begin(), bytes.end()));

    int index = 0;
    for (const ModuleMidi& midi : MidiVariety()) {
        midi.ToDataVector(bytes);
        WriteSeed(midiFolder, "midi-" + std::to_string(index++), std::string(bytes.begin(), bytes.end()));
    }
}

// Pads a report with zeros to 39 bytes, and would cut a longer one to that length. The vector is
// taken by value, so callers keep their own bytes as they were.
std::string ReportSeed(std::vector<unsigned char> bytes)
{
    bytes.resize(39, 0);
    return std::string(bytes.begin(), bytes.end());
}

// Reports as the receiver sends them: every status the window acts on, the
// three monitor streams, and a Process and a MIDI module.
void WriteReportSeeds(const fs::path& folder)
{
    WriteSeed(folder, "alive", ReportSeed({0x32, 0x05, 0, 0, 0, 0x02, 0x07, 0}));
    // The 0x0A inside the name is not printable, while the fuzz target demands a printable name
    // from the reader.
    WriteSeed(folder, "name", ReportSeed({0x47, 'S', 't', 'a', 'g', 'e', 0x0A, 'L', 0}));
    WriteSeed(folder, "preset-name", ReportSeed({0x4A, 'G', 'i', 'g'}));
    // The code is written in decimal in the file name: 0x10 gives status-16 and 0x4C gives
    // status-76.
    for (unsigned char code : {0x10, 0x48, 0x4C, 0x21})
        WriteSeed(folder, "status-" + std::to_string(code), ReportSeed({code}));
    WriteSeed(folder, "monitor-axis", ReportSeed({0xB1, 3, 10, 128, 250}));
    WriteSeed(folder, "monitor-process", ReportSeed({0xB2, 6, 1, 2, 3, 4, 5, 6}));
    // The count byte says 200, but a 39-byte report has room for only 37 values after its first
    // two bytes, so the reader has to limit the count itself.
    WriteSeed(folder, "monitor-midi-overlong", ReportSeed({0xB3, 200, 1, 2, 3}));
    // Goes around ReportSeed on purpose: padding would turn the two bytes into a full report.
    WriteSeed(folder, "short", std::string("\x32\x05", 2));

    DataVector form;
    ModuleProcess process;
    process.SetInput(1);
    process.ToDataVector(form);
    std::vector<unsigned char> processReport{0xC3, 1, 2};
    processReport.insert(processReport.end(), form.begin(), form.end());
    WriteSeed(folder, "module-process", ReportSeed(processReport));
    // The record is copied, since the vector it comes from is gone at the end of this statement.
    const ModuleMidi midi = MidiVariety().back();
    midi.ToDataVector(form);
    std::vector<unsigned char> midiReport{0xC3, 2, 9};
    midiReport.insert(midiReport.end(), form.begin(), form.end());
    WriteSeed(folder, "module-midi", ReportSeed(midiReport));
    WriteSeed(folder, "module-unknown-kind", ReportSeed({0xC3, 3, 0, 1}));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds OUTPUT_FOLDER\n";
        return 1;
    }
    const fs::path root = argv[1];
    // The four writers are independent of each other; each makes its own sub-folder through
    // WriteSeed.
    WritePresetSeeds(root / "preset_file");
    WriteHexSeeds(root / "hex_image");
    WriteDataVectorSeeds(root / "process_data_vector", root / "midi_data_vector");
    WriteReportSeeds(root / "receiver_report");
    return 0;
}
