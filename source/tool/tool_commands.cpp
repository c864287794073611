/*
 * Turns a command line into one handler call and the outcome into an exit status. RunToolProgram
 * prepares standard output and calls RunTool, which runs RunCommand and maps its exceptions to a
 * message and a status. RunCommand deals with help, looks the command up in the table of Commands
 * and checks the number of operands before the handler runs. Handlers return nothing: they throw
 * ToolError for a failure, or let ToolExit pass when a command ends with a status of its own.
 * Those that call WriteFileWhole build the complete content first, so bad input is found before
 * the output file is touched.
 */
#include "tool_commands.h"

#include "hex_image.h"
#include "new_preset.h"
#include "output_file.h"
#include "preset_json.h"
#include "preset_receiver_commands.h"
#include "preset_text.h"
#include "receiver_commands.h"
#include "record_io.h"
#include "tool_error.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

namespace {

using Args = std::vector<std::string>;

// One entry of the command table. The limits count the operands after the command's own words,
// options and their values included. RunCommand checks them before `run`, so a handler may use
// args[0] up to args[minArgs - 1] without a test of its own. All handlers share one signature and
// leave the parameters they do not need unnamed.
struct Command {
    std::size_t minArgs;
    std::size_t maxArgs;
    const char* usage;
    const char* help;
    std::function<void(const Args&, std::istream&, std::ostream&, std::ostream&)> run;
};

// Kept by hand: a command added to Commands() does not appear here by itself.
const char* const kOverview =
    "gyusb-tool: inspect, convert and create preset files (.gys), check firmware files\n"
    "and flash them into a receiver.\n"
    "\n"
    "Usage:\n"
    "  gyusb-tool preset show FILE            print the preset for a person\n"
    "  gyusb-tool preset export FILE          print the preset as JSON\n"
    "  gyusb-tool preset import JSON OUT      write a preset file from JSON\n"
    "  gyusb-tool preset new OUT              write the editor's new preset\n"
    "  gyusb-tool preset diff A B             the fields that differ (A or B may be --receiver)\n"
    "  gyusb-tool preset backup OUT [--receiver PATH]\n"
    "                                         write the receiver's preset to a file\n"
    "  gyusb-tool preset send FILE [--burn SLOT] [--receiver PATH]\n"
    "                                         send a preset file to the receiver\n"
    "  gyusb-tool hex image FILE OUT          write a firmware file's image as binary\n"
    "  gyusb-tool hex checksum FILE [LENGTH]  print the firmware image checksum\n"
    "  gyusb-tool receivers                   list the receivers: path, name, firmware\n"
    "  gyusb-tool firmware flash FILE.hex [--receiver PATH]\n"
    "                                         flash a firmware file into a receiver\n"
    "\n"
    "Add --help to a command for its details. On bad input gyusb-tool prints one\n"
    "line on standard error, writes no file and exits with status 1.\n";

// The editor's own reader: it never reads more than a preset can hold.
PresetFile PresetFileAt(const std::string& path)
{
    PresetFile file;
    if (const auto fault = ReadPresetFileAt(path, file))
        throw ToolError(path + ": " + *fault);
    return file;
}

// Serialized in memory, so that an exception while writing the records comes before any output
// file is opened.
std::string PresetFileBytes(const PresetFile& file)
{
    std::ostringstream out;
    WritePresetFile(out, file);
    return out.str();
}

// The JSON `preset export` prints for the largest preset a file can hold
// (255 records of each kind, every name 255 escaped control bytes) is about
// 1.3 MB; anything much longer is no preset and is not read on.
constexpr std::size_t kMaxPresetJsonBytes = 4 * 1024 * 1024;

std::string ReadPresetJson(const std::string& path, std::istream& in)
{
    // Only the exact text "-" stands for standard input; a file of that name can still be given as
    // "./-".
    if (path != "-")
        return ReadFileBounded(path, kMaxPresetJsonBytes);
    return ReadBounded("standard input", in, kMaxPresetJsonBytes);
}

PresetFile PresetFromJsonText(const std::string& source, const std::string& text)
{
    // RunTool catches no JSON exceptions, so the parser's are turned into ToolErrors here, whether
    // the text is malformed or a value has the wrong type. Errors about the preset's content are
    // caught only to put the source in front, since the code that finds them does not know where
    // the text came from.
    try {
        return PresetFromJson(nlohmann::ordered_json::parse(text));
    } catch (const nlohmann::json::exception& error) {
        throw ToolError(source + ": " + error.what());
    } catch (const ToolError& error) {
        throw ToolError(source + ": " + error.what());
    }
}

FirmwareImage ReadFirmware(const std::string& path)
{
    FirmwareImage image;
    if (!ReadHexImage(path, image))
        throw ToolError("cannot read " + path);
    // Both hex commands read through here, so neither goes on with an empty image; without this
    // test `hex image` would write an empty file for a text that holds no firmware.
    if (image.empty())
        throw ToolError(path + ": no 16-byte data records, not a firmware file");
    return image;
}

// Decimal, or hexadecimal after "0x"; a leading zero does not make it octal.
long ParseLength(const std::string& text)
{
    // The base is chosen here because base 0 would let stol read "010" as 8; this way it is 10,
    // and "0x10" is 16.
    const bool hexadecimal = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0;
    std::size_t used = 0;
    long length = -1;
    try {
        // stol throws when there are no digits or the number does not fit a long; `length` then
        // keeps its -1, which is what refuses an empty text, where `used` and the size are both 0.
        length = std::stol(text, &used, hexadecimal ? 16 : 10);
    } catch (const std::exception&) {
        used = 0;
    }
    // Comparing `used` with the size refuses trailing characters: "12k" stops after 2 of 3. A
    // negative number parses completely and is caught by the second test.
    if (used != text.size() || length < 0)
        throw ToolError("LENGTH must be a number of bytes, not \"" + text + "\"");
    return length;
}

void ShowPreset(const Args& args, std::istream&, std::ostream& out, std::ostream&)
{
    PrintPreset(out, PresetFileAt(args[0]));
}

void ExportPreset(const Args& args, std::istream&, std::ostream& out, std::ostream&)
{
    out << PresetToJson(PresetFileAt(args[0])).dump(2) << "\n";
}

void ImportPreset(const Args& args, std::istream& in, std::ostream&, std::ostream&)
{
    // The whole JSON is read and checked before the output path is used, which is why a refused
    // value leaves an existing file alone.
    const PresetFile file = PresetFromJsonText(args[0], ReadPresetJson(args[0], in));
    WriteFileWhole(args[1], PresetFileBytes(file));
}

void NewPreset(const Args& args, std::istream&, std::ostream&, std::ostream&)
{
    WriteFileWhole(args[0], PresetFileBytes({MakeNewPreset(), MakeNewPresetLayout()}));
}

void BackupCommand(const Args& args, std::istream&, std::ostream&, std::ostream&)
{
    BackupReceiverPreset(args);
}

void SendCommand(const Args& args, std::istream&, std::ostream& out, std::ostream&)
{
    SendPresetFile(args, out);
}

void DiffCommand(const Args& args, std::istream&, std::ostream& out, std::ostream&)
{
    DiffPresets(args, out);
}

void WriteImage(const Args& args, std::istream&, std::ostream&, std::ostream&)
{
    const FirmwareImage image = ReadFirmware(args[0]);
    WriteFileWhole(args[1], std::string(image.begin(), image.end()));
}

void PrintChecksum(const Args& args, std::istream&, std::ostream& out, std::ostream&)
{
    // Parsed before the file is read, so a bad LENGTH is reported first even when the file is
    // unreadable too.
    const long length = args.size() > 1 ? ParseLength(args[1]) : kFirmwareChecksumLength;
    char text[16];
    // Padded to four digits: a sum of 90 prints as 0x005A.
    std::snprintf(text, sizeof text, "0x%04X", ImageChecksum(ReadFirmware(args[0]), length));
    out << text << "\n";
}

void ListReceiversCommand(const Args&, std::istream&, std::ostream& out, std::ostream&)
{
    ListReceivers(out);
}

void FlashCommand(const Args& args, std::istream&, std::ostream& out, std::ostream& err)
{
    FlashFirmwareFile(args, out, err);
}

// The table is built on the first call and lives until the program ends, so FindCommand can hand
// out references into it. Keys are one word, or two joined by a single space, exactly as
// FindCommand builds them. The upper limits leave room for options with their values: `preset
// send` takes 5, one file and two options of two words each. `preset diff` has a minimum of 0, so
// missing operands reach DiffPresets instead of ending in RunCommand's usage error.
const std::map<std::string, Command>& Commands()
{
    static const std::map<std::string, Command> commands = {
        {"preset show", {1, 1, "gyusb-tool preset show FILE",
                         "Prints the preset in FILE for a person: its name, axes, Process and MIDI\n"
                         "modules (channels counted from 1) and the window layout stored with it.\n",
                         ShowPreset}},
        {"preset export", {1, 1, "gyusb-tool preset export FILE",
                           "Prints the preset in FILE as JSON on standard output: every record and\n"
                           "every field the file holds, keyed by field name (\"calibration\",\n"
                           "\"inputProcess\", \"aNumber\", ...), and the window layout under \"layout\"\n"
                           "when the file has one. Names are text; each byte is the character of the\n"
                           "same number (Latin-1).\n",
                           ExportPreset}},
        {"preset import", {2, 2, "gyusb-tool preset import JSON OUT",
                           "Writes the preset described by JSON (as `preset export` prints it; \"-\"\n"
                           "reads standard input) to the preset file OUT, with its window layout when\n"
                           "the JSON has one. A MIDI module lists the fields of its own types only.\n"
                           "Values outside what the file can hold are refused, and OUT is left as it was.\n",
                           ImportPreset}},
        {"preset new", {1, 1, "gyusb-tool preset new OUT",
                        "Writes the preset the editor starts with, and the window layout the editor\n"
                        "saves with it, to the preset file OUT.\n",
                        NewPreset}},
        {"preset diff", {0, 2, "gyusb-tool preset diff A B",
                         "Prints the differences between the presets A and B, one line per field:\n"
                         "\"MIDI 3: channel 2 in A, 5 in B\". A or B may be --receiver (or\n"
                         "--receiver=PATH) for the preset the receiver runs; only what the receiver\n"
                         "keeps is compared then, with names and axes taken from the file. Between\n"
                         "two files the names, trigger links and record counts are compared too;\n"
                         "the window layout is not. Exit status 0 when they are equal, 1 when they\n"
                         "differ, 2 on an error.\n",
                         DiffCommand}},
        {"preset backup", {1, 3, "gyusb-tool preset backup OUT.gys [--receiver PATH]",
                           "Reads the 6 Process and 10 MIDI modules the receiver runs and writes them\n"
                           "to the preset file OUT.gys. The receiver keeps no names and no axis inputs:\n"
                           "those, and the window layout, are the editor's new preset's. A receiver\n"
                           "that does not answer every module (asked twice) or answers with a damaged\n"
                           "module fails the command, and OUT.gys is left as it was.\n",
                           BackupCommand}},
        {"preset send", {1, 5, "gyusb-tool preset send FILE [--burn SLOT] [--receiver PATH]",
                         "Sends the Process and MIDI modules of the preset file FILE to the receiver,\n"
                         "reads them back and checks that they arrived. With --burn SLOT (0 to 127)\n"
                         "they are then burnt into that memory slot with the label the editor gives\n"
                         "(\"Slot SLOT, \" and the file's name), and the receiver must confirm it.\n"
                         "Modules that did not arrive as sent are not burnt. Exit status 0 only when\n"
                         "everything was confirmed.\n",
                         SendCommand}},
        {"hex image", {2, 2, "gyusb-tool hex image FILE OUT",
                       "Writes the firmware image of the Intel HEX file FILE to OUT as binary: the\n"
                       "data of its 16-byte records in file order, as the editor sends it to the\n"
                       "receiver.\n",
                       WriteImage}},
        {"hex checksum", {1, 2, "gyusb-tool hex checksum FILE [LENGTH]",
                          "Prints the 16-bit sum of the first LENGTH bytes of FILE's firmware image\n"
                          "as 0x%04X, the checksum the receiver reports after an update. LENGTH is\n"
                          "24560 when not given (decimal, or hexadecimal with 0x).\n",
                          PrintChecksum}},
        {"receivers", {0, 0, "gyusb-tool receivers",
                       "Lists the receivers plugged in, one a line: the path to give --receiver,\n"
                       "the receiver's name and its firmware version, separated by tabs. A\n"
                       "receiver that does not answer shows \"-\" for what it did not say. A\n"
                       "receiver whose update did not finish runs only its boot loader: it shows\n"
                       "\"in boot loader\" in place of its version, and firmware flash installs its\n"
                       "firmware again.\n",
                       ListReceiversCommand}},
        {"firmware flash", {1, 3, "gyusb-tool firmware flash FILE.hex [--receiver PATH]",
                            "Replaces a receiver's firmware with the Intel HEX file FILE.hex, as the\n"
                            "editor's firmware update does: boot loader, erase, transfer, checksum\n"
                            "compared, reset. The file is checked first (every record's checksum and\n"
                            "form) and nothing is sent when it fails. With several receivers plugged\n"
                            "in, --receiver PATH chooses one (see gyusb-tool receivers). Progress is\n"
                            "shown on standard error; on success the receiver's new version is printed.\n"
                            "A checksum mismatch means the transfer lost data: the download is sent\n"
                            "again, at most three times in all, before the command fails. Exit status 0\n"
                            "only when the receiver confirmed the firmware.\n",
                            FlashCommand}},
    };
    return commands;
}

bool IsHelp(const std::string& arg)
{
    return arg == "--help" || arg == "-h";
}

// Help counts at any position among the operands, so "preset send my.gys --help" prints the text
// and sends nothing.
bool AsksForHelp(const Args& args)
{
    return std::any_of(args.begin(), args.end(), IsHelp);
}

// Tells a complete command from the first word of a group: "receivers --help" gets the help of
// that command, "preset --help" the overview.
bool IsOneWordCommand(const std::string& word)
{
    return Commands().count(word) > 0;
}

// "gyusb-tool --help" and "gyusb-tool preset --help".
bool AsksForOverview(const Args& args)
{
    // The first word need not be known: any word that is no command by itself, followed by --help,
    // gives the overview instead of an error.
    return (!args.empty() && IsHelp(args[0])) ||
           (args.size() > 1 && IsHelp(args[1]) && !IsOneWordCommand(args[0]));
}

// The command named by the first word, or by the first two; `words` is set to how many.
const Command& FindCommand(const Args& args, std::size_t& words)
{
    if (args.empty())
        throw ToolError("missing command (see gyusb-tool --help)");
    std::string name;
    // For "preset show my.gys" the first round looks for "preset" and finds nothing, the second
    // finds "preset show" and leaves `words` at 2. The shorter name is tried first, so a one-word
    // command would hide two-word commands that begin with the same word. The bound keeps args[1]
    // from being read when there is only one word.
    for (words = 1; words <= std::min<std::size_t>(2, args.size()); ++words) {
        name = words == 1 ? args[0] : args[0] + " " + args[1];
        const auto found = Commands().find(name);
        if (found != Commands().end())
            return found->second;
    }
    // `name` still holds the longest name tried, so the message quotes both words when two were
    // given.
    throw ToolError("unknown command \"" + name + "\" (see gyusb-tool --help)");
}

const char* const kCannotWriteOutput = "cannot write standard output";

// Returns the status it was given, so a caller can report and return in one statement.
int Fail(std::ostream& err, const std::string& what, int status = 1)
{
    err << "gyusb-tool: " << what << "\n";
    return status;
}

void RunCommand(const Args& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    // Has to come before the lookup, because "--help" and "preset --help" name no command and
    // FindCommand would throw.
    if (AsksForOverview(args)) {
        out << kOverview;
        return;
    }
    std::size_t words = 0;
    const Command& command = FindCommand(args, words);
    // `words` is never more than the number of arguments when FindCommand returns, so this range
    // is valid and may be empty.
    const Args operands(args.begin() + static_cast<long>(words), args.end());
    // Tested before the operand count, so that "preset import --help" is not refused for having
    // one operand too few.
    if (AsksForHelp(operands)) {
        out << "Usage: " << command.usage << "\n\n" << command.help;
        return;
    }
    if (operands.size() < command.minArgs || operands.size() > command.maxArgs)
        throw ToolError("usage: " + std::string(command.usage));
    command.run(operands, in, out, err);
}

} // namespace

int RunTool(const Args& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    try {
        RunCommand(args, in, out, err);
        // A full disk or a closed pipe must not pass for success.
        out.flush();
        // A stream keeps its error state, so this one test also covers writes that failed earlier
        // in the command.
        if (!out)
            throw ToolError(kCannotWriteOutput);
        return 0;
    } catch (const ToolExit& exit) {
        // ToolExit ends a command that has already printed its result, such as `preset diff` when
        // it finds differences. Its output is therefore flushed and tested as on success, and its
        // status counts only if the lines got out.
        out.flush();
        return out ? exit.Status() : Fail(err, kCannotWriteOutput);
    } catch (const ToolError& error) {
        return Fail(err, error.what(), error.Status());
    }
}

// Lines reach a file or pipe as soon as they are complete, the model's
// diagnostic lines too. The C library then reports a refused line only in the
// error flag of standard output, not to the stream that wrote it, so the flag
// is looked at as well.
int RunToolProgram(const Args& args)
{
    // The buffer mode has to be set before anything is written to stdout, so this stays ahead of
    // RunTool.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    record_io::SetDataVectorLogQuiet(true);
    const int status = RunTool(args, std::cin, std::cout, std::cerr);
    // Only a success is overturned here; any other status is passed on as RunTool returned it.
    if (status == 0 && std::ferror(stdout))
        return Fail(std::cerr, kCannotWriteOutput);
    return status;
}
