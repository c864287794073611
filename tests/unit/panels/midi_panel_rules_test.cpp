/*
 * Checks the rules behind the MIDI panel: how mode choices map to module types, which layout and
 * controls a type shows, how pitch bend is scaled, and which defaults a type sets. The first tests
 * call plain mapping functions with known and unknown values. The defaults tests fill a module
 * with -1, apply one rule and compare nine fields, so a field written by mistake shows up as
 * clearly as a missing one.
 */
#include "midi_panel_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(MidiPanelRules, ModeChoiceEntriesAndModuleTypesMapBothWays)
{
    const struct {
        int entry;
        int moduleType;
    } pairs[] = {{0, MidiModuleType::CONTINUOUS},
                 {1, MidiModuleType::TRIGGER_SINGLE},
                 {2, MidiModuleType::TRIGGER_DOUBLE}};
    for (const auto& pair : pairs) {
        EXPECT_EQ(ModuleTypeOfModeChoice(pair.entry), pair.moduleType);
        EXPECT_EQ(ModeChoiceOfModuleType(pair.moduleType), pair.entry);
    }
    // The two directions treat unknown input differently: an entry outside 0 to 2 gives -1, while
    // an unknown module type falls back to entry 0 so that the choice has something to show.
    EXPECT_EQ(ModuleTypeOfModeChoice(-1), -1);
    EXPECT_EQ(ModuleTypeOfModeChoice(3), -1);
    EXPECT_EQ(ModeChoiceOfModuleType(3), 0) << "an unknown mode shows as Continuous";
}

TEST(MidiPanelRules, ModeChoosesTheLayout)
{
    EXPECT_EQ(LayoutOfModuleType(MidiModuleType::TRIGGER_SINGLE), MidiLayout::Trigger);
    EXPECT_EQ(LayoutOfModuleType(MidiModuleType::TRIGGER_DOUBLE), MidiLayout::Trigger);
    EXPECT_EQ(LayoutOfModuleType(MidiModuleType::CONTINUOUS), MidiLayout::Continuous);
    // The -1 that an unknown choice entry yields leads to no layout, as does a type past the last
    // one.
    EXPECT_EQ(LayoutOfModuleType(-1), MidiLayout::None);
    EXPECT_EQ(LayoutOfModuleType(3), MidiLayout::None);
}

// Shown values are whole steps rounded down: 16383 / 128 gives 127 and 8191 / 128 gives 63. The
// way back multiplies, so it lands on the start of a step: 16383 is shown as 127, which turns into
// 16256 and not 16383.
TEST(MidiPanelRules, PitchBendIsShownInStepsOf128)
{
    EXPECT_EQ(PitchBendShown(16383), 127);
    EXPECT_EQ(PitchBendShown(8191), 63);
    EXPECT_EQ(PitchBendShown(127), 0);
    EXPECT_EQ(PitchBendAmount(64), 8192);
    EXPECT_EQ(PitchBendAmount(127), 16256);
}

TEST(MidiPanelRules, OnlyANoteTriggerHasNoRampTime)
{
    EXPECT_FALSE(ShowsRampTime(MidiTriggerType::NOTE));
    for (const int type : {MidiTriggerType::CONTROLLER, MidiTriggerType::PITCHBEND,
                           MidiTriggerType::AFTERTOUCH})
        EXPECT_TRUE(ShowsRampTime(type)) << type;
}

// A module whose every value field holds -1, to see which ones a rule writes.
ModuleMidi Scribbled(int triggerType, int continuousType)
{
    ModuleMidi module;
    module.SetTriggerType(triggerType);
    module.SetContinuousType(continuousType);
    // The list deduces one type for its elements, so these setters must all keep the same
    // signature. They must also store -1 unchanged, or the tables below could not tell an
    // untouched field.
    for (auto setter : {&ModuleMidi::SetANumber, &ModuleMidi::SetAValue, &ModuleMidi::SetAVelocity,
                        &ModuleMidi::SetBNumber, &ModuleMidi::SetBValue, &ModuleMidi::SetBVelocity,
                        &ModuleMidi::SetMax, &ModuleMidi::SetMin, &ModuleMidi::SetControlNumber})
        (module.*setter)(-1);
    return module;
}

// The tables below and FieldsOf fill this by position, so a new or moved member means changing all
// of them together.
struct Fields {
    int aNumber, aValue, aVelocity, bNumber, bValue, bVelocity, max, min, controlNumber;
};

Fields FieldsOf(const ModuleMidi& m)
{
    return {m.GetANumber(), m.GetAValue(), m.GetAVelocity(), m.GetBNumber(), m.GetBValue(),
            m.GetBVelocity(), m.GetMax(), m.GetMin(), m.GetControlNumber()};
}

// Compares member by member, so a failure names the field that differs.
void ExpectFields(const ModuleMidi& module, const Fields& expected)
{
    const Fields actual = FieldsOf(module);
    EXPECT_EQ(actual.aNumber, expected.aNumber);
    EXPECT_EQ(actual.aValue, expected.aValue);
    EXPECT_EQ(actual.aVelocity, expected.aVelocity);
    EXPECT_EQ(actual.bNumber, expected.bNumber);
    EXPECT_EQ(actual.bValue, expected.bValue);
    EXPECT_EQ(actual.bVelocity, expected.bVelocity);
    EXPECT_EQ(actual.max, expected.max);
    EXPECT_EQ(actual.min, expected.min);
    EXPECT_EQ(actual.controlNumber, expected.controlNumber);
}

TEST(MidiPanelRules, TriggerDefaultsWriteOnlyTheFieldsOfTheirType)
{
    // -1 marks a field the rule must leave alone. For a controller, numbers and values are set (7,
    // 0 and 7, 100) but velocities are not; only a note sets all six. Type 4 is unknown and writes
    // nothing.
    const struct {
        int type;
        Fields after;
    } cases[] = {
        {MidiTriggerType::CONTROLLER, {7, 0, -1, 7, 100, -1, -1, -1, -1}},
        {MidiTriggerType::PITCHBEND, {0, -1, -1, 16383, -1, -1, -1, -1, -1}},
        {MidiTriggerType::AFTERTOUCH, {0, -1, -1, 127, -1, -1, -1, -1, -1}},
        {MidiTriggerType::NOTE, {60, 1, 100, 60, 0, 100, -1, -1, -1}},
        {4, {-1, -1, -1, -1, -1, -1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The continuous type is a valid one here, so max, min and control number staying at -1
        // shows that it has no influence.
        ModuleMidi module = Scribbled(c.type, MidiContinuousType::CONTROLLER);
        SetTriggerDefaults(module);
        ExpectFields(module, c.after);
    }
}

TEST(MidiPanelRules, ContinuousDefaultsWriteOnlyTheFieldsOfTheirType)
{
    // Each known type sets max and min, with 16383 as the maximum for pitch bend and 127 for the
    // others. Only a controller also sets the control number, and unknown type 3 writes nothing.
    const struct {
        int type;
        Fields after;
    } cases[] = {
        {MidiContinuousType::CONTROLLER, {-1, -1, -1, -1, -1, -1, 127, 0, 0}},
        {MidiContinuousType::PITCHBEND, {-1, -1, -1, -1, -1, -1, 16383, 0, -1}},
        {MidiContinuousType::AFTERTOUCH, {-1, -1, -1, -1, -1, -1, 127, 0, -1}},
        {3, {-1, -1, -1, -1, -1, -1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ModuleMidi module = Scribbled(MidiTriggerType::NOTE, c.type);
        SetContinuousDefaults(module);
        ExpectFields(module, c.after);
    }
}

}
