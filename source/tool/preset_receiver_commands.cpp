/*
 * Backs up, sends and compares presets with a receiver. An OpenReceiver holds the link: it
 * connects when made and disconnects when destroyed, also when an error passes through. A preset
 * is read from the receiver on top of a base preset, which supplies what the receiver does not
 * keep. Sending goes in a fixed order: pad the preset, send its modules, read them back, compare,
 * and only then burn.
 */
#include "preset_receiver_commands.h"

#include "new_preset.h"
#include "output_file.h"
#include "preset_burn.h"
#include "preset_compare.h"
#include "preset_file.h"
#include "preset_readback.h"
#include "receiver_commands.h"
#include "tool_error.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <thread>

namespace {

using Args = std::vector<std::string>;

// These two counts are the least PaddedForReceiver allows and the number of modules SendModules
// sends.
constexpr std::size_t kReceiverProcessModules = 6;
constexpr std::size_t kReceiverMidiModules = 10;
constexpr int kHighestSlot = 127;
constexpr unsigned char kBurnDoneCode = 0x48;
// Polls of 10 ms a full out-queue gets to make room for the next module.
constexpr int kSendRetries = 100;
// Keeps a diff that failed apart from one that found differences, which throws ToolExit(1).
constexpr int kDiffErrorStatus = 2;
const char* const kReceiverOption = "--receiver";
const char* const kOnTheReceiver = "on the receiver";

struct Options {
    std::vector<std::string> operands;
    std::optional<std::string> receiver;
    std::optional<int> burnSlot;
};

// Moves k on to the value, so that the caller's loop does not take it for an operand. An option
// that is the last argument has no value and gives the usage message.
std::string NextValue(const Args& args, std::size_t& k, const std::string& usage)
{
    if (k + 1 >= args.size())
        throw ToolError("usage: " + usage);
    return args[++k];
}

int ParseSlot(const std::string& text)
{
    std::size_t used = 0;
    int slot = -1;
    try {
        slot = std::stoi(text, &used, 10);
    } catch (const std::exception&) {
        used = 0;
    }
    // stoi stops at the first character it cannot use: "12x" gives 12 with 2 of 3 characters used
    // and is refused. An empty text passes the length test with 0 of 0, and the slot still being
    // -1 refuses it.
    if (used != text.size() || slot < 0 || slot > kHighestSlot)
        throw ToolError("SLOT must be a memory slot from 0 to 127, not \"" + text + "\"");
    return slot;
}

// An option given twice counts with its last value. Without allowBurn, "OUT.gys --burn 5" makes
// three operands instead of one and ends in the usage message.
Options ParseOptions(const Args& args, bool allowBurn, std::size_t operands, const std::string& usage)
{
    Options options;
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (args[k] == kReceiverOption)
            options.receiver = NextValue(args, k, usage);
        else if (allowBurn && args[k] == "--burn")
            options.burnSlot = ParseSlot(NextValue(args, k, usage));
        else
            options.operands.push_back(args[k]);
    }
    if (options.operands.size() != operands)
        throw ToolError("usage: " + usage);
    return options;
}

PresetFile ReadPresetFileAt(const std::string& path)
{
    std::istringstream in(ReadFileWhole(path));
    PresetFile file;
    if (!ReadPresetFile(in, file))
        throw ToolError(path + ": not a preset file, or damaged");
    return file;
}

// The receiver always runs 6 Process and 10 MIDI modules; a file with fewer
// gets the defaults for the rest, as the editor gives them after a load.
Preset PaddedForReceiver(Preset preset)
{
    // Only raises the count; a preset with more modules keeps them.
    if (preset.GetProcessCount() < kReceiverProcessModules)
        preset.SetProcessCount(kReceiverProcessModules);
    if (preset.GetMidiCount() < kReceiverMidiModules)
        preset.SetMidiCount(kReceiverMidiModules);
    return preset;
}

// If Connect fails, the constructor throws and the destructor does not run, so Disconnect is
// called only on a link that was opened.
class OpenReceiver {
public:
    explicit OpenReceiver(const std::optional<std::string>& wanted) : m_path(ChooseReceiverPath(wanted))
    {
        if (!m_link.Connect(m_path))
            throw ToolError("cannot open the receiver at " + m_path);
    }
    ~OpenReceiver() { m_link.Disconnect(); }

    UsbLink& Link() { return m_link; }
    const std::string& Path() const { return m_path; }

    // Works on a copy of base, and what the receiver does not supply stays as it is there. A read
    // that ends in any state but Complete throws, so no partly read preset is returned.
    Preset ReadPreset(const Preset& base)
    {
        Preset preset = base;
        std::string problem;
        if (ReadReceiverPreset(m_link, preset, problem) != PresetReadback::State::Complete)
            throw ToolError(problem + " (" + m_path + ")");
        return preset;
    }

private:
    UsbLink m_link;
    std::string m_path;
};

void SleepPoll()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// A full out-queue refuses a report; the link writes some at each Process.
void SendWithRetry(OpenReceiver& receiver, int kind, int index, const DataVector& form)
{
    UsbLink& link = receiver.Link();
    // After 100 refusals, each followed by Process and a sleep of 10 ms, about a second has passed
    // and the send is given up.
    for (int attempt = 0; attempt < kSendRetries; ++attempt) {
        if (link.SendModule(kind, index, form))
            return;
        link.Process();
        SleepPoll();
    }
    throw ToolError("the receiver at " + receiver.Path() + " takes no more reports; nothing was checked or burnt");
}

// The loops run to the receiver's counts, not the preset's, so the preset must have been through
// PaddedForReceiver.
void SendModules(OpenReceiver& receiver, const Preset& preset)
{
    DataVector form;
    for (std::size_t k = 0; k < kReceiverProcessModules; ++k) {
        preset.GetProcess(k)->ToDataVector(form);
        SendWithRetry(receiver, kModuleProcess, static_cast<int>(k), form);
    }
    for (std::size_t k = 0; k < kReceiverMidiModules; ++k) {
        preset.GetMidi(k)->ToDataVector(form);
        SendWithRetry(receiver, kModuleMidi, static_cast<int>(k), form);
    }
}

void CheckArrived(const Preset& received, const Preset& sent, const std::string& file)
{
    const std::vector<FieldDifference> differences = ComparePresets(received, sent, CompareScope::Receiver);
    if (differences.empty())
        return;
    // With three differences the message shows the first and adds "and 2 more".
    const std::string more =
        differences.size() > 1 ? " and " + std::to_string(differences.size() - 1) + " more" : "";
    throw ToolError("the modules did not arrive as sent: " +
                    DifferenceLine(differences.front(), kOnTheReceiver, "in " + file) + more +
                    "; nothing was burnt");
}

void Burn(OpenReceiver& receiver, int slot, const std::string& file)
{
    // The file presets/lead.gys gives the label "lead". The command carries just this label and
    // the slot, no modules, so the sending has to come first.
    const std::string label = std::filesystem::path(file).stem().string();
    receiver.Link().SendCommandWithData(UsbCommand::BurnPreset, BurnPresetData(slot, label));
    if (!WaitForStatusAnswer(receiver.Link(), kBurnDoneCode))
        throw ToolError("the receiver at " + receiver.Path() + " did not confirm the burn into slot " +
                        std::to_string(slot));
}

// One side of a diff: a preset file, or the receiver ("--receiver[=PATH]").
struct DiffSide {
    std::string argument;
    // Empty means a file. Set but holding an empty optional, it means the receiver with no path
    // named; holding a string, the receiver at that path.
    std::optional<std::optional<std::string>> receiver;
};

DiffSide ParseDiffSide(const std::string& argument)
{
    const std::string option = kReceiverOption;
    // Returns an outer optional that is set around an empty inner one; nullopt would turn the side
    // into a file.
    if (argument == option)
        return {argument, std::optional<std::string>()};
    if (argument.rfind(option + "=", 0) == 0)
        return {argument, argument.substr(option.size() + 1)};
    return {argument, std::nullopt};
}

// Files are read first, so that a wrong file name fails before any receiver is asked.
std::optional<Preset> ReadFileSide(const DiffSide& side)
{
    if (side.receiver)
        return std::nullopt;
    return ReadPresetFileAt(side.argument).preset;
}

// The receiver keeps no names or axes: they come from the file on the other side.
Preset ReadSide(const DiffSide& side, const std::optional<Preset>& file, const Preset& base)
{
    // The OpenReceiver is a temporary that ends with this statement, so one link is closed before
    // the other side is read.
    return file ? *file : OpenReceiver(*side.receiver).ReadPreset(base);
}

std::string PlaceOf(const DiffSide& side)
{
    return side.receiver ? kOnTheReceiver : "in " + side.argument;
}

void PrintDifferences(const Args& args, std::ostream& out)
{
    if (args.size() != 2)
        throw ToolError("usage: gyusb-tool preset diff A B");
    const DiffSide first = ParseDiffSide(args[0]);
    const DiffSide second = ParseDiffSide(args[1]);
    const std::optional<Preset> firstFile = ReadFileSide(first);
    const std::optional<Preset> secondFile = ReadFileSide(second);
    // A file on either side lends its names and axes to the receiver's preset, so both sides carry
    // the same ones. Two receivers share a new preset for that; two files do not use base at all.
    const Preset base = firstFile ? *firstFile : secondFile ? *secondFile : MakeNewPreset();
    const Preset a = ReadSide(first, firstFile, base);
    const Preset b = ReadSide(second, secondFile, base);
    const CompareScope scope =
        first.receiver || second.receiver ? CompareScope::Receiver : CompareScope::File;
    const std::vector<FieldDifference> differences = ComparePresets(a, b, scope);
    for (const FieldDifference& difference : differences)
        out << DifferenceLine(difference, PlaceOf(first), PlaceOf(second)) << "\n";
    // Comes after the lines are written, so that the differences are shown before the status is
    // thrown.
    if (!differences.empty())
        throw ToolExit(1);
}

} // namespace

void BackupReceiverPreset(const Args& args)
{
    const Options options = ParseOptions(args, false, 1, "gyusb-tool preset backup OUT.gys [--receiver PATH]");
    // Read in full before anything is written, so a failed read leaves the output file alone.
    // Names and axes are those of a new preset.
    const Preset preset = OpenReceiver(options.receiver).ReadPreset(MakeNewPreset());
    std::ostringstream bytes;
    WritePresetFile(bytes, {preset, MakeNewPresetLayout()});
    WriteFileWhole(options.operands[0], bytes.str());
}

void SendPresetFile(const Args& args, std::ostream& out)
{
    const Options options =
        ParseOptions(args, true, 1, "gyusb-tool preset send FILE [--burn SLOT] [--receiver PATH]");
    const std::string& file = options.operands[0];
    // The file is read before the receiver is opened, so a damaged one fails without touching the
    // device. The padded preset is also the one compared later.
    const Preset sent = PaddedForReceiver(ReadPresetFileAt(file).preset);
    OpenReceiver receiver(options.receiver);
    SendModules(receiver, sent);
    // The sent preset is the base here too, so names and axes agree by themselves. A mismatch
    // throws, and the burn below is not reached.
    CheckArrived(receiver.ReadPreset(sent), sent, file);
    if (options.burnSlot)
        Burn(receiver, *options.burnSlot, file);
    out << "sent " << file << " to " << receiver.Path()
        << (options.burnSlot ? " and burnt it into slot " + std::to_string(*options.burnSlot) : std::string())
        << "\n";
}

void DiffPresets(const Args& args, std::ostream& out)
{
    try {
        PrintDifferences(args, out);
    } catch (const ToolError& error) {
        // Keeps the text and changes only the status.
        throw ToolError(error.what(), kDiffErrorStatus);
    }
}
