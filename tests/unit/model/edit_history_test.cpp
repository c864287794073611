/*
 * Tests undo and redo over a preset that the caller edits in place and then hands to the history.
 * The history groups edits into named steps by module, field and pause; undo and redo write
 * records back into the caller's preset. The saved state is a position among those steps, so undo
 * can leave it or return to it, and it is lost when its step is dropped.
 */
#include "edit_history.h"
#include "new_preset.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Clock = EditHistory::Clock;
using std::chrono::milliseconds;

// Indexes count from zero, so index 2 is the module named MIDI 3.
const ModuleRef kMidi3{ModuleList::Midi, 2};
const ModuleRef kProcess1{ModuleList::Process, 0};

// Edits a preset in place the way a panel does and tells the history, on a
// clock of its own.
class Editing {
public:
    // Passing true makes the untouched preset the saved state; the first edit is compared with it.
    explicit Editing(std::size_t limit = EditHistory::kDefaultLimit) : history(limit)
    {
        history.Start(preset, true);
    }

    void Midi3Max(int value, int afterMs = 100) { Edit(kMidi3, afterMs, [value](Preset& p) { p.GetMidi(2)->SetMax(value); }); }
    void Midi3Min(int value, int afterMs = 100) { Edit(kMidi3, afterMs, [value](Preset& p) { p.GetMidi(2)->SetMin(value); }); }
    void Process1Depth(int value, int afterMs = 100)
    {
        Edit(kProcess1, afterMs, [value](Preset& p) { p.GetProcess(0)->SetDepth(value); });
    }

    // The preset changes before the history is told, since the history finds out for itself what
    // differs. Time moves first, so afterMs is the gap since the previous edit. Setting held marks
    // an edit made during a solo.
    void Edit(ModuleRef module, int afterMs, const std::function<void(Preset&)>& change, bool held = false)
    {
        now += milliseconds(afterMs);
        change(preset);
        history.RecordModuleEdit(preset, module, now, held);
    }

    Preset preset = MakeNewPreset();
    EditHistory history;
    Clock::time_point now{};
};

TEST(EditHistory, EditSequencesMakeTheStepsAMusicianExpects)
{
    // The maximum starts at 127, so setting 127 changes nothing, and a drag from 100 back to 127
    // removes the step it had begun.
    const struct {
        const char* what;
        std::function<void(Editing&)> edits;
        std::size_t steps;
        const char* undoName;
    } cases[] = {
        {"a knob drag is one step", [](Editing& e) { for (int v = 100; v < 120; ++v) e.Midi3Max(v, 50); }, 1, "MIDI 3 Max"},
        {"a pause of more than a second starts a new step",
         [](Editing& e) { e.Midi3Max(100); e.Midi3Max(90, 1500); }, 2, "MIDI 3 Max"},
        {"another field is another step", [](Editing& e) { e.Midi3Max(100); e.Midi3Min(5); }, 2, "MIDI 3 Min"},
        {"another module is another step", [](Editing& e) { e.Midi3Max(100); e.Process1Depth(9); }, 2, "Process 1 Depth"},
        {"an edit that changes nothing is no step", [](Editing& e) { e.Midi3Max(127); }, 0, ""},
        {"a drag back to its start is no step", [](Editing& e) { e.Midi3Max(100); e.Midi3Max(127); }, 0, ""},
        {"a choice that resets fields is named by the choice",
         [](Editing& e) {
             // Two fields change in a single edit, and the step is named after the mode, not the
             // maximum.
             e.Edit(kMidi3, 100, [](Preset& p) {
                 p.GetMidi(2)->SetModuleType(MidiModuleType::TRIGGER_SINGLE);
                 p.GetMidi(2)->SetMax(0);
             });
         },
         1, "MIDI 3 Mode"},
        {"the enabled flag during a solo is not the user's",
         [](Editing& e) {
             e.Edit(kMidi3, 100, [](Preset& p) { p.GetMidi(2)->SetEnabled(0); p.GetMidi(2)->SetSolo(1); }, true);
         },
         0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Editing e;
        c.edits(e);
        EXPECT_EQ(e.history.StepCount(), c.steps);
        EXPECT_EQ(e.history.UndoName(), c.undoName);
        EXPECT_EQ(e.history.IsAtSavedState(), c.steps == 0);
    }
}

TEST(EditHistory, UndoAndRedoWalkTheStepsAndPutTheRecordsBack)
{
    Editing e;
    const Preset start = e.preset;
    // Ten edits 20 ms apart form one step ending at 109, so two undos in all reach the start.
    for (int v = 100; v < 110; ++v)
        e.Midi3Max(v, 20);
    e.Process1Depth(20);
    const Preset end = e.preset;

    EXPECT_EQ(e.history.Undo(e.preset), std::vector<ModuleRef>{kProcess1});
    EXPECT_EQ(e.preset.GetProcess(0)->GetDepth(), 4);
    EXPECT_EQ(e.history.RedoName(), "Process 1 Depth");
    EXPECT_EQ(e.history.Undo(e.preset), std::vector<ModuleRef>{kMidi3});
    EXPECT_EQ(e.preset, start);
    EXPECT_TRUE(e.history.IsAtSavedState());
    EXPECT_FALSE(e.history.CanUndo());
    EXPECT_TRUE(e.history.Undo(e.preset).empty());

    e.history.Redo(e.preset);
    EXPECT_EQ(e.preset.GetMidi(2)->GetMax(), 109);
    EXPECT_FALSE(e.history.IsAtSavedState());
    e.history.Redo(e.preset);
    EXPECT_EQ(e.preset, end);
    EXPECT_FALSE(e.history.CanRedo());
}

TEST(EditHistory, ANewEditClearsRedoAndNeverGrowsAnUndoneStep)
{
    Editing e;
    e.Midi3Max(100);
    e.history.Undo(e.preset);
    // The same field 10 ms later would normally extend the last step, but that one has been
    // undone, so a new step starts from 127.
    e.Midi3Max(90, 10);
    EXPECT_FALSE(e.history.CanRedo());
    EXPECT_EQ(e.history.StepCount(), 1u);
    e.history.Undo(e.preset);
    EXPECT_EQ(e.preset.GetMidi(2)->GetMax(), 127) << "the undone step was not grown into the new one";
}

TEST(EditHistory, TheSavedStateIsFoundAgainOrLostWithItsStep)
{
    Editing e;
    e.Midi3Max(100);
    e.history.MarkSaved();
    EXPECT_TRUE(e.history.IsAtSavedState());
    // Without the save this edit would join the first step, and undo could no longer stop at the
    // saved value 100.
    e.Midi3Max(90, 10);
    EXPECT_EQ(e.history.StepCount(), 2u) << "no step grows across a save";
    EXPECT_FALSE(e.history.IsAtSavedState());
    e.history.Undo(e.preset);
    EXPECT_TRUE(e.history.IsAtSavedState());
    e.history.Undo(e.preset);
    EXPECT_FALSE(e.history.IsAtSavedState());
    // The saved value 100 now lies among the redo steps; a new edit discards those, so no later
    // undo can reach it.
    e.Process1Depth(3);
    EXPECT_FALSE(e.history.IsAtSavedState()) << "the saved state went with the redo steps";
    e.history.Undo(e.preset);
    EXPECT_FALSE(e.history.IsAtSavedState());

    Editing unsaved;
    unsaved.history.Start(unsaved.preset, false);
    EXPECT_FALSE(unsaved.history.IsAtSavedState());
}

TEST(EditHistory, TheOldestStepsGoBeyondTheBound)
{
    // Eight edits two seconds apart set depths 10 to 17 as separate steps. With a bound of five,
    // those for 13 to 17 remain, so undoing them all stops at 12 and not at the first depth, 4.
    Editing e(5);
    for (int k = 0; k < 8; ++k)
        e.Process1Depth(k + 10, 2000);
    EXPECT_EQ(e.history.StepCount(), 5u);
    while (e.history.CanUndo())
        e.history.Undo(e.preset);
    EXPECT_EQ(e.preset.GetProcess(0)->GetDepth(), 12);
    EXPECT_FALSE(e.history.IsAtSavedState()) << "the saved state fell off the end";
}

TEST(EditHistory, ReplacedModulesAreOneStepAndUndoKeepsTheSoloFlag)
{
    Editing e;
    Preset received = e.preset;
    received.GetProcess(4)->SetSmooth(30);
    received.GetMidi(7)->SetChannel(9);
    // The solo flag must neither list MIDI 2 among the changed modules nor be put back by undo.
    received.GetMidi(1)->SetSolo(1);
    e.preset = received;
    e.history.RecordReplacedModules(e.preset, "Read Preset from Receiver");
    EXPECT_EQ(e.history.UndoName(), "Read Preset from Receiver");

    const auto changed = e.history.Undo(e.preset);
    EXPECT_EQ(changed, (std::vector<ModuleRef>{{ModuleList::Process, 4}, {ModuleList::Midi, 7}}));
    EXPECT_EQ(e.preset.GetProcess(4)->GetSmooth(), 5);
    EXPECT_EQ(e.preset.GetMidi(7)->GetChannel(), 0);
    EXPECT_EQ(e.preset.GetMidi(1)->GetSolo(), 1);
    e.Midi3Max(100, 10);
    EXPECT_EQ(e.history.StepCount(), 1u);
}

} // namespace
