/*
 * Turns a loaded preset file into indented text: the preset's name, then its axes, Process
 * modules, MIDI modules and window layout. PrintPreset walks the lists and passes each module with
 * its index to a helper that writes one line straight to the caller's stream, so nothing is kept
 * between calls. The indexes in the lists count from 0. Names may hold arbitrary bytes, so each
 * passes through Quoted before it is printed.
 */
#include "preset_text.h"

#include <cstdio>
#include <string>

namespace {

// Bytes a terminal would act on rather than show: the C0 controls, DEL and,
// read as Latin-1, the C1 controls.
bool IsControl(unsigned char byte)
{
    return byte < 0x20 || (byte >= 0x7F && byte < 0xA0);
}

// A name in double quotes as JSON writes it: control bytes, the quote and the
// backslash escaped, so a name can neither drive the terminal nor fake lines
// or the end of its quotes; other bytes as their Latin-1 characters.
std::string Quoted(const std::string& name)
{
    std::string text = "\"";
    // Read as unsigned, because a signed 0x9B would be widened to a negative int and come out of
    // %04x as ffffff9b.
    for (unsigned char byte : name) {
        if (byte == '"' || byte == '\\') {
            text += '\\';
            text += static_cast<char>(byte);
        } else if (IsControl(byte)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            text += escape;
        } else {
            text += NameToText(std::string(1, static_cast<char>(byte)));
        }
    }
    return text + "\"";
}

// Indexed by the trigger type itself, so the order must follow the enum's values, and a type added
// there needs a name here before PrintTrigger can look it up.
const char* const kTriggerNames[] = {"controller", "pitch-bend", "aftertouch", "note"};
const char* const kContinuousNames[] = {"controller", "pitch-bend", "aftertouch"};

// A negative index means that there is no source: -1 with "axis" gives "no axis", 2 gives "axis
// 2".
std::string Source(int index, const char* kind)
{
    return index < 0 ? std::string("no ") + kind : std::string(kind) + " " + std::to_string(index);
}

// Number and value change meaning with the trigger type: a note uses the value only as on or off,
// so note 60 with value 0 and velocity 64 reads "note 60 off velocity 64". Types without a case of
// their own show the number as an amount.
std::string Slot(const ModuleMidi& midi, bool slotA)
{
    const int number = slotA ? midi.GetANumber() : midi.GetBNumber();
    const int value = slotA ? midi.GetAValue() : midi.GetBValue();
    const int velocity = slotA ? midi.GetAVelocity() : midi.GetBVelocity();
    switch (midi.GetTriggerType()) {
    case MidiTriggerType::CONTROLLER:
        return "controller " + std::to_string(number) + " value " + std::to_string(value);
    case MidiTriggerType::NOTE:
        return "note " + std::to_string(number) + (value ? " on" : " off") + " velocity "
            + std::to_string(velocity);
    default:
        return "amount " + std::to_string(number);
    }
}

void PrintTrigger(std::ostream& out, const ModuleMidi& midi)
{
    out << (midi.GetModuleType() == MidiModuleType::TRIGGER_DOUBLE ? "double" : "single")
        << " trigger, " << kTriggerNames[midi.GetTriggerType()] << ", threshold " << midi.GetThreshold()
        << ", link " << midi.GetLink() << ", speed " << midi.GetSpeed() << ", "
        << (midi.GetDirection() ? "down" : "up") << "; A: " << Slot(midi, true) << "; B: "
        << Slot(midi, false);
}

void PrintContinuous(std::ostream& out, const ModuleMidi& midi)
{
    out << "continuous " << kContinuousNames[midi.GetContinuousType()];
    if (midi.GetContinuousType() == MidiContinuousType::CONTROLLER)
        out << " " << midi.GetControlNumber();
    out << ", min " << midi.GetMin() << ", max " << midi.GetMax();
}

void PrintMidi(std::ostream& out, std::size_t index, const ModuleMidi& midi)
{
    // Only the channel is shifted for display: a stored 0 prints as channel 1, while module and
    // process numbers stay counted from 0.
    out << "  " << index << "  " << Quoted(midi.GetName()) << "  " << (midi.GetEnabled() ? "on" : "off")
        << ", " << Source(midi.GetInputProcess(), "process") << ", channel " << midi.GetChannel() + 1
        << ", ";
    if (midi.IsTrigger())
        PrintTrigger(out, midi);
    else
        PrintContinuous(out, midi);
    out << "\n";
}

void PrintProcess(std::ostream& out, std::size_t index, const ModuleProcess& process)
{
    out << "  " << index << "  " << Quoted(process.GetName()) << "  " << (process.GetEnabled() ? "on" : "off")
        << ", " << Source(process.GetInput(), "axis") << ", invert " << process.GetInvert()
        << ", calibration " << process.GetCalibration() << ", smooth " << process.GetSmooth()
        << ", depth " << process.GetDepth() << "\n";
}

// Panels are listed by index when their state is not 0: states 0, 1, 0, 1 print "expanded: 1 3",
// and all zeros print "expanded: none".
void PrintSection(std::ostream& out, const char* title, const LayoutSection& section)
{
    out << "  " << title << ": monitor " << (section.monitor ? "on" : "off") << ", expanded:";
    bool any = false;
    for (std::size_t k = 0; k < section.panels.size(); ++k) {
        if (section.panels[k] != 0) {
            out << " " << k;
            any = true;
        }
    }
    out << (any ? "" : " none") << "\n";
}

void PrintLayout(std::ostream& out, const std::optional<WindowLayout>& layout)
{
    if (!layout) {
        out << "Window layout: none\n";
        return;
    }
    if (!layout->HasPanelStates()) {
        out << "Window layout: no panel states (" << layout->sectionCount << " sections)\n";
        return;
    }
    out << "Window layout:\n";
    PrintSection(out, "Process panels", layout->Section(PanelKind::Process));
    PrintSection(out, "MIDI panels", layout->Section(PanelKind::Midi));
}

} // namespace

void PrintPreset(std::ostream& out, const PresetFile& file)
{
    const Preset& preset = file.preset;
    out << "Preset " << Quoted(preset.GetName()) << "\n";
    out << "Axes (" << preset.GetAxisCount() << "):\n";
    for (std::size_t k = 0; k < preset.GetAxisCount(); ++k)
        out << "  " << k << "  " << Quoted(preset.GetAxis(k)->GetName()) << "\n";
    out << "Process modules (" << preset.GetProcessCount() << "):\n";
    for (std::size_t k = 0; k < preset.GetProcessCount(); ++k)
        PrintProcess(out, k, *preset.GetProcess(k));
    out << "MIDI modules (" << preset.GetMidiCount() << "):\n";
    for (std::size_t k = 0; k < preset.GetMidiCount(); ++k)
        PrintMidi(out, k, *preset.GetMidi(k));
    PrintLayout(out, file.layout);
}
