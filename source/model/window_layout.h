// The window-layout block that follows the preset record in a ".gys" file: per
// panel column (axes, Process, MIDI) the monitor switch and one byte per panel
// (expanded or collapsed; always 1 for axis panels).
//
// The main window fills a WindowLayout from its panels before saving, and after
// loading hands ApplyWindowLayout a WindowLayoutTarget that applies the states;
// the model owns the bytes and the rules for which states apply.
#pragma once

#include <array>
#include <cstddef>
#include <istream>
#include <ostream>
#include <vector>

enum class PanelKind { Axis = 0, Process = 1, Midi = 2 };

struct LayoutSection {
    int monitor = 0;
    // One value per panel as stored: nonzero for an expanded panel.
    std::vector<int> panels;

    bool operator==(const LayoutSection& other) const
    {
        return monitor == other.monitor && panels == other.panels;
    }
};

struct WindowLayout {
    int version = 1;
    // Written as 3; a block read with fewer sections carries no panel states.
    int sectionCount = 3;
    std::array<LayoutSection, 3> sections;

    bool HasPanelStates() const { return sectionCount >= 3; }
    LayoutSection& Section(PanelKind kind) { return sections[static_cast<std::size_t>(kind)]; }
    const LayoutSection& Section(PanelKind kind) const
    {
        return sections[static_cast<std::size_t>(kind)];
    }

    bool operator==(const WindowLayout& other) const
    {
        return version == other.version && sectionCount == other.sectionCount
            && sections == other.sections;
    }
    bool operator!=(const WindowLayout& other) const { return !(*this == other); }
};

// What the main window does with a layout it has read.
class WindowLayoutTarget {
public:
    virtual ~WindowLayoutTarget() = default;
    virtual std::size_t PanelCount(PanelKind kind) const = 0;
    virtual void SetMonitorState(PanelKind kind, int on) = 0;
    virtual void SetPanelExpanded(PanelKind kind, std::size_t index, bool expanded) = 0;
    virtual void Relayout() = 0;
};

// The layout of the editor's window: `monitor` in every section, 1 for each
// axis panel, the expanded flags of the Process and MIDI panels.
WindowLayout MakeWindowLayout(int monitor, std::size_t axisPanels,
                              const std::vector<int>& processExpanded,
                              const std::vector<int>& midiExpanded);

// Writes the block: version, section count, and the three sections when the
// count is 3 or more. Panel counts and values are stored as their low 8 bits;
// a section lists at most 255 panels.
void WriteWindowLayout(std::ostream& out, const WindowLayout& layout);

// Reads a block into `layout`. Returns false, leaving `layout` untouched, when
// the block is missing (wrong tag, version 0) or ends early; the caller reports
// that. All panel values stored in the file are kept, however many panels the
// editor has.
bool ReadWindowLayout(std::istream& in, WindowLayout& layout);

// Applies a layout read from a file: nothing when it has no panel states;
// otherwise each section's monitor switch, the expanded states of the Process
// and MIDI panels the target has (stored values for further panels are
// ignored, axis values always), then a relayout.
void ApplyWindowLayout(const WindowLayout& layout, WindowLayoutTarget& target);
