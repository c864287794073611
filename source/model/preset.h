// The preset being edited: a name, the axis inputs, the Process modules and the
// MIDI modules, each list owned by value. Reads and writes the preset record of
// a ".gys" file (the window-layout block after it is window_layout.h's).
#pragma once

#include "module_axis.h"
#include "module_midi.h"
#include "module_process.h"

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

// Where a preset record read stopped, so that a caller can say what is wrong
// with the bytes. `offset` is where the part that failed begins.
struct PresetReadStop {
    enum class Part { None, Header, Name, AxisCount, Axis, ProcessCount, Process, MidiCount, Midi };
    Part part = Part::None;
    // For a record: its index and the count its list announced.
    std::size_t record = 0;
    std::size_t count = 0;
    std::streamoff offset = 0;
};

class Preset {
public:
    // Empty name, empty lists, not modified.
    void Clear();

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }

    std::size_t GetAxisCount() const { return m_axes.size(); }
    std::size_t GetProcessCount() const { return m_processes.size(); }
    std::size_t GetMidiCount() const { return m_midis.size(); }

    // Resize a list; added records are unnamed with their defaults.
    void SetAxisCount(std::size_t count) { m_axes.resize(count); }
    void SetProcessCount(std::size_t count) { m_processes.resize(count); }
    void SetMidiCount(std::size_t count) { m_midis.resize(count); }

    // The record at `index` for editing in place, or null when out of range.
    ModuleAxis* GetAxis(std::size_t index);
    ModuleProcess* GetProcess(std::size_t index);
    ModuleMidi* GetMidi(std::size_t index);
    const ModuleAxis* GetAxis(std::size_t index) const;
    const ModuleProcess* GetProcess(std::size_t index) const;
    const ModuleMidi* GetMidi(std::size_t index) const;

    // Memory only: 1 while the preset has unsaved changes.
    void SetModified(int modified) { m_modified = modified; }
    int IsModified() const { return m_modified; }

    // Writes the preset record. A one-byte count limits each list to its first
    // 255 records and the name to 255 bytes.
    void WriteStream(std::ostream& out) const;
    // Clears the preset, then reads a preset record. Returns 0 on a wrong magic
    // or version, at the first record that fails, or when the stream ends
    // early; the lists then hold the records read so far and defaults for the
    // rest of the counted entries. Returns 1 on success.
    int ReadStream(std::istream& in);
    // The same, and on failure `stop` says which part failed.
    int ReadStream(std::istream& in, PresetReadStop& stop);

    bool operator==(const Preset& other) const;
    bool operator!=(const Preset& other) const { return !(*this == other); }

private:
    std::string m_name;
    std::vector<ModuleAxis> m_axes;
    std::vector<ModuleProcess> m_processes;
    std::vector<ModuleMidi> m_midis;
    int m_modified = 0;
};
