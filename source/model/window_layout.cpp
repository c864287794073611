/*
 * Converts the window layout between its stored block and the panels. MakeWindowLayout gathers the
 * states, WriteWindowLayout and ReadWindowLayout move them through a stream, and ApplyWindowLayout
 * pushes them into a target. Panel states count only when the section count is at least 3, a rule
 * that writing, reading and applying share.
 */
#include "window_layout.h"

#include "byte_stream.h"
#include "record_io.h"

#include <algorithm>

using namespace record_io;

namespace {

constexpr std::size_t kSectionsWritten = 3;

std::vector<int> AllOnes(std::size_t count)
{
    return std::vector<int>(count, 1);
}

void WriteSection(std::ostream& out, const LayoutSection& section)
{
    // The clipped count drives both the count byte and the loop, so a reader never expects more
    // values than were written.
    const std::size_t count = std::min(section.panels.size(), kMaxCount);
    WriteByte(out, section.monitor);
    WriteByte(out, static_cast<int>(count));
    for (std::size_t k = 0; k < count; ++k)
        WriteByte(out, section.panels[k]);
}

LayoutSection ReadSection(std::istream& in)
{
    LayoutSection section;
    section.monitor = ReadByte(in);
    section.panels.resize(static_cast<std::size_t>(ReadByte(in)));
    for (int& panel : section.panels)
        panel = ReadByte(in);
    return section;
}

} // namespace

WindowLayout MakeWindowLayout(int monitor, std::size_t axisPanels,
                              const std::vector<int>& processExpanded,
                              const std::vector<int>& midiExpanded)
{
    WindowLayout layout;
    layout.Section(PanelKind::Axis) = {monitor, AllOnes(axisPanels)};
    layout.Section(PanelKind::Process) = {monitor, processExpanded};
    layout.Section(PanelKind::Midi) = {monitor, midiExpanded};
    return layout;
}

void WriteWindowLayout(std::ostream& out, const WindowLayout& layout)
{
    WriteTag(out, "SYST");
    WriteInt(out, 2, layout.version, kBigEndian);
    WriteByte(out, layout.sectionCount);
    if (!layout.HasPanelStates())
        return;
    for (const LayoutSection& section : layout.sections)
        WriteSection(out, section);
}

bool ReadWindowLayout(std::istream& in, WindowLayout& layout)
{
    if (!ReadTag(in, "SYST"))
        return false;
    WindowLayout read;
    read.version = static_cast<int>(ReadInt(in, 2, kBigEndian));
    read.sectionCount = ReadByte(in);
    // The stream is tested here as well, so values from a block that ended early are not used to
    // decide whether sections follow.
    if (!in || read.version <= 0)
        return false;
    if (read.HasPanelStates()) {
        // Reads three sections even if the stored count is higher, matching what the writer puts
        // out.
        for (std::size_t s = 0; s < kSectionsWritten; ++s)
            read.sections[s] = ReadSection(in);
    }
    if (!in)
        return false;
    // Assigned only after the last stream check, which keeps the caller's layout intact on
    // failure.
    layout = read;
    return true;
}

void ApplyWindowLayout(const WindowLayout& layout, WindowLayoutTarget& target)
{
    if (!layout.HasPanelStates())
        return;
    for (PanelKind kind : {PanelKind::Axis, PanelKind::Process, PanelKind::Midi}) {
        const LayoutSection& section = layout.Section(kind);
        target.SetMonitorState(kind, section.monitor);
        if (kind == PanelKind::Axis)
            continue;
        // With 10 stored values and 6 panels, 6 are applied; with 4 stored values, the last two
        // panels keep their state.
        const std::size_t applied = std::min(section.panels.size(), target.PanelCount(kind));
        for (std::size_t k = 0; k < applied; ++k)
            target.SetPanelExpanded(kind, k, section.panels[k] != 0);
    }
    target.Relayout();
}
