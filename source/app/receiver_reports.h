// What the main window makes of one report from its receiver: which class it
// is, what a status report means, the values of a monitor report and the
// module a module report carries. A receiver is outside input, so every reader
// here looks only at the bytes it was given, whatever their number, and the
// two Apply functions change nothing but what the report names.
#pragma once

#include "byte_stream.h"
#include "preset.h"
#include "receiver_entry.h"
#include "usb_link.h"

#include <array>
#include <cstddef>
#include <string>
#include <variant>

// A status report (codes below 0x50) of at least 4 bytes.
struct StatusReport {
    enum class Meaning {
        RenameRefused,  // 0x10: the ring is on, the receiver keeps its name
        Alive,          // 0x32: the answer to a ping, with the firmware version
        ReceiverName,   // 0x47
        BurnDone,       // 0x48
        PresetName,     // 0x4A
        EraseAllDone,   // 0x4C
        Unknown,
    };
    Meaning meaning = Meaning::Unknown;
    int code = 0;
    // Bytes 1 to 7 of an alive answer; missing bytes of a short report read as 0.
    std::array<unsigned char, ReceiverEntry::kAliveLength> alive{};
    // The printable text of a name answer, at most 32 characters.
    std::string name;
};

// A monitor report (codes 0xB0 to 0xBF) of at least 4 bytes: byte 1 counts
// the values that follow, one byte per panel of its kind.
struct MonitorReport {
    int kind = 0;  // kMonitorAxis, kMonitorProcess or kMonitorMidi; 0 for another code
    int count = 0; // values the report really holds: byte 1, cut at the report's end
    std::array<unsigned char, kReportLength> values{};

    // The values that go to panels when `panelCount` panels show this kind.
    int CountFor(std::size_t panelCount) const;
};

// A command-class report (codes 0x50 and up, outside the monitor range) of
// at least 11 bytes.
struct ModuleReport {
    enum class Meaning {
        UnknownCode,     // not 0xC3
        Process,         // a Process module, index 0 to 5
        Midi,            // a MIDI module, index 0 to 9
        IndexTooLarge,   // a Process or MIDI module past the receiver's count
        UnknownKind,
    };
    static constexpr int kProcessModules = 6;
    static constexpr int kMidiModules = 10;

    Meaning meaning = Meaning::UnknownCode;
    int code = 0;
    int kind = 0;
    int index = 0;
    DataVector form;  // bytes 3 to the end: the module's device form
};

// A report too short for its class; nothing is done with it.
struct ShortReport {};
// A top message outside Status, Monitor and Command.
struct UnknownClassReport {
    int topMessage = 0;
};

using IncomingReport =
    std::variant<ShortReport, StatusReport, MonitorReport, ModuleReport, UnknownClassReport>;

// Reads one report the link window delivered with its class (TopMessage as int).
IncomingReport ReadIncomingReport(int topMessage, const ReportBytes& report);

// Puts the alive data or the name of `status` into `current`; other
// meanings change nothing. Key, device info and flags are never touched.
void ApplyStatusReport(const StatusReport& status, ReceiverEntry& current);

