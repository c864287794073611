/*
 * Converts a preset to JSON and back by way of tables: an IntField ties a JSON key to a getter, a
 * setter and a range, and the same tables serve both directions. PresetToJson writes through
 * PutFields. PresetFromJson reads each object through an ObjectReader, which notes the keys asked
 * for and refuses leftovers in Finish. The table for a MIDI record depends on the record's own
 * types, so these must be set before its other fields are read. Problems are thrown as ToolError
 * with their place, such as midis[3].channel.
 */
#include "preset_json.h"

#include "tool_error.h"

#include <set>
#include <string>
#include <vector>

using Json = nlohmann::ordered_json;

namespace {

constexpr int kByteMax = 255;
constexpr int kWordMax = 65535;
// Limits both the bytes of a name and the entries of a list.
constexpr std::size_t kCountMax = 255;

// An int field of a record: its JSON key, accessors and the values its byte
// form can hold.
template <typename Record>
struct IntField {
    // Kept as a bare pointer, so the text must outlive the field; the tables here pass string
    // literals.
    const char* key;
    int (Record::*get)() const;
    void (Record::*set)(int);
    // Both ends are allowed values. Only reading checks them; PutFields writes whatever the getter
    // returns.
    int min;
    int max;
};

using ProcessField = IntField<ModuleProcess>;
using MidiField = IntField<ModuleMidi>;

// The table is built on the first call and shared by later ones. Its order is the order of the
// keys in the JSON text. The range of input, -1 to 254, has as many values as a byte but lies one
// lower.
const std::vector<ProcessField>& ProcessFields()
{
    static const std::vector<ProcessField> fields = {
        {"enabled", &ModuleProcess::GetEnabled, &ModuleProcess::SetEnabled, 0, kByteMax},
        {"input", &ModuleProcess::GetInput, &ModuleProcess::SetInput, -1, kByteMax - 1},
        {"invert", &ModuleProcess::GetInvert, &ModuleProcess::SetInvert, 0, kByteMax},
        {"calibration", &ModuleProcess::GetCalibration, &ModuleProcess::SetCalibration, 0, kByteMax},
        {"smooth", &ModuleProcess::GetSmooth, &ModuleProcess::SetSmooth, 0, kByteMax},
        {"depth", &ModuleProcess::GetDepth, &ModuleProcess::SetDepth, 0, kByteMax},
    };
    return fields;
}

MidiField Byte(const char* key, int (ModuleMidi::*get)() const, void (ModuleMidi::*set)(int))
{
    return {key, get, set, 0, kByteMax};
}

// Differs from Byte only in the upper end. The same accessors appear with both, so a max of 300 is
// accepted for pitch bend and refused for a controller.
MidiField Word(const char* key, int (ModuleMidi::*get)() const, void (ModuleMidi::*set)(int))
{
    return {key, get, set, 0, kWordMax};
}

// Gives the fields that depend on the trigger type. A key left out here is not written, and on
// reading Finish refuses it: a controller trigger with an aVelocity key fails.
std::vector<MidiField> TriggerFields(int triggerType)
{
    const MidiField aNumber = Byte("aNumber", &ModuleMidi::GetANumber, &ModuleMidi::SetANumber);
    const MidiField aValue = Byte("aValue", &ModuleMidi::GetAValue, &ModuleMidi::SetAValue);
    const MidiField aVelocity = Byte("aVelocity", &ModuleMidi::GetAVelocity, &ModuleMidi::SetAVelocity);
    const MidiField bNumber = Byte("bNumber", &ModuleMidi::GetBNumber, &ModuleMidi::SetBNumber);
    const MidiField bValue = Byte("bValue", &ModuleMidi::GetBValue, &ModuleMidi::SetBValue);
    const MidiField bVelocity = Byte("bVelocity", &ModuleMidi::GetBVelocity, &ModuleMidi::SetBVelocity);
    switch (triggerType) {
    case MidiTriggerType::CONTROLLER:
        return {aNumber, aValue, bNumber, bValue};
    case MidiTriggerType::PITCHBEND:
        // The numbers need the wide range here, so the byte-ranged aNumber and bNumber from above
        // cannot be used.
        return {Word("aNumber", &ModuleMidi::GetANumber, &ModuleMidi::SetANumber),
                Word("bNumber", &ModuleMidi::GetBNumber, &ModuleMidi::SetBNumber)};
    case MidiTriggerType::AFTERTOUCH:
        return {aNumber, bNumber};
    // Takes notes and also a number without a case of its own. When reading, the type has already
    // passed the range of kTriggerType.
    default:
        return {aNumber, aValue, aVelocity, bNumber, bValue, bVelocity};
    }
}

// Only a controller carries controlNumber; max and min are in all three lists, with the wide range
// for pitch bend.
std::vector<MidiField> ContinuousFields(int continuousType)
{
    switch (continuousType) {
    case MidiContinuousType::CONTROLLER:
        return {Byte("controlNumber", &ModuleMidi::GetControlNumber, &ModuleMidi::SetControlNumber),
                Byte("max", &ModuleMidi::GetMax, &ModuleMidi::SetMax),
                Byte("min", &ModuleMidi::GetMin, &ModuleMidi::SetMin)};
    case MidiContinuousType::PITCHBEND:
        return {Word("max", &ModuleMidi::GetMax, &ModuleMidi::SetMax),
                Word("min", &ModuleMidi::GetMin, &ModuleMidi::SetMin)};
    default:
        return {Byte("max", &ModuleMidi::GetMax, &ModuleMidi::SetMax),
                Byte("min", &ModuleMidi::GetMin, &ModuleMidi::SetMin)};
    }
}

// The last two entries are the lowest and highest number Int accepts, so a new module type must
// lie between them or one end must move. The same goes for the two type fields below.
const MidiField kModuleType = {"moduleType", &ModuleMidi::GetModuleType, &ModuleMidi::SetModuleType,
                               MidiModuleType::TRIGGER_SINGLE, MidiModuleType::TRIGGER_DOUBLE};
const MidiField kTriggerType = {"triggerType", &ModuleMidi::GetTriggerType, &ModuleMidi::SetTriggerType,
                                MidiTriggerType::CONTROLLER, MidiTriggerType::NOTE};
const MidiField kContinuousType = {"continuousType", &ModuleMidi::GetContinuousType,
                                   &ModuleMidi::SetContinuousType, MidiContinuousType::CONTROLLER,
                                   MidiContinuousType::AFTERTOUCH};

// The fields the MIDI record of this module carries, in file order, for the
// module's own types.
std::vector<MidiField> MidiFields(const ModuleMidi& midi)
{
    // These fields come first for each MIDI module, whatever its types.
    std::vector<MidiField> fields = {
        Byte("enabled", &ModuleMidi::GetEnabled, &ModuleMidi::SetEnabled),
        {"inputProcess", &ModuleMidi::GetInputProcess, &ModuleMidi::SetInputProcess, -1, kByteMax - 1},
        Byte("channel", &ModuleMidi::GetChannel, &ModuleMidi::SetChannel),
        kModuleType,
    };
    std::vector<MidiField> typePart;
    // The record itself decides the branch, so a caller that fills one from JSON must set
    // moduleType first; otherwise the fields of the default type would be asked for.
    if (midi.IsTrigger()) {
        fields.push_back(Byte("threshold", &ModuleMidi::GetThreshold, &ModuleMidi::SetThreshold));
        fields.push_back(Byte("link", &ModuleMidi::GetLink, &ModuleMidi::SetLink));
        fields.push_back(Byte("speed", &ModuleMidi::GetSpeed, &ModuleMidi::SetSpeed));
        fields.push_back(Byte("direction", &ModuleMidi::GetDirection, &ModuleMidi::SetDirection));
        fields.push_back(kTriggerType);
        typePart = TriggerFields(midi.GetTriggerType());
    } else {
        fields.push_back(kContinuousType);
        typePart = ContinuousFields(midi.GetContinuousType());
    }
    // Added last, so that in the text a type key stands before the fields it selects.
    fields.insert(fields.end(), typePart.begin(), typePart.end());
    return fields;
}

// Names: byte n is the character U+00nn, and back.
std::string Utf8ToBytes(const std::string& text, const std::string& where)
{
    std::string bytes;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto c = static_cast<unsigned char>(text[k]);
        if (c < 0x80) {
            bytes.push_back(static_cast<char>(c));
        } else if ((c == 0xC2 || c == 0xC3) && k + 1 < text.size()) {
            // C2 and C3 lead the two-byte forms of U+0080 to U+00FF, and their low two bits become
            // the top bits of the byte. For U+00E9, C3 A9 gives C0 joined with 29, which is E9.
            // The index moves on here, so the loop does not meet the second byte again.
            bytes.push_back(static_cast<char>(((c & 0x03) << 6) | (text[++k] & 0x3F)));
        } else {
            // Reached by the lead bytes of higher characters, by a continuation byte standing
            // alone and by a C2 or C3 that ends the text.
            throw ToolError(where + ": names hold only characters up to U+00FF");
        }
    }
    // Counted after decoding: 255 times U+00E9 takes 510 bytes of UTF-8 but only 255 here, and
    // passes.
    if (bytes.size() > kCountMax)
        throw ToolError(where + ": names are at most 255 characters long");
    return bytes;
}

// Reading one JSON object: its keys must be exactly the ones asked for.
class ObjectReader {
public:
    // Keeps a reference to the JSON, which must outlive the reader. A value that is not an object
    // is refused here, before any key is looked up.
    ObjectReader(const Json& json, std::string where) : m_json(json), m_where(std::move(where))
    {
        if (!json.is_object())
            throw ToolError(m_where + ": expected an object");
    }

    // Marks the key as used, which Finish relies on; Int, Name and List all fetch their value
    // through here. Asking again for the same key changes nothing, as m_used is a set. The result
    // refers into the document and is no copy.
    const Json& Value(const std::string& key)
    {
        if (!m_json.contains(key))
            throw ToolError(m_where + ": missing key \"" + key + "\"");
        m_used.insert(key);
        return m_json.at(key);
    }

    // Does not mark the key. An optional key that is present must still be fetched through Value,
    // or Finish reports it as unknown.
    bool Has(const std::string& key) const { return m_json.contains(key); }

    // Both min and max are allowed. A number written as 3.0 is refused, because the JSON library
    // holds it as floating point.
    int Int(const std::string& key, int min, int max)
    {
        const Json& value = Value(key);
        if (!value.is_number_integer())
            throw ToolError(m_where + "." + key + ": expected an integer");
        // Unsigned numbers above the signed range would wrap to negatives.
        const bool huge = value.is_number_unsigned()
            && value.get<unsigned long long>() > static_cast<unsigned long long>(max);
        // The number 18446744073709551615 becomes -1 here, which lies inside the range of input;
        // only the huge flag keeps it out.
        const auto number = value.get<long long>();
        if (huge || number < min || number > max)
            throw ToolError(m_where + "." + key + ": " + value.dump() + " is outside "
                            + std::to_string(min) + " to " + std::to_string(max));
        // Cannot lose anything, since the number lies between two ints.
        return static_cast<int>(number);
    }

    std::string Name(const std::string& key)
    {
        const Json& value = Value(key);
        if (!value.is_string())
            throw ToolError(m_where + "." + key + ": expected a string");
        return Utf8ToBytes(value.get<std::string>(), m_where + "." + key);
    }

    const Json& List(const std::string& key)
    {
        const Json& value = Value(key);
        if (!value.is_array())
            throw ToolError(m_where + "." + key + ": expected a list");
        if (value.size() > kCountMax)
            throw ToolError(m_where + "." + key + ": at most 255 entries");
        return value;
    }

    // Each value passes Int before its setter runs, so a bad one is never stored. The fields
    // before it in the table are set by then, which is why the callers fill a local record that a
    // throw discards.
    template <typename Record>
    void Fields(Record& record, const std::vector<IntField<Record>>& fields)
    {
        for (const IntField<Record>& field : fields)
            (record.*field.set)(Int(field.key, field.min, field.max));
    }

    // Every key of the object must have been asked for.
    void Finish() const
    {
        // Belongs after the last read, since a key not yet fetched counts as unknown. It is what
        // catches a misspelt optional key, such as "Layout", which no lookup would miss.
        for (auto it = m_json.begin(); it != m_json.end(); ++it) {
            if (m_used.count(it.key()) == 0)
                throw ToolError(m_where + ": unknown key \"" + it.key() + "\"");
        }
    }

    const std::string& Where() const { return m_where; }

private:
    const Json& m_json;
    std::string m_where;
    std::set<std::string> m_used;
};

// Appends the keys in table order behind those already there; ordered_json keeps that order in the
// text.
template <typename Record>
void PutFields(Json& json, const Record& record, const std::vector<IntField<Record>>& fields)
{
    for (const IntField<Record>& field : fields)
        json[field.key] = (record.*field.get)();
}

Json ProcessToJson(const ModuleProcess& process)
{
    Json json = {{"name", NameToText(process.GetName())}};
    PutFields(json, process, ProcessFields());
    return json;
}

Json MidiToJson(const ModuleMidi& midi)
{
    Json json = {{"name", NameToText(midi.GetName())}};
    // The table is chosen by the same record that is written, so the keys always fit the types in
    // the text.
    PutFields(json, midi, MidiFields(midi));
    return json;
}

Json LayoutToJson(const WindowLayout& layout)
{
    Json json = {{"version", layout.version}, {"sectionCount", layout.sectionCount}};
    // The sections key is then left out altogether, and LayoutFromJson refuses a text that has it
    // in this case.
    if (!layout.HasPanelStates())
        return json;
    Json sections = Json::array();
    for (const LayoutSection& section : layout.sections)
        sections.push_back({{"monitor", section.monitor}, {"panels", section.panels}});
    json["sections"] = sections;
    return json;
}

ModuleAxis AxisFromJson(const Json& json, const std::string& where)
{
    ObjectReader reader(json, where);
    ModuleAxis axis;
    axis.SetName(reader.Name("name"));
    reader.Finish();
    return axis;
}

ModuleProcess ProcessFromJson(const Json& json, const std::string& where)
{
    ObjectReader reader(json, where);
    ModuleProcess process;
    process.SetName(reader.Name("name"));
    reader.Fields(process, ProcessFields());
    reader.Finish();
    return process;
}

// The module and trigger or continuous types come first: they decide which
// other fields the record carries.
ModuleMidi MidiFromJson(const Json& json, const std::string& where)
{
    ObjectReader reader(json, where);
    ModuleMidi midi;
    midi.SetName(reader.Name("name"));
    reader.Fields(midi, {kModuleType});
    reader.Fields(midi, {midi.IsTrigger() ? kTriggerType : kContinuousType});
    // This table lists the two type keys again, so they are read and set a second time from the
    // same JSON. Fields the types do not carry keep the values of a new ModuleMidi.
    reader.Fields(midi, MidiFields(midi));
    reader.Finish();
    return midi;
}

LayoutSection SectionFromJson(const Json& json, const std::string& where)
{
    ObjectReader reader(json, where);
    LayoutSection section;
    section.monitor = reader.Int("monitor", 0, kByteMax);
    const Json& panels = reader.List("panels");
    for (std::size_t k = 0; k < panels.size(); ++k) {
        // Checked by hand, because an entry of a list has no key to give to Int. An unsigned
        // number above the signed range turns negative in get and fails the first comparison.
        if (!panels[k].is_number_integer() || panels[k].get<long long>() < 0
            || panels[k].get<long long>() > kByteMax)
            throw ToolError(where + ".panels[" + std::to_string(k) + "]: expected 0 to 255");
        section.panels.push_back(panels[k].get<int>());
    }
    reader.Finish();
    return section;
}

WindowLayout LayoutFromJson(const Json& json)
{
    ObjectReader reader(json, "layout");
    WindowLayout layout;
    layout.version = reader.Int("version", 1, kWordMax);
    layout.sectionCount = reader.Int("sectionCount", 0, kByteMax);
    // Asked of the layout being filled, so version and sectionCount must be stored before. If the
    // answer is no, a sections key is left unread and Finish refuses it.
    if (layout.HasPanelStates()) {
        const Json& sections = reader.List("sections");
        // The loop below assigns to entries that exist already, so the two sizes must agree.
        if (sections.size() != layout.sections.size())
            throw ToolError("layout.sections: expected 3 sections");
        for (std::size_t s = 0; s < sections.size(); ++s)
            layout.sections[s] = SectionFromJson(sections[s], "layout.sections[" + std::to_string(s) + "]");
    }
    reader.Finish();
    return layout;
}

// Converts a whole list before any of it reaches the preset. Each entry gets its own place for
// messages, so the third process is called processes[2]. An empty list gives no records.
template <typename Record>
std::vector<Record> ListFromJson(ObjectReader& reader, const std::string& key,
                                 Record (*fromJson)(const Json&, const std::string&))
{
    const Json& list = reader.List(key);
    std::vector<Record> records;
    for (std::size_t k = 0; k < list.size(); ++k)
        records.push_back(fromJson(list[k], key + "[" + std::to_string(k) + "]"));
    return records;
}

template <typename Record, typename Setter, typename Getter>
void FillList(Preset& preset, const std::vector<Record>& records, Setter setCount, Getter get)
{
    (preset.*setCount)(records.size());
    // The count was set just before, so that there is a record to copy into at each index. An
    // empty list sets the count to 0 and copies nothing.
    for (std::size_t k = 0; k < records.size(); ++k)
        *(preset.*get)(k) = records[k];
}

} // namespace

// The reverse of Utf8ToBytes. A byte from 0x80 up is split in two: E9 gives C3, from its top two
// bits, and A9, from its low six.
std::string NameToText(const std::string& bytes)
{
    std::string text;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            text.push_back(static_cast<char>(c));
        } else {
            text.push_back(static_cast<char>(0xC0 | (c >> 6)));
            text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return text;
}

nlohmann::ordered_json PresetToJson(const PresetFile& file)
{
    const Preset& preset = file.preset;
    Json json = {{"name", NameToText(preset.GetName())}};
    // Used only until the next key is added. An ordered_json object keeps its members in a vector,
    // so adding "processes" may move this list and leave the reference dangling.
    Json& axes = json["axes"] = Json::array();
    for (std::size_t k = 0; k < preset.GetAxisCount(); ++k)
        axes.push_back({{"name", NameToText(preset.GetAxis(k)->GetName())}});
    Json& processes = json["processes"] = Json::array();
    for (std::size_t k = 0; k < preset.GetProcessCount(); ++k)
        processes.push_back(ProcessToJson(*preset.GetProcess(k)));
    Json& midis = json["midis"] = Json::array();
    for (std::size_t k = 0; k < preset.GetMidiCount(); ++k)
        midis.push_back(MidiToJson(*preset.GetMidi(k)));
    // A file without a layout gets no key at all, not a null; reading tells the two cases apart by
    // Has.
    if (file.layout)
        json["layout"] = LayoutToJson(*file.layout);
    return json;
}

// Fills a new PresetFile, so after a throw the caller holds nothing half read.
PresetFile PresetFromJson(const nlohmann::ordered_json& json)
{
    ObjectReader reader(json, "preset");
    PresetFile file;
    Preset& preset = file.preset;
    preset.SetName(reader.Name("name"));
    using AxisGet = ModuleAxis* (Preset::*)(std::size_t);
    using ProcessGet = ModuleProcess* (Preset::*)(std::size_t);
    using MidiGet = ModuleMidi* (Preset::*)(std::size_t);
    // GetAxis is overloaded, and the cast picks the form whose pointer FillList can write through.
    // The same holds for the two calls below.
    FillList(preset, ListFromJson(reader, "axes", &AxisFromJson), &Preset::SetAxisCount,
             static_cast<AxisGet>(&Preset::GetAxis));
    FillList(preset, ListFromJson(reader, "processes", &ProcessFromJson), &Preset::SetProcessCount,
             static_cast<ProcessGet>(&Preset::GetProcess));
    FillList(preset, ListFromJson(reader, "midis", &MidiFromJson), &Preset::SetMidiCount,
             static_cast<MidiGet>(&Preset::GetMidi));
    if (reader.Has("layout"))
        file.layout = LayoutFromJson(reader.Value("layout"));
    // Must stay behind the layout, the last key to be fetched.
    reader.Finish();
    return file;
}
