// Any bytes as a report from the receiver, read as the main window reads it
// under each class the link may give it. Whatever is read must stay within
// the report, and applying it may change only what the report names: the
// alive data or the name of the current receiver, or one module of a preset.
#include "new_preset.h"
#include "receiver_reports.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool IsPrintable(const std::string& text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7F)
            return false;
    return true;
}

void CheckStatus(const StatusReport& status)
{
    Check(status.name.size() <= static_cast<std::size_t>(kReportNameLength) && IsPrintable(status.name));
    ReceiverEntry entry;
    entry.key = "path";
    entry.friendlyName = "name";
    entry.current = 1;
    const ReceiverEntry before = entry;
    ApplyStatusReport(status, entry);
    Check(entry.key == before.key && entry.current == before.current && entry.valid == before.valid);
    Check(entry.info.path == before.info.path);
    const bool nameChanged = entry.friendlyName != before.friendlyName;
    const bool aliveChanged = entry.alive != before.alive;
    Check(!nameChanged || status.meaning == StatusReport::Meaning::ReceiverName
          || status.meaning == StatusReport::Meaning::PresetName);
    Check(!aliveChanged || status.meaning == StatusReport::Meaning::Alive);
}

void CheckMonitor(const MonitorReport& monitor, const ReportBytes& report)
{
    Check(report.size() >= 4);
    Check(monitor.count >= 0 && monitor.count <= report[1]);
    Check(static_cast<std::size_t>(monitor.count) <= report.size() - 2);
    Check(static_cast<std::size_t>(monitor.count) <= monitor.values.size());
    for (int k = 0; k < monitor.count; ++k)
        Check(monitor.values[static_cast<std::size_t>(k)] == report[static_cast<std::size_t>(k) + 2]);
    for (std::size_t panels : {0, 3, 6, 10})
        Check(static_cast<std::size_t>(monitor.CountFor(panels)) <= panels);
}

// A module report names one module of a known kind within the receiver's counts.
void CheckModule(const ModuleReport& module)
{
    Check(module.meaning != ModuleReport::Meaning::Process || (module.kind == 1 && module.index < 6));
    Check(module.meaning != ModuleReport::Meaning::Midi || (module.kind == 2 && module.index < 10));
}

void ReadAndCheck(int topMessage, const ReportBytes& report)
{
    const IncomingReport incoming = ReadIncomingReport(topMessage, report);
    if (const auto* status = std::get_if<StatusReport>(&incoming))
        CheckStatus(*status);
    else if (const auto* monitor = std::get_if<MonitorReport>(&incoming))
        CheckMonitor(*monitor, report);
    else if (const auto* module = std::get_if<ModuleReport>(&incoming))
        CheckModule(*module);
    else if (const auto* unknown = std::get_if<UnknownClassReport>(&incoming))
        Check(unknown->topMessage == topMessage && (topMessage < 0 || topMessage > 2));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const ReportBytes report(data, data + size);
    if (!report.empty())
        ReadAndCheck(static_cast<int>(ClassOfReport(report[0])), report);
    for (int topMessage : {0, 1, 2, 3, -1})
        ReadAndCheck(topMessage, report);
    return 0;
}
