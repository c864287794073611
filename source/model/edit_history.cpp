/*
 * Finds out what an edit changed by comparing the module in the edited preset with the same module
 * in m_state, the history's own copy. Start fills that copy, so it comes before any recording. A
 * difference becomes a step, is stored in m_state, and either joins the newest step or is pushed
 * as a new one. Undo and Redo move m_position through the steps and write the old or new records
 * into both m_state and the caller's preset, which keeps the next comparison right.
 */
#include "edit_history.h"

#include <utility>

namespace {

template <typename Module>
struct Field {
    const char* name;
    int (Module::*get)() const;
};

// In the order a step is named by: a choice that resets other fields (the
// mode, the message type) names the step before the fields it reset.
const Field<ModuleProcess> kProcessFields[] = {
    {"Enable", &ModuleProcess::GetEnabled},
    {"Input", &ModuleProcess::GetInput},
    {"Invert", &ModuleProcess::GetInvert},
    {"Center", &ModuleProcess::GetCalibration},
    {"Smooth", &ModuleProcess::GetSmooth},
    {"Depth", &ModuleProcess::GetDepth},
};

// The trigger and continuous message types are separate fields but share one label, so a step
// reads the same for both kinds of module.
const Field<ModuleMidi> kMidiFields[] = {
    {"Enable", &ModuleMidi::GetEnabled},
    {"Input", &ModuleMidi::GetInputProcess},
    {"Channel", &ModuleMidi::GetChannel},
    {"Mode", &ModuleMidi::GetModuleType},
    {"Message Type", &ModuleMidi::GetTriggerType},
    {"Message Type", &ModuleMidi::GetContinuousType},
    {"Threshold", &ModuleMidi::GetThreshold},
    {"Link", &ModuleMidi::GetLink},
    {"Direction", &ModuleMidi::GetDirection},
    {"Ramp Time", &ModuleMidi::GetSpeed},
    {"Number", &ModuleMidi::GetANumber},
    {"Ramp Start", &ModuleMidi::GetAValue},
    {"ON Vel.", &ModuleMidi::GetAVelocity},
    {"Number", &ModuleMidi::GetBNumber},
    {"Ramp Stop", &ModuleMidi::GetBValue},
    {"OFF Vel.", &ModuleMidi::GetBVelocity},
    {"Controller", &ModuleMidi::GetControlNumber},
    {"Max", &ModuleMidi::GetMax},
    {"Min", &ModuleMidi::GetMin},
};

template <typename Module, std::size_t N>
std::string FirstChangedField(const Field<Module> (&fields)[N], const Module& before, const Module& after)
{
    for (const Field<Module>& field : fields) {
        if ((before.*field.get)() != (after.*field.get)())
            return field.name;
    }
    // The tables have no row for a module's name, so a record that differs in none of their fields
    // is reported as a renaming.
    return "Name";
}

std::string ModuleName(ModuleRef module)
{
    return (module.list == ModuleList::Process ? "Process " : "MIDI ") + std::to_string(module.index + 1);
}

// The record of `module` in `preset`, or nothing when the preset lacks it.
std::optional<std::variant<ModuleProcess, ModuleMidi>> RecordIn(const Preset& preset, ModuleRef module)
{
    // The record is returned by value, so a step keeps its contents however the preset is edited
    // later.
    if (module.list == ModuleList::Process) {
        if (const ModuleProcess* process = preset.GetProcess(module.index))
            return *process;
    } else if (const ModuleMidi* midi = preset.GetMidi(module.index)) {
        return *midi;
    }
    return std::nullopt;
}

// A MIDI module's solo flag belongs to the performance, not to the edit.
void Store(Preset& preset, ModuleRef module, const std::variant<ModuleProcess, ModuleMidi>& record)
{
    if (module.list == ModuleList::Process) {
        if (ModuleProcess* process = preset.GetProcess(module.index))
            *process = std::get<ModuleProcess>(record);
    } else if (ModuleMidi* midi = preset.GetMidi(module.index)) {
        // The assignment below overwrites the whole record, so the target's solo flag has to be
        // read before it and put back after it.
        const int solo = midi->GetSolo();
        *midi = std::get<ModuleMidi>(record);
        midi->SetSolo(solo);
    }
}

std::string FieldName(const std::variant<ModuleProcess, ModuleMidi>& before,
                      const std::variant<ModuleProcess, ModuleMidi>& after)
{
    // Both records were taken with the same ModuleRef, so checking the kind of one is enough for
    // both std::get calls.
    if (std::holds_alternative<ModuleProcess>(before))
        return FirstChangedField(kProcessFields, std::get<ModuleProcess>(before), std::get<ModuleProcess>(after));
    return FirstChangedField(kMidiFields, std::get<ModuleMidi>(before), std::get<ModuleMidi>(after));
}

// The record as the user made it: the solo flag, and while a solo or mute
// holds them the enabled flag, are those of `before`.
void KeepPerformanceFlags(std::variant<ModuleProcess, ModuleMidi>& after,
                          const std::variant<ModuleProcess, ModuleMidi>& before, bool enabledFlagsHeld)
{
    if (!std::holds_alternative<ModuleMidi>(after))
        return;
    ModuleMidi& midi = std::get<ModuleMidi>(after);
    const ModuleMidi& was = std::get<ModuleMidi>(before);
    midi.SetSolo(was.GetSolo());
    if (enabledFlagsHeld)
        midi.SetEnabled(was.GetEnabled());
}

} // namespace

EditHistory::EditHistory(std::size_t limit) : m_limit(limit) {}

void EditHistory::Start(const Preset& preset, bool saved)
{
    m_state = preset;
    m_steps.clear();
    m_position = 0;
    m_saved = saved ? std::optional<std::size_t>(0) : std::nullopt;
    m_sealed = true;
}

void EditHistory::RecordModuleEdit(const Preset& preset, ModuleRef module, Clock::time_point now,
                                   bool enabledFlagsHeld)
{
    // The preset has already been edited in place, so the earlier record can come only from
    // m_state.
    const auto before = RecordIn(m_state, module);
    auto after = RecordIn(preset, module);
    if (!before || !after)
        return;
    // This has to precede the comparison: a click on solo alone then leaves the records equal and
    // makes no step.
    KeepPerformanceFlags(*after, *before, enabledFlagsHeld);
    if (*after == *before)
        return;
    const std::string name = ModuleName(module) + " " + FieldName(*before, *after);
    // Coalescing looks at m_steps.back(), which is the last step done only after the undone ones
    // are gone.
    DropRedoSteps();
    Store(m_state, module, *after);
    if (CoalescesWith(name, now)) {
        Step& last = m_steps.back();
        // The step's first "before" stays: Max going 100, 101, 105 in quick succession leaves one
        // step from 100 to 105.
        last.changes.front().after = *after;
        last.last = now;
        if (last.changes.front().after == last.changes.front().before) {
            m_steps.pop_back();
            --m_position;
            // With the step gone, the one below it is now the newest; sealing keeps the next edit
            // from growing that older step.
            m_sealed = true;
        }
        return;
    }
    Push(Step{name, {Change{module, *before, *after}}, now});
    m_sealed = false;
}

void EditHistory::RecordReplacedModules(const Preset& preset, const std::string& name)
{
    Step step{name, {}, Clock::now()};
    const auto collect = [&](ModuleList list, std::size_t count) {
        for (std::size_t index = 0; index < count; ++index) {
            const ModuleRef module{list, index};
            const auto before = RecordIn(m_state, module);
            auto after = RecordIn(preset, module);
            if (!before || !after)
                continue;
            // Passing false makes the enabled flags of the incoming modules count as changes; the
            // solo flags still don't.
            KeepPerformanceFlags(*after, *before, false);
            if (*after != *before)
                step.changes.push_back(Change{module, *before, *after});
        }
    };
    collect(ModuleList::Process, preset.GetProcessCount());
    collect(ModuleList::Midi, preset.GetMidiCount());
    // Leaving before DropRedoSteps means that a replacement which changes nothing keeps the steps
    // that could be redone.
    if (step.changes.empty())
        return;
    DropRedoSteps();
    for (const Change& change : step.changes)
        Store(m_state, change.module, change.after);
    Push(std::move(step));
    m_sealed = true;
}

std::string EditHistory::UndoName() const
{
    return CanUndo() ? m_steps[m_position - 1].name : std::string();
}

std::string EditHistory::RedoName() const
{
    return CanRedo() ? m_steps[m_position].name : std::string();
}

std::vector<ModuleRef> EditHistory::Undo(Preset& preset)
{
    std::vector<ModuleRef> changed;
    if (CanUndo()) {
        // m_position is one past the last step done, so Undo lowers it before applying and Redo
        // raises it after. With three steps done, Undo reverts index 2 and leaves 2; Redo then
        // applies index 2 and returns to 3.
        --m_position;
        Apply(m_steps[m_position], false, preset, changed);
    }
    return changed;
}

std::vector<ModuleRef> EditHistory::Redo(Preset& preset)
{
    std::vector<ModuleRef> changed;
    if (CanRedo()) {
        Apply(m_steps[m_position], true, preset, changed);
        ++m_position;
    }
    return changed;
}

void EditHistory::MarkSaved()
{
    m_saved = m_position;
    // If the newest step could still grow, its record would change while m_position stayed equal
    // to m_saved, and the edited preset would pass as saved.
    m_sealed = true;
}

// Only the newest step grows, only with its own field of its own module, and
// only while the edits keep coming.
bool EditHistory::CoalescesWith(const std::string& name, Clock::time_point now) const
{
    if (m_sealed || m_position == 0)
        return false;
    const Step& last = m_steps.back();
    // The gap is measured from the step's latest edit, not its first, so a long drag stays one
    // step as long as no pause exceeds the window.
    return last.name == name && now - last.last <= kCoalesceWindow;
}

void EditHistory::DropRedoSteps()
{
    m_steps.resize(m_position);
    // A save at position 5, two undos and a new edit leave m_position at 3 here, and no redo leads
    // back to 5. A save at 3 or earlier stays reachable.
    if (m_saved && *m_saved > m_position)
        m_saved.reset();
}

void EditHistory::Push(Step step)
{
    // The step lands at the end of the list, so the callers drop the redo steps first; otherwise
    // m_position would not point just past it.
    m_steps.push_back(std::move(step));
    ++m_position;
    if (m_steps.size() <= m_limit)
        return;
    // Removing the oldest step shifts the others down by one, so both positions follow. A saved
    // position of 0 was the state before that step, which no undo can reach any more.
    m_steps.erase(m_steps.begin());
    --m_position;
    if (m_saved && *m_saved == 0)
        m_saved.reset();
    else if (m_saved)
        --*m_saved;
}

void EditHistory::Apply(const Step& step, bool forward, Preset& preset, std::vector<ModuleRef>& changed)
{
    for (const Change& change : step.changes) {
        const Record& record = forward ? change.after : change.before;
        // Storing in m_state as well keeps the undo itself from showing up as a difference at the
        // next recorded edit.
        Store(m_state, change.module, record);
        Store(preset, change.module, record);
        changed.push_back(change.module);
    }
    m_sealed = true;
}
