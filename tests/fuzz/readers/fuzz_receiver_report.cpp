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

template <class Module>
int CountChanged(const Preset& before, const Preset& after, std::size_t count,
                 const Module* (Preset::*get)(std::size_t) const)
{
    int changed = 0;
    for (std::size_t i = 0; i < count; ++i)
        changed += *(before.*get)(i) != *(after.*get)(i);
    return changed;
}

void CheckModule(const ModuleReport& module)
{
    Preset preset = MakeNewPreset();
    preset.SetModified(1);
    const Preset before = preset;
    const bool applied = ApplyModuleReport(module, preset);
    Check(preset.GetName() == before.GetName() && preset.IsModified() == before.IsModified());
    Check(preset.GetAxisCount() == before.GetAxisCount());
    Check(preset.GetProcessCount() == before.GetProcessCount());
    Check(preset.GetMidiCount() == before.GetMidiCount());
    for (std::size_t i = 0; i < preset.GetAxisCount(); ++i)
        Check(*preset.GetAxis(i) == *before.GetAxis(i));
    const int process = CountChanged(before, preset, preset.GetProcessCount(), &Preset::GetProcess);
    const int midi = CountChanged(before, preset, preset.GetMidiCount(), &Preset::GetMidi);
    Check(process + midi <= 1);
    Check(applied || process + midi == 0);
    Check(process == 0 || (module.meaning == ModuleReport::Meaning::Process && module.index < 6));
    Check(midi == 0 || (module.meaning == ModuleReport::Meaning::Midi && module.index < 10));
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
