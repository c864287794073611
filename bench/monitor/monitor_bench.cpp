// The editor's main window, built as the program builds it and linked with the
// simulated receivers like gyusb-editor-sim, connected to one receiver that
// streams the axis, Process and MIDI monitor reports at 50, 200 and 1,000
// reports a second each. Every module panel is expanded, monitoring is on and
// the window is made tall enough to show all 19 panels, so every report
// reaches a gauge on screen; each row says how many gauges were painted. The
// first row is the connected editor with monitoring off. Per row it prints the
// reports expected and delivered, the reports lost (by the receiver's side
// when a handle's 64-report buffer was full, and by the link's class queues),
// the period of the link window's 10 ms tick (median, 99th percentile,
// longest), how many ticks came at the resting pace of a quiet link, the CPU
// time of the whole process as a share of one core, how often a painted gauge
// was repainted a second, and the machine's load average, without which the
// figures cannot be judged.
//
// Run under a display tall enough for the window, e.g.
//   xvfb-run -a -s "-screen 0 1600x2400x24" build/bin/monitor_bench [seconds per rate]
#include "event_loop_measures.h"
#include "gysim.h"
#include "kdgymodule_panel.h"
#include "kdgyusb_frame.h"
#include "scripted_dialogs.h"
#include "wxkdUSBConnection.h"
#include "wxkd_gauge.h"

#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

using bench::Clock;
using bench::RunEventLoopFor;

constexpr const char* kPath = "bench-receiver";
constexpr double kRates[] = {50, 200, 1000};
constexpr int kKinds = 3;
constexpr int kSettleMs = 1000;
constexpr int kConnectLimitMs = 10000;

// Notes every tick of the main link window's USB timer, counts the monitor
// reports it hands to the main window and notes which gauges were painted.
class LinkRecorder : public wxEventFilter {
public:
    explicit LinkRecorder(wxkdUSBConnection* link) : m_link(link) { wxEvtHandler::AddFilter(this); }
    ~LinkRecorder() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_TIMER && event.GetId() == wxkdUSBConnection::ID_USB_TIMER
            && static_cast<wxTimerEvent&>(event).GetTimer().GetOwner() == m_link) {
            ticks.push_back(Clock::now());
            if (m_link->GetTickInterval() > wxkdUSBConnection::kUsbTickMs)
                ++restingTicks;
        }
        else if (event.GetEventType() == wxEVT_USB_REPORT
                 && static_cast<wxkdUSBEvent&>(event).GetTopMessage() == static_cast<int>(TopMessage::Monitor))
            ++delivered;
        else if (event.GetEventType() == wxEVT_PAINT && dynamic_cast<wxkdGauge*>(event.GetEventObject())) {
            paintedGauges.insert(event.GetEventObject());
            ++gaugePaints;
        }
        return Event_Skip;
    }

    std::vector<Clock::time_point> ticks;
    long delivered = 0;
    long restingTicks = 0; // ticks that came after a resting period
    std::set<wxObject*> paintedGauges;
    long gaugePaints = 0;

private:
    wxkdUSBConnection* m_link;
};

// The gauges that show live values: the read-only ones.
int CountMonitorGauges(wxWindow* window)
{
    const auto* gauge = dynamic_cast<wxkdGauge*>(window);
    int count = gauge && gauge->IsReadOnly() ? 1 : 0;
    for (wxWindow* child : window->GetChildren())
        count += CountMonitorGauges(child);
    return count;
}

// The window's height goes to the editor area; it is raised until the area
// holds all its columns, so no panel is scrolled out of sight.
void ShowAllPanels(wxFrame& frame)
{
    wxWindow* editor = frame.FindWindow(ID_EDITOR_AREA);
    if (!editor || !editor->GetSizer())
        return;
    const int missing = editor->GetSizer()->GetMinSize().y - editor->GetClientSize().y;
    if (missing > 0)
        frame.SetSize(frame.GetSize().x, frame.GetSize().y + missing);
    RunEventLoopFor(500);
}

void PrintLoadAverage()
{
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        std::printf("  %.1f %.1f %.1f", load[0], load[1], load[2]);
}

void ExpandModulePanels(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* panel = dynamic_cast<KDGYModulePanel*>(child))
            panel->vSetExpanded(true, true);
        else
            ExpandModulePanels(child);
    }
}

wxkdUSBConnection* MainLink(wxWindow* frame)
{
    for (wxWindow* child : frame->GetChildren())
        if (child->GetId() == ID_USB_CONNECTION)
            return wxDynamicCast(child, wxkdUSBConnection);
    return nullptr;
}

bool WaitForConnection(wxkdUSBConnection& link)
{
    for (int waited = 0; waited < kConnectLimitMs && !link.Link().IsConnected(); waited += 100)
        RunEventLoopFor(100);
    return link.Link().IsConnected();
}

void MeasureRow(const char* label, double rate, int seconds, wxkdUSBConnection& link, LinkRecorder& recorder)
{
    RunEventLoopFor(kSettleMs);

    recorder.delivered = 0;
    recorder.restingTicks = 0;
    recorder.paintedGauges.clear();
    recorder.gaugePaints = 0;
    const bench::LinkRun run = bench::MeasureLinkRun(seconds * 1000, link.Link(), kPath, recorder.ticks);
    const size_t gauges = recorder.paintedGauges.size();
    const double repaintRate = gauges > 0 ? recorder.gaugePaints / (gauges * run.wallSeconds) : 0.0;
    std::printf("%8s %10.0f %10ld %10ld %10ld %9.2f %9.2f %9.1f %8ld %8.1f %8zu %8.1f", label,
                kKinds * rate * run.wallSeconds, recorder.delivered, run.simLost, run.linkLost, run.tickMedian,
                run.tickP99, run.tickLongest, recorder.restingTicks, run.CpuShare(), gauges, repaintRate);
    PrintLoadAverage();
    std::printf("\n");
    std::fflush(stdout);
}

// A working directory holding a settings file keeps the editor's settings and
// library in it, away from the user's own.
wxString MakeWorkingFolder()
{
    char pattern[] = "/tmp/gy_monitor_bench_XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder || !wxSetWorkingDirectory(folder))
        return wxEmptyString;
    wxFFile(wxString(folder) + "/gyusb.ini", "w").Close();
    return folder;
}

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv))
        return 2;
    wxTheApp->SetAppName("gyusb-editor");
    wxInitAllImageHandlers();
    const wxString folder = MakeWorkingFolder();
    if (folder.empty())
        return 2;
    // Questions get the answer that changes nothing: the preset is not replaced.
    InstallDialogs(std::make_unique<ScriptedDialogs>());

    gysim::Reset();
    gysim::ReceiverConfig config;
    config.path = kPath;
    config.name = "Bench";
    gysim::AddReceiver(config);

    auto* frame = new KDGYUSB_frame(nullptr, wxID_ANY, "Kordane Gyrot USB");
    frame->Show();
    ExpandModulePanels(frame);
    ShowAllPanels(*frame);
    wxkdUSBConnection* link = MainLink(frame);
    if (!link || !WaitForConnection(*link)) {
        std::fprintf(stderr, "the editor did not connect to the simulated receiver\n");
        return 1;
    }
    // The receiver runs the editor's preset, so every module has a live output.
    wxCommandEvent sendAll(wxEVT_MENU, ID_SEND_ALL);
    frame->ProcessWindowEvent(sendAll);
    LinkRecorder recorder(link);

    std::printf("whole editor window %d x %d, all panels expanded and on screen, %d s per rate\n",
                frame->GetSize().x, frame->GetSize().y, seconds);
    std::printf("%8s %10s %10s %10s %10s %9s %9s %9s %8s %8s %8s %8s  %s\n", "rate/s", "expected", "delivered",
                "lost(hid)", "lost(link)", "tick p50", "tick p99", "tick max", "resting", "cpu %", "gauges",
                "repaints", "load average");
    std::printf("%8s %10s %10s %10s %10s %9s %9s %9s %8s %8s %8s %8s  %s\n", "per kind", "3 kinds", "", "", "", "ms",
                "ms", "ms", "ticks", "one core", "painted", "a second", "1, 5, 15 min");
    std::printf("%8s %10s %10s %10s %10s %9s %9s %9s %8s %8s %5s%3d %8s\n", "", "", "", "", "", "", "", "", "", "",
                "of", CountMonitorGauges(frame), "a gauge");
    // What the connected editor costs with nothing streaming: the link's 10 ms
    // tick, the 200 ms tick and the event loop's idle passes.
    wxCommandEvent monitor(wxEVT_MENU, ID_MONITOR);
    frame->ProcessWindowEvent(monitor);
    MeasureRow("off", 0, seconds, *link, recorder);
    frame->ProcessWindowEvent(monitor);
    for (double rate : kRates) {
        gysim::SetMonitorRate(kPath, rate);
        MeasureRow(std::to_string(static_cast<int>(rate)).c_str(), rate, seconds, *link, recorder);
    }
    std::printf("off: connected, monitoring off. 1000 per kind is beyond what one USB full-speed\n"
                "endpoint delivers (1,000 reports a second in all); it shows the editor's headroom.\n");

    frame->Destroy();
    wxTheApp->ProcessIdle();
    wxEntryCleanup();
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    return 0;
}
