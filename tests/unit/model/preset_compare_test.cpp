/*
 * Tests the comparison of two presets and the wording of its result. The comparison returns a list
 * of field differences, and each becomes a line with the caller's words for the two sides.
 * Receiver scope covers what the receiver holds; file scope adds names, links and module counts.
 * Fields that belong to one mode or message type are compared when both sides share it.
 */
#include "new_preset.h"
#include "preset_compare.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Argument order matters: the first preset's value is the one worded as on the receiver.
std::vector<std::string> Lines(const Preset& first, const Preset& second, CompareScope scope)
{
    std::vector<std::string> lines;
    for (const FieldDifference& difference : ComparePresets(first, second, scope))
        lines.push_back(DifferenceLine(difference, "on the receiver", "in the editor"));
    return lines;
}

// The change is applied to a copy of the editor's preset, so an empty list means that receiver
// scope does not see it.
struct ChangeCase {
    const char* what;
    std::function<void(Preset&)> change;
    std::vector<std::string> receiverLines; // what a comparison of the receiver's fields reports
};

class PresetCompareTable : public testing::TestWithParam<ChangeCase> {};

TEST_P(PresetCompareTable, NamesEachDifferingFieldInWords)
{
    const Preset editor = MakeNewPreset();
    Preset receiver = editor;
    GetParam().change(receiver);
    EXPECT_EQ(Lines(receiver, editor, CompareScope::Receiver), GetParam().receiverLines);
}

// Lines count modules and channels from one, so index 2 with channel 1 reads MIDI 3, channel 2.
// The depth 4 + 256 = 260 has the low byte 4, equal to the editor's, and gives no line.
INSTANTIATE_TEST_SUITE_P(
    Changes, PresetCompareTable,
    testing::Values(
        ChangeCase{"nothing", [](Preset&) {}, {}},
        ChangeCase{"channel", [](Preset& p) { p.GetMidi(2)->SetChannel(1); },
                   {"MIDI 3: channel 2 on the receiver, 1 in the editor"}},
        ChangeCase{"names, links and axes stay on the computer",
                   [](Preset& p) {
                       p.GetMidi(0)->SetName("Other");
                       p.GetMidi(0)->SetLink(0);
                       p.GetProcess(0)->SetName("Other");
                       p.GetAxis(0)->SetName("Other");
                       p.SetName("Other");
                   },
                   {}},
        ChangeCase{"invert travels as on or off", [](Preset& p) { p.GetProcess(1)->SetInvert(5); },
                   {"Process 2: invert on on the receiver, off in the editor"}},
        ChangeCase{"values travel as bytes", [](Preset& p) { p.GetProcess(1)->SetDepth(4 + 256); }, {}},
        ChangeCase{"input and depth of one module, calibration of another",
                   [](Preset& p) {
                       p.GetProcess(0)->SetInput(-1);
                       p.GetProcess(0)->SetDepth(9);
                       p.GetProcess(5)->SetCalibration(3);
                   },
                   {"Process 1: input axis none on the receiver, Y in the editor",
                    "Process 1: depth 9 on the receiver, 4 in the editor",
                    "Process 6: calibration 3 on the receiver, 127 in the editor"}},
        ChangeCase{"mode change shows the mode and the shared fields only",
                   [](Preset& p) {
                       // The two modes have different fields, so besides the mode itself a shared
                       // one such as enabled is still reported.
                       p.GetMidi(9)->SetModuleType(MidiModuleType::TRIGGER_DOUBLE);
                       p.GetMidi(9)->SetEnabled(0);
                   },
                   {"MIDI 10: enabled off on the receiver, on in the editor",
                    "MIDI 10: mode double trigger on the receiver, continuous in the editor"}},
        ChangeCase{"pitch-bend range in 14 bits",
                   [](Preset& p) {
                       // The maximum changes too, but limits of different message types are not
                       // compared, so one line is expected.
                       p.GetMidi(4)->SetContinuousType(MidiContinuousType::PITCHBEND);
                       p.GetMidi(4)->SetMax(16383);
                   },
                   {"MIDI 5: continuous message pitch bend on the receiver, controller in the editor"}},
        ChangeCase{"input process and an unknown mode",
                   [](Preset& p) {
                       // An unknown mode is shown by its number, and the shared input is still
                       // compared.
                       p.GetMidi(1)->SetInputProcess(3);
                       p.GetMidi(1)->SetModuleType(9);
                   },
                   {"MIDI 2: input Process 4 on the receiver, Process 1 in the editor",
                    "MIDI 2: mode unknown (9) on the receiver, continuous in the editor"}},
        ChangeCase{"modules past 6 and 10 are not on the receiver",
                   [](Preset& p) {
                       // Index 10 is the eleventh module, past the receiver's ten, so neither it
                       // nor the larger count is reported.
                       p.SetMidiCount(11);
                       p.GetMidi(10)->SetChannel(7);
                   },
                   {}}));

TEST(PresetCompare, TriggerValuesFollowTheirMessageType)
{
    Preset editor = MakeNewPreset();
    ModuleMidi& note = *editor.GetMidi(0);
    note.SetModuleType(MidiModuleType::TRIGGER_SINGLE);
    note.SetTriggerType(MidiTriggerType::NOTE);
    note.SetANumber(60);
    note.SetAValue(1);
    // Copied after the note trigger is set up, so that the modes and message types agree and the A
    // values get compared.
    Preset receiver = editor;
    receiver.GetMidi(0)->SetANumber(62);
    receiver.GetMidi(0)->SetAValue(0);
    receiver.GetMidi(0)->SetSpeed(3);
    receiver.GetMidi(0)->SetDirection(1);
    receiver.GetMidi(0)->SetControlNumber(99); // not used by a trigger
    // Lines follow the comparison's own order, speed and direction before the A values, although
    // the note was changed first. The A value of a note is worded as on or off.
    EXPECT_EQ(Lines(receiver, editor, CompareScope::Receiver),
              (std::vector<std::string>{"MIDI 1: speed 3 on the receiver, 0 in the editor",
                                        "MIDI 1: direction down on the receiver, up in the editor",
                                        "MIDI 1: A note 62 on the receiver, 60 in the editor",
                                        "MIDI 1: A note on off on the receiver, on in the editor"}));
}

TEST(PresetCompare, FileScopeAddsNamesLinksAndCounts)
{
    const Preset a = MakeNewPreset();
    Preset b = a;
    b.SetName("live");
    b.GetAxis(2)->SetName("Tilt");
    b.GetProcess(0)->SetName("Wrist");
    b.GetMidi(0)->SetModuleType(MidiModuleType::TRIGGER_SINGLE);
    // With b and c both triggers, the link can be compared between them.
    Preset c = b;
    c.GetMidi(0)->SetLink(0);
    // The seventh module has no counterpart in b, so it shows in the count and yields no lines of
    // its own.
    c.SetProcessCount(7);
    std::vector<std::string> lines;
    for (const FieldDifference& d : ComparePresets(a, b, CompareScope::File))
        lines.push_back(DifferenceLine(d, "in a", "in b"));
    EXPECT_EQ(lines, (std::vector<std::string>{"preset: name \"my frist GY preset\" in a, \"live\" in b",
                                               "Axis 3: name \"Axis Z\" in a, \"Tilt\" in b",
                                               "Process 1: name \"Process 1\" in a, \"Wrist\" in b",
                                               "MIDI 1: mode continuous in a, single trigger in b"}));
    const std::vector<FieldDifference> bc = ComparePresets(b, c, CompareScope::File);
    ASSERT_EQ(bc.size(), 2u);
    EXPECT_EQ(DifferenceLine(bc[0], "in b", "in c"), "preset: Process modules 6 in b, 7 in c");
    EXPECT_EQ(DifferenceLine(bc[1], "in b", "in c"), "MIDI 1: link on in b, off in c");
    // Both the name and the Process count of the preset differ between a and c, yet the preset is
    // listed once.
    EXPECT_EQ(DifferingModules(ComparePresets(a, c, CompareScope::File)),
              (std::vector<std::string>{"preset", "Axis 3", "Process 1", "MIDI 1"}));
}

} // namespace
