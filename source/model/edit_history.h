// The user's edits of a preset as steps that can be undone and redone. Each
// step holds the Process and MIDI module records before and after it; the
// history keeps its own copy of the preset as the steps left it, which is how
// it knows a module's record before an edit that was made in place.
//
// Edits of one field of one module that follow each other within a second
// (a knob drag, a held spin button, wheel turns) make one step. The history
// holds at most `limit` steps; the oldest go first.
#pragma once

#include "preset.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

enum class ModuleList { Process, Midi };

struct ModuleRef {
    ModuleList list = ModuleList::Process;
    std::size_t index = 0;

    bool operator==(const ModuleRef& other) const { return list == other.list && index == other.index; }
};

class EditHistory {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kDefaultLimit = 300;
    static constexpr Clock::duration kCoalesceWindow = std::chrono::seconds(1);

    explicit EditHistory(std::size_t limit = kDefaultLimit);

    // Forgets every step: `preset` is where the history starts, and the state
    // on disk when `saved`.
    void Start(const Preset& preset, bool saved);

    // Records that the user edited `module` of `preset` in place at `now`. An
    // edit that changes nothing is no step; one that brings a coalesced step
    // back to where it began removes it. While a solo or mute holds the MIDI
    // modules' enabled flags (`enabledFlagsHeld`) the flag in `preset` is not
    // the user's, and the step keeps the one it had. Clears what could be redone.
    void RecordModuleEdit(const Preset& preset, ModuleRef module, Clock::time_point now,
                          bool enabledFlagsHeld);

    // Records as one step, named `name`, every Process and MIDI module whose
    // record in `preset` differs from the history's (modules both have). For
    // whatever replaces many modules at once, such as a preset taken from the
    // receiver. Nothing is recorded when no module differs.
    void RecordReplacedModules(const Preset& preset, const std::string& name);

    bool CanUndo() const { return m_position > 0; }
    bool CanRedo() const { return m_position < m_steps.size(); }
    // What an undo or redo would do, as "MIDI 3 Max"; empty when it can't.
    std::string UndoName() const;
    std::string RedoName() const;

    // Writes the records of the step back into `preset` (a MIDI module keeps
    // its solo flag) and returns the modules it changed; nothing when there is
    // no step.
    std::vector<ModuleRef> Undo(Preset& preset);
    std::vector<ModuleRef> Redo(Preset& preset);

    // The preset as it is now is the one on disk.
    void MarkSaved();
    // True when the steps done lead back to the state last saved.
    bool IsAtSavedState() const { return m_saved == m_position; }

    std::size_t StepCount() const { return m_steps.size(); }

private:
    using Record = std::variant<ModuleProcess, ModuleMidi>;
    struct Change {
        ModuleRef module;
        Record before;
        Record after;
    };
    struct Step {
        std::string name;
        std::vector<Change> changes;
        Clock::time_point last;
    };

    bool CoalescesWith(const std::string& name, Clock::time_point now) const;
    void DropRedoSteps();
    void Push(Step step);
    void Apply(const Step& step, bool forward, Preset& preset, std::vector<ModuleRef>& changed);

    std::size_t m_limit;
    Preset m_state;
    std::vector<Step> m_steps;
    // Steps before this one are done.
    std::size_t m_position = 0;
    // The position of the saved state; empty once no undo or redo reaches it.
    std::optional<std::size_t> m_saved = 0;
    // An undo, redo, save or replacement ends the step that was growing.
    bool m_sealed = true;
};
