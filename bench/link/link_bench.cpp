// Streams monitor reports from a simulated receiver through a real link window
// at rising rates and prints, per rate, what the parent received, what was
// lost, how regular the 10 ms tick was and how much CPU the process used.
// "lost(link)" counts reports refused by a full class queue of the link;
// "lost(hid)" counts reports the receiver's side dropped because its 64-report
// input buffer was full when a tick came late. Periods are in milliseconds.
//
// Run under a display, e.g. xvfb-run -a build/bin/link_bench [seconds per rate]
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "event_loop_measures.h"
#include "gysim.h"
#include "wxkdUSBConnection.h"

namespace {

using bench::Clock;
using bench::RunEventLoopFor;

constexpr const char* kPath = "bench-receiver";
constexpr double kRates[] = {100, 250, 500, 750, 1000, 1250, 1500, 1750, 2000, 3000, 4000, 5000};
constexpr int kSettleMs = 300;

// Notes the time of every tick of the link window's USB timer.
class TickRecorder : public wxEventFilter
{
public:
    TickRecorder() { wxEvtHandler::AddFilter(this); }
    ~TickRecorder() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_TIMER && event.GetId() == wxkdUSBConnection::ID_USB_TIMER)
            ticks.push_back(Clock::now());
        return Event_Skip;
    }

    std::vector<Clock::time_point> ticks;
};

void MeasureRate(double rate, int seconds, wxkdUSBConnection& window, long& delivered, TickRecorder& recorder)
{
    gysim::SetMonitorRate(kPath, rate);
    RunEventLoopFor(kSettleMs);

    delivered = 0;
    const bench::LinkRun run = bench::MeasureLinkRun(seconds * 1000, window.Link(), kPath, recorder.ticks);
    std::printf("%8.0f %10.0f %10ld %11ld %11ld %10.2f %10.2f %10.1f %10.1f\n", rate, rate * run.wallSeconds,
                delivered, run.linkLost, run.simLost, run.tickMedian, run.tickP99, run.tickLongest, run.CpuShare());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv))
        return 2;
    wxTheApp->SetAppName("gyusb-editor");

    gysim::Reset();
    gysim::ReceiverConfig config;
    config.path = kPath;
    gysim::AddReceiver(config);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "link bench");
    auto* window = new wxkdUSBConnection(frame, 444);
    long delivered = 0;
    frame->Bind(wxEVT_USB_REPORT, [&delivered](wxkdUSBEvent& event) {
        if (event.GetTopMessage() == static_cast<int>(TopMessage::Monitor))
            ++delivered;
    });
    if (!window->Link().Connect(kPath) || !window->Link().SetMonitor(kMonitorAxis, true)) {
        std::fprintf(stderr, "cannot reach the simulated receiver\n");
        return 1;
    }
    TickRecorder recorder;
    window->Start();

    std::printf("monitor stream through one link window, %d s per rate\n", seconds);
    std::printf("%8s %10s %10s %11s %11s %10s %10s %10s %10s\n", "rate/s", "expected", "delivered", "lost(link)",
                "lost(hid)", "tick p50", "tick p99", "tick max", "cpu %");
    for (double rate : kRates)
        MeasureRate(rate, seconds, *window, delivered, recorder);

    window->Stop();
    delete frame;
    wxEntryCleanup();
    return 0;
}
