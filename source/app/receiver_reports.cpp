/*
 * Decodes a raw report into one of the IncomingReport alternatives. The top message picks the
 * reader, which checks the length before it touches any byte and then takes the meaning from the
 * code in byte 0. Too short a report becomes ShortReport and an unknown class UnknownClassReport,
 * so bad input still yields a value. Decoding changes no receiver state; ApplyStatusReport is the
 * separate step that copies a decoded status into a receiver entry.
 */
#include "receiver_reports.h"

#include <algorithm>

namespace {

// Shortest reports each class acts on; shorter ones are dropped silently.
constexpr std::size_t kMinStatusLength = 4;
constexpr std::size_t kMinMonitorLength = 4;
constexpr std::size_t kMinModuleLength = 11;
constexpr unsigned char kModuleAnswer = 0xC3;
constexpr std::size_t kModuleFormOffset = 3;

StatusReport::Meaning MeaningOfStatus(unsigned char code)
{
    switch (code) {
    case 0x10: return StatusReport::Meaning::RenameRefused;
    case 0x32: return StatusReport::Meaning::Alive;
    case 0x47: return StatusReport::Meaning::ReceiverName;
    case 0x48: return StatusReport::Meaning::BurnDone;
    case 0x4A: return StatusReport::Meaning::PresetName;
    case 0x4C: return StatusReport::Meaning::EraseAllDone;
    default: return StatusReport::Meaning::Unknown;
    }
}

IncomingReport ReadStatusReport(const ReportBytes& report)
{
    if (report.size() < kMinStatusLength)
        return ShortReport{};
    StatusReport status;
    status.code = report[0];
    status.meaning = MeaningOfStatus(report[0]);
    if (status.meaning == StatusReport::Meaning::Alive) {
        // The length check above keeps this subtraction from wrapping. A report with fewer bytes
        // than `alive` holds fills only its front.
        const std::size_t available = std::min(report.size() - 1, status.alive.size());
        std::copy_n(report.begin() + 1, available, status.alive.begin());
    }
    if (status.meaning == StatusReport::Meaning::ReceiverName
        || status.meaning == StatusReport::Meaning::PresetName)
        status.name = ReadReportName(report);
    return status;
}

int MonitorKindOf(unsigned char code)
{
    switch (code) {
    case 0xB1: return kMonitorAxis;
    case 0xB2: return kMonitorProcess;
    case 0xB3: return kMonitorMidi;
    // An unknown code gives kind 0, yet the report is still returned with its values, so the kind
    // has to be checked before they are used.
    default: return 0;
    }
}

IncomingReport ReadMonitorReport(const ReportBytes& report)
{
    if (report.size() < kMinMonitorLength)
        return ShortReport{};
    MonitorReport monitor;
    monitor.kind = MonitorKindOf(report[0]);
    // The count byte is capped by the bytes that arrived and by the room in `values`; otherwise
    // the copy could run past either. A 6-byte report that claims 9 values has 4 after its two
    // leading bytes, so `count` is at most 4.
    const std::size_t held = std::min(report.size() - 2, monitor.values.size());
    monitor.count = static_cast<int>(std::min<std::size_t>(report[1], held));
    std::copy_n(report.begin() + 2, monitor.count, monitor.values.begin());
    return monitor;
}

// The index comes from an unsigned byte, so only its upper bound needs a check.
ModuleReport::Meaning MeaningOfModule(int kind, int index)
{
    if (kind == kModuleProcess)
        return index < ModuleReport::kProcessModules ? ModuleReport::Meaning::Process
                                                     : ModuleReport::Meaning::IndexTooLarge;
    if (kind == kModuleMidi)
        return index < ModuleReport::kMidiModules ? ModuleReport::Meaning::Midi
                                                  : ModuleReport::Meaning::IndexTooLarge;
    return ModuleReport::Meaning::UnknownKind;
}

IncomingReport ReadModuleReport(const ReportBytes& report)
{
    if (report.size() < kMinModuleLength)
        return ShortReport{};
    ModuleReport module;
    module.code = report[0];
    // With another code only `code` is filled in; the remaining fields keep their defaults.
    if (report[0] != kModuleAnswer)
        return module;
    module.kind = report[1];
    module.index = report[2];
    module.meaning = MeaningOfModule(module.kind, module.index);
    // The form is kept even when the kind is unknown or the index too large, so `meaning` must be
    // checked before `index` selects a module.
    module.form.assign(report.begin() + kModuleFormOffset, report.end());
    return module;
}

} // namespace

int MonitorReport::CountFor(std::size_t panelCount) const
{
    return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(count), panelCount));
}

IncomingReport ReadIncomingReport(int topMessage, const ReportBytes& report)
{
    switch (topMessage) {
    case static_cast<int>(TopMessage::Status): return ReadStatusReport(report);
    case static_cast<int>(TopMessage::Monitor): return ReadMonitorReport(report);
    case static_cast<int>(TopMessage::Command): return ReadModuleReport(report);
    default: return UnknownClassReport{topMessage};
    }
}

void ApplyStatusReport(const StatusReport& status, ReceiverEntry& current)
{
    switch (status.meaning) {
    case StatusReport::Meaning::Alive:
        current.alive = status.alive;
        break;
    case StatusReport::Meaning::ReceiverName:
    // Both names land in the same field, so the one that arrived last is the one kept.
    case StatusReport::Meaning::PresetName:
        current.friendlyName = status.name;
        break;
    default:
        break;
    }
}

