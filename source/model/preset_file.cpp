/*
 * Writes a preset record with its optional layout block, and turns a failed read into a sentence
 * for the user. ReadPresetFileAt checks the path and size, loads the bytes into memory and hands
 * them to ReadPresetFileChecked. That decodes them and, on failure, passes the place where the
 * reader stopped to the text helpers at the top. The size limit comes from serializing sample
 * records, so it follows the record writers.
 */
#include "preset_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Part = PresetReadStop::Part;

// `stop.record` counts from zero: record 6 with a count of 10 reads "record 7 of 10".
std::string RecordText(const char* kind, const PresetReadStop& stop)
{
    return std::string(kind) + " record " + std::to_string(stop.record + 1) + " of "
        + std::to_string(stop.count);
}

std::string PartText(const PresetReadStop& stop)
{
    switch (stop.part) {
    case Part::None:
    case Part::Header:
        return "its header";
    case Part::Name:
        return "the preset name";
    case Part::AxisCount:
        return "the number of axes";
    case Part::Axis:
        return RecordText("axis", stop);
    case Part::ProcessCount:
        return "the number of Process modules";
    case Part::Process:
        return RecordText("Process", stop);
    case Part::MidiCount:
        return "the number of MIDI modules";
    case Part::Midi:
        break;
    }
    return RecordText("MIDI", stop);
}

// The header's own faults: the magic and the version bytes.
std::string HeaderFault(const std::string& bytes)
{
    // A string shorter than four bytes also compares unequal, so bytes 4 and 5 are indexed only
    // after the magic has matched.
    if (bytes.compare(0, 4, "GYPR") != 0)
        return "it is not a preset file (it does not begin with \"GYPR\")";
    char version[128];
    // The casts keep a byte of 80 or more from being sign-extended, which would print FFFFFF80
    // instead of 80.
    std::snprintf(version, sizeof version,
                  "it is a preset format this editor does not know (version bytes %02X %02X)",
                  static_cast<unsigned char>(bytes[4]), static_cast<unsigned char>(bytes[5]));
    return version;
}

std::string StopFault(const std::string& bytes, const PresetReadStop& stop, bool ranOut)
{
    // The order matters: an empty file also runs out, and a file cut inside its header should be
    // reported as too short, not as having a wrong magic or version.
    if (bytes.empty())
        return "the file is empty";
    if (ranOut)
        return "the file ends after " + std::to_string(bytes.size()) + " bytes, inside "
            + PartText(stop);
    if (stop.part == Part::Header)
        return HeaderFault(bytes);
    return PartText(stop) + " is damaged (it begins at byte " + std::to_string(stop.offset) + ")";
}

std::size_t LongestMidiRecord()
{
    // Tries two module types with four message numbers, eight records in all, and keeps the
    // longest. Both message fields get the same number, so it does not matter which one the writer
    // consults.
    ModuleMidi midi;
    midi.SetName(std::string(255, 'm'));
    std::size_t longest = 0;
    for (int type : {MidiModuleType::TRIGGER_SINGLE, MidiModuleType::CONTINUOUS}) {
        for (int message = 0; message < 4; ++message) {
            midi.SetModuleType(type);
            midi.SetTriggerType(message);
            midi.SetContinuousType(message);
            std::ostringstream out;
            midi.WriteStream(out);
            longest = std::max(longest, out.str().size());
        }
    }
    return longest;
}

// Takes the record by value, so the long name stays local. Other fields keep their constructed
// values; the result is a maximum only while the name alone varies the length.
template <typename Record>
std::size_t RecordLength(Record record)
{
    record.SetName(std::string(255, 'n'));
    std::ostringstream out;
    record.WriteStream(out);
    return out.str().size();
}

std::string SystemReason(int error)
{
    return std::strerror(error);
}

} // namespace

void WritePresetFile(std::ostream& out, const PresetFile& file)
{
    file.preset.WriteStream(out);
    if (file.layout)
        WriteWindowLayout(out, *file.layout);
}

bool ReadPresetFile(std::istream& in, PresetFile& file)
{
    // Cleared first, so a reused `file` cannot keep the layout of an earlier read when this one
    // fails.
    file.layout.reset();
    if (file.preset.ReadStream(in) != 1)
        return false;
    WindowLayout layout;
    if (ReadWindowLayout(in, layout))
        file.layout = layout;
    return true;
}

std::optional<std::string> ReadPresetFileChecked(const std::string& bytes, PresetFile& file)
{
    std::istringstream in(bytes);
    file.layout.reset();
    PresetReadStop stop;
    // End of file is set only when a read went past the last byte, which separates a truncated
    // file from one with bad values.
    if (file.preset.ReadStream(in, stop) != 1)
        return StopFault(bytes, stop, in.eof());
    WindowLayout layout;
    if (ReadWindowLayout(in, layout))
        file.layout = layout;
    return std::nullopt;
}

std::uintmax_t MaxPresetFileSize()
{
    // Magic, two version bytes, the name's length byte and the name: 262 bytes.
    constexpr std::size_t kHeader = 4 + 1 + 1 + 1 + 255;
    constexpr std::size_t kListCount = 1;
    // Tag, version, section count, then three sections of monitor, panel count and 255 panels: 7 +
    // 3 * 257 = 778 bytes.
    constexpr std::size_t kLayout = 4 + 2 + 1 + 3 * (1 + 1 + 255);
    // Static, so the sample records are written only on the first call.
    static const std::uintmax_t size = kHeader
        + kListCount + 255 * RecordLength(ModuleAxis())
        + kListCount + 255 * RecordLength(ModuleProcess())
        + kListCount + 255 * LongestMidiRecord() + kLayout;
    return size;
}

std::optional<std::string> ReadPresetFileAt(const std::string& path, PresetFile& file)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error)
        return error.message();
    if (fs::is_directory(status))
        return std::string("it is a folder, not a file");
    const std::uintmax_t limit = MaxPresetFileSize();
    // Only a regular file has a meaningful size. If asking for it fails, the bounded read below
    // still enforces the limit.
    if (fs::is_regular_file(status)) {
        const std::uintmax_t size = fs::file_size(path, error);
        if (!error && size > limit)
            return "the file is " + std::to_string(size) + " bytes long, longer than any preset file (at most "
                + std::to_string(limit) + " bytes)";
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return SystemReason(errno);
    // The file may have grown since, or be a device that never ends: one byte
    // more than a preset can hold is read at most.
    std::string bytes(static_cast<std::size_t>(limit) + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A short read sets the fail and end-of-file bits and is the normal case here; only the bad
    // bit means an input error.
    if (in.bad())
        return SystemReason(errno);
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > limit)
        return std::string("the file is longer than any preset file (at most ") + std::to_string(limit)
            + " bytes)";
    // Decoded into a local, because ReadPresetFileChecked changes its target even when it fails.
    PresetFile read;
    if (auto fault = ReadPresetFileChecked(bytes, read))
        return fault;
    file = std::move(read);
    return std::nullopt;
}
