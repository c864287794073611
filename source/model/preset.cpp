/*
 * Stores a preset as a header, a name and three counted lists, in the order axes, Process modules,
 * MIDI modules, and reads it back the same way. The list helpers leave each record's bytes to the
 * record's own WriteStream and ReadStream. While reading, every part is announced through Begin
 * before its first byte is taken, so on failure the stop structure already names the part and its
 * start.
 */
#include "preset.h"

#include "byte_stream.h"
#include "record_io.h"

#include <algorithm>
#include <tuple>

using namespace record_io;

namespace {

constexpr int kPresetVersion = 1;
constexpr int kPresetReserved = 0;

// The index is unsigned, so a negative int passed by a caller wraps to a huge value and yields
// null. The pointer leads into the vector, so do not keep it across a resize, a Clear or a new
// read.
template <typename T>
T* RecordAt(std::vector<T>& list, std::size_t index)
{
    return index < list.size() ? &list[index] : nullptr;
}

template <typename T>
const T* RecordAt(const std::vector<T>& list, std::size_t index)
{
    return index < list.size() ? &list[index] : nullptr;
}

// A count byte and then as many records as it can describe.
template <typename T>
void WriteList(std::ostream& out, const std::vector<T>& list)
{
    const std::size_t count = std::min(list.size(), kMaxCount);
    WriteByte(out, static_cast<int>(count));
    for (std::size_t k = 0; k < count; ++k)
        list[k].WriteStream(out);
}

using Part = PresetReadStop::Part;

// Marks the start of the part about to be read.
void Begin(std::istream& in, PresetReadStop& stop, Part part)
{
    // Only part and offset change here; record and count keep the previous list's values, so they
    // are meaningful only when part names a record.
    stop.part = part;
    stop.offset = in.tellg();
}

// A count byte, then that many records; stops at the first record that fails.
template <typename T>
bool ReadList(std::istream& in, std::vector<T>& list, PresetReadStop& stop, Part countPart,
              Part recordPart)
{
    Begin(in, stop, countPart);
    list.resize(static_cast<std::size_t>(ReadByte(in)));
    if (!in)
        return false;
    stop.count = list.size();
    for (std::size_t k = 0; k < list.size(); ++k) {
        Begin(in, stop, recordPart);
        stop.record = k;
        if (list[k].ReadStream(in) != 1 || !in)
            return false;
    }
    return true;
}

} // namespace

void Preset::Clear()
{
    m_name.clear();
    m_axes.clear();
    m_processes.clear();
    m_midis.clear();
    m_modified = 0;
}

ModuleAxis* Preset::GetAxis(std::size_t index) { return RecordAt(m_axes, index); }
ModuleProcess* Preset::GetProcess(std::size_t index) { return RecordAt(m_processes, index); }
ModuleMidi* Preset::GetMidi(std::size_t index) { return RecordAt(m_midis, index); }
const ModuleAxis* Preset::GetAxis(std::size_t index) const { return RecordAt(m_axes, index); }
const ModuleProcess* Preset::GetProcess(std::size_t index) const { return RecordAt(m_processes, index); }
const ModuleMidi* Preset::GetMidi(std::size_t index) const { return RecordAt(m_midis, index); }

void Preset::WriteStream(std::ostream& out) const
{
    WriteTag(out, "GYPR");
    WriteByte(out, kPresetVersion);
    WriteByte(out, kPresetReserved);
    WriteName(out, m_name);
    WriteList(out, m_axes);
    WriteList(out, m_processes);
    WriteList(out, m_midis);
}

int Preset::ReadStream(std::istream& in)
{
    PresetReadStop stop;
    return ReadStream(in, stop);
}

int Preset::ReadStream(std::istream& in, PresetReadStop& stop)
{
    stop = PresetReadStop();
    Begin(in, stop, Part::Header);
    const bool magicMatches = ReadTag(in, "GYPR");
    // Clearing happens whether or not the magic matched, so a failed read never leaves the old
    // preset in place.
    Clear();
    if (!magicMatches)
        return 0;
    const int version = ReadByte(in);
    const int reserved = ReadByte(in);
    if (version != kPresetVersion || reserved != kPresetReserved || !in)
        return 0;
    Begin(in, stop, Part::Name);
    m_name = ReadName(in);
    if (!in)
        return 0;
    // Short-circuiting leaves the lists after the failing one empty and keeps stop at the part
    // that failed.
    const bool complete = ReadList(in, m_axes, stop, Part::AxisCount, Part::Axis)
        && ReadList(in, m_processes, stop, Part::ProcessCount, Part::Process)
        && ReadList(in, m_midis, stop, Part::MidiCount, Part::Midi);
    if (!complete)
        return 0;
    // Without this, stop would still name the last part begun after a successful read.
    stop = PresetReadStop();
    return 1;
}

bool Preset::operator==(const Preset& other) const
{
    // The modified flag takes part, so two presets with equal content differ when only one has
    // unsaved changes.
    return std::tie(m_name, m_axes, m_processes, m_midis, m_modified)
        == std::tie(other.m_name, other.m_axes, other.m_processes, other.m_midis,
                    other.m_modified);
}
