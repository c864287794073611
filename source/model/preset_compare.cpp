/*
 * Compares two presets by turning each module into an ordered list of labelled texts and matching
 * those lists by label. ComparePresets picks how many modules to look at, ProcessFields and
 * MidiFields build the lists, and CompareFields appends what differs to one shared result vector.
 * Since texts are compared, two raw values that render alike count as equal. The labels serve both
 * as display words and as lookup keys, so they must be unique within a module and spelled the same
 * on both sides.
 */
#include "preset_compare.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::size_t kReceiverProcessModules = 6;
constexpr std::size_t kReceiverMidiModules = 10;
// An index of -1 has 255 as its low byte, so both a negative index and a stored 255 read as none.
constexpr int kNoIndexByte = 0xFF;

// One field of a module as a person reads it: its name and its value in words.
using Field = std::pair<std::string, std::string>;
using Fields = std::vector<Field>;

// Values travel as their low 8 bits, pitch-bend amounts as 14 bits.
int Byte(int value)
{
    return value & 0xFF;
}

std::string Number(int value)
{
    return std::to_string(Byte(value));
}

std::string PitchBend(int value)
{
    // The mask keeps 0 to 16383; 16384 comes out as 0.
    return std::to_string(value & 0x3FFF);
}

std::string OnOff(int value)
{
    return Byte(value) != 0 ? "on" : "off";
}

std::string AxisInput(int input)
{
    static const char* const kAxes[] = {"X", "Y", "Z"};
    // The sign is tested before masking: -256 would otherwise mask to 0 and read as X. Indexes 0
    // to 2 give the letters, and 3 gives 4, counted from 1.
    const int index = input < 0 ? kNoIndexByte : Byte(input);
    if (index == kNoIndexByte)
        return "none";
    return index < 3 ? kAxes[index] : std::to_string(index + 1);
}

std::string ProcessInput(int input)
{
    const int index = input < 0 ? kNoIndexByte : Byte(input);
    return index == kNoIndexByte ? "none" : ProcessModuleLabel(static_cast<std::size_t>(index));
}

std::string Named(int value, std::initializer_list<const char*> names)
{
    // Values past the list keep their number in the text, so two different unknown types still
    // show as a difference: 7 gives unknown (7).
    const int index = Byte(value);
    if (index < static_cast<int>(names.size()))
        return *(names.begin() + index);
    return "unknown (" + std::to_string(index) + ")";
}

std::string ModuleMode(int type)
{
    return Named(type, {"single trigger", "continuous", "double trigger"});
}

std::string TriggerMessage(int type)
{
    return Named(type, {"controller", "pitch bend", "aftertouch", "note"});
}

std::string ContinuousMessage(int type)
{
    return Named(type, {"controller", "pitch bend", "aftertouch"});
}

// What every module's fields begin with: its name, which only files hold,
// and whether it is enabled.
Fields NameAndEnabled(const std::string& name, int enabled, CompareScope scope)
{
    Fields fields;
    if (scope == CompareScope::File)
        fields.emplace_back("name", "\"" + name + "\"");
    fields.emplace_back("enabled", OnOff(enabled));
    return fields;
}

Fields ProcessFields(const ModuleProcess& module, CompareScope scope)
{
    Fields fields = NameAndEnabled(module.GetName(), module.GetEnabled(), scope);
    fields.emplace_back("input axis", AxisInput(module.GetInput()));
    // Invert is tested whole, unlike enabled, because ModuleProcess::ToDataVector does the same:
    // 256 is sent as 1 and reads as on here, while OnOff would mask it to 0 and say off.
    fields.emplace_back("invert", module.GetInvert() != 0 ? "on" : "off");
    fields.emplace_back("calibration", Number(module.GetCalibration()));
    fields.emplace_back("smoothing", Number(module.GetSmooth()));
    fields.emplace_back("depth", Number(module.GetDepth()));
    return fields;
}

void AddTriggerValues(const ModuleMidi& module, Fields& fields)
{
    // The same members hold different things per type: the A number is an 8-bit controller or note
    // number in one case and a 14-bit pitch-bend amount in another, so both label and mask follow
    // the type.
    switch (Byte(module.GetTriggerType())) {
    case MidiTriggerType::CONTROLLER:
        fields.emplace_back("A controller", Number(module.GetANumber()));
        fields.emplace_back("A value", Number(module.GetAValue()));
        fields.emplace_back("B controller", Number(module.GetBNumber()));
        fields.emplace_back("B value", Number(module.GetBValue()));
        break;
    case MidiTriggerType::PITCHBEND:
        fields.emplace_back("A amount", PitchBend(module.GetANumber()));
        fields.emplace_back("B amount", PitchBend(module.GetBNumber()));
        break;
    case MidiTriggerType::AFTERTOUCH:
        fields.emplace_back("A amount", Number(module.GetANumber()));
        fields.emplace_back("B amount", Number(module.GetBNumber()));
        break;
    case MidiTriggerType::NOTE:
        fields.emplace_back("A note", Number(module.GetANumber()));
        fields.emplace_back("A note on", OnOff(module.GetAValue()));
        fields.emplace_back("A velocity", Number(module.GetAVelocity()));
        fields.emplace_back("B note", Number(module.GetBNumber()));
        fields.emplace_back("B note on", OnOff(module.GetBValue()));
        fields.emplace_back("B velocity", Number(module.GetBVelocity()));
        break;
    // An unknown type adds no values; the trigger message field has already recorded its number.
    default:
        break;
    }
}

void AddTriggerFields(const ModuleMidi& module, CompareScope scope, Fields& fields)
{
    fields.emplace_back("threshold", Number(module.GetThreshold()));
    if (scope == CompareScope::File)
        fields.emplace_back("link", OnOff(module.GetLink()));
    fields.emplace_back("speed", Number(module.GetSpeed()));
    fields.emplace_back("direction", Byte(module.GetDirection()) != 0 ? "down" : "up");
    // This has to come before the values, because CompareFields stops at a differing message type
    // and so never pairs values of two types.
    fields.emplace_back("trigger message", TriggerMessage(module.GetTriggerType()));
    AddTriggerValues(module, fields);
}

void AddContinuousFields(const ModuleMidi& module, Fields& fields)
{
    const int type = Byte(module.GetContinuousType());
    fields.emplace_back("continuous message", ContinuousMessage(type));
    if (type == MidiContinuousType::CONTROLLER)
        fields.emplace_back("controller", Number(module.GetControlNumber()));
    // For an unknown type the width of the limits is not known, so the list ends with the message
    // text.
    if (type > MidiContinuousType::AFTERTOUCH)
        return;
    const bool pitchBend = type == MidiContinuousType::PITCHBEND;
    fields.emplace_back("minimum", pitchBend ? PitchBend(module.GetMin()) : Number(module.GetMin()));
    fields.emplace_back("maximum", pitchBend ? PitchBend(module.GetMax()) : Number(module.GetMax()));
}

Fields MidiFields(const ModuleMidi& module, CompareScope scope)
{
    Fields fields = NameAndEnabled(module.GetName(), module.GetEnabled(), scope);
    fields.emplace_back("input", ProcessInput(module.GetInputProcess()));
    // Channels are stored from 0 and shown from 1, so a stored 4 reads as 5.
    fields.emplace_back("channel", std::to_string(Byte(module.GetChannel()) + 1));
    fields.emplace_back("mode", ModuleMode(module.GetModuleType()));
    // With a mode that is neither trigger nor continuous, the list ends at the mode field.
    if (module.IsTrigger())
        AddTriggerFields(module, scope, fields);
    else if (Byte(module.GetModuleType()) == MidiModuleType::CONTINUOUS)
        AddContinuousFields(module, fields);
    return fields;
}

// The pointer leads into the list passed in and is valid only as long as that list; null means the
// other module has no such field.
const std::string* FindField(const Fields& fields, const std::string& name)
{
    for (const Field& field : fields) {
        if (field.first == name)
            return &field.second;
    }
    return nullptr;
}

// The values behind a message type mean something else under another type.
bool ChoosesValueLayout(const std::string& field)
{
    return field == "trigger message" || field == "continuous message";
}

// Fields of the first module that the second also has, with another value,
// up to a differing message type.
void CompareFields(const std::string& module, const Fields& first, const Fields& second,
                   std::vector<FieldDifference>& differences)
{
    // A differing mode does not end the walk. With a single trigger against a continuous module,
    // mode is reported and threshold is then skipped, because the second list lacks it; fields
    // found only in the second list are not reported either.
    for (const Field& field : first) {
        const std::string* other = FindField(second, field.first);
        if (!other || *other == field.second)
            continue;
        differences.push_back({module, field.first, field.second, *other});
        // Going on could pair unlike values: pitch bend and aftertouch both have an A amount, one
        // in 14 bits and one in 8.
        if (ChoosesValueLayout(field.first))
            return;
    }
}

void CompareValue(const std::string& module, const std::string& field, const std::string& first,
                  const std::string& second, std::vector<FieldDifference>& differences)
{
    if (first != second)
        differences.push_back({module, field, first, second});
}

std::size_t ComparedCount(std::size_t first, std::size_t second, std::size_t receiverCount, CompareScope scope)
{
    // With 12 MIDI modules in one preset and 11 in the other, 11 are compared in File scope and 10
    // in Receiver scope. Staying within both lists is also what lets ComparePresets dereference
    // the module pointers unchecked.
    const std::size_t shared = std::min(first, second);
    return scope == CompareScope::Receiver ? std::min(shared, receiverCount) : shared;
}

void ComparePresetRecord(const Preset& first, const Preset& second, std::vector<FieldDifference>& differences)
{
    CompareValue("preset", "name", "\"" + first.GetName() + "\"", "\"" + second.GetName() + "\"", differences);
    CompareValue("preset", "axes", std::to_string(first.GetAxisCount()), std::to_string(second.GetAxisCount()),
                 differences);
    CompareValue("preset", "Process modules", std::to_string(first.GetProcessCount()),
                 std::to_string(second.GetProcessCount()), differences);
    CompareValue("preset", "MIDI modules", std::to_string(first.GetMidiCount()),
                 std::to_string(second.GetMidiCount()), differences);
    // Axes past the shorter list show up only through the count difference above; the bound also
    // keeps both pointers non-null.
    for (std::size_t k = 0; k < std::min(first.GetAxisCount(), second.GetAxisCount()); ++k)
        CompareValue("Axis " + std::to_string(k + 1), "name", "\"" + first.GetAxis(k)->GetName() + "\"",
                     "\"" + second.GetAxis(k)->GetName() + "\"", differences);
}

} // namespace

std::string ProcessModuleLabel(std::size_t index)
{
    return "Process " + std::to_string(index + 1);
}

std::string MidiModuleLabel(std::size_t index)
{
    return "MIDI " + std::to_string(index + 1);
}

std::vector<FieldDifference> ComparePresets(const Preset& first, const Preset& second, CompareScope scope)
{
    std::vector<FieldDifference> differences;
    if (scope == CompareScope::File)
        ComparePresetRecord(first, second, differences);
    const std::size_t processes =
        ComparedCount(first.GetProcessCount(), second.GetProcessCount(), kReceiverProcessModules, scope);
    for (std::size_t k = 0; k < processes; ++k)
        CompareFields(ProcessModuleLabel(k), ProcessFields(*first.GetProcess(k), scope),
                      ProcessFields(*second.GetProcess(k), scope), differences);
    const std::size_t midis = ComparedCount(first.GetMidiCount(), second.GetMidiCount(), kReceiverMidiModules, scope);
    for (std::size_t k = 0; k < midis; ++k)
        CompareFields(MidiModuleLabel(k), MidiFields(*first.GetMidi(k), scope), MidiFields(*second.GetMidi(k), scope),
                      differences);
    return differences;
}

std::string DifferenceLine(const FieldDifference& difference, const std::string& firstPlace,
                           const std::string& secondPlace)
{
    return difference.module + ": " + difference.field + " " + difference.first + " " + firstPlace + ", " +
           difference.second + " " + secondPlace;
}

std::vector<std::string> DifferingModules(const std::vector<FieldDifference>& differences)
{
    // A vector searched linearly keeps the order of first appearance; a sorted set would put MIDI
    // 10 before MIDI 3. In File scope the result can also hold entries such as preset and Axis 1.
    std::vector<std::string> modules;
    for (const FieldDifference& difference : differences) {
        if (std::find(modules.begin(), modules.end(), difference.module) == modules.end())
            modules.push_back(difference.module);
    }
    return modules;
}
