// Measuring helpers shared by the benchmarks that run a wx event loop with a
// link window on the simulated receiver: the process's CPU time, a loop run
// for a fixed time, and one measured run with its losses and tick periods.
#pragma once

#include "gysim.h"
#include "usb_link.h"

#include <wx/evtloop.h>
#include <wx/timer.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// User and system time of this process so far, in seconds.
inline double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline void RunEventLoopFor(int milliseconds)
{
    wxGUIEventLoop loop;
    wxTimer stop;
    stop.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
    stop.StartOnce(milliseconds);
    loop.Run();
}

// The value below which `fraction` of the values lie; 0 for none.
inline double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(values.size() - 1, static_cast<std::size_t>(fraction * values.size()));
    return values[index];
}

// The times between consecutive ticks, in milliseconds.
inline std::vector<double> PeriodsMs(const std::vector<Clock::time_point>& ticks)
{
    std::vector<double> periods;
    for (std::size_t k = 1; k < ticks.size(); ++k)
        periods.push_back(std::chrono::duration<double, std::milli>(ticks[k] - ticks[k - 1]).count());
    return periods;
}

// What one run of the event loop cost and lost, with the link's tick periods
// in milliseconds.
struct LinkRun {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    long linkLost = 0; // refused by a full class queue of the link
    long simLost = 0;  // dropped by the receiver's side: its input buffer was full
    double tickMedian = 0;
    double tickP99 = 0;
    double tickLongest = 0;

    double CpuShare() const { return wallSeconds > 0 ? 100.0 * cpuSeconds / wallSeconds : 0; }
};

// Runs the event loop for `milliseconds`; `ticks` is emptied first and filled
// by the caller's recorder while the loop runs.
inline LinkRun MeasureLinkRun(int milliseconds, const UsbLink& link, const std::string& path,
                              std::vector<Clock::time_point>& ticks)
{
    const int linkDroppedBefore = link.DroppedReports();
    const auto simDroppedBefore = gysim::State(path)->droppedInputReports;
    ticks.clear();
    const double cpuBefore = CpuSeconds();
    const auto start = Clock::now();

    RunEventLoopFor(milliseconds);

    LinkRun run;
    run.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.cpuSeconds = CpuSeconds() - cpuBefore;
    run.linkLost = link.DroppedReports() - linkDroppedBefore;
    run.simLost = static_cast<long>(gysim::State(path)->droppedInputReports - simDroppedBefore);
    const std::vector<double> periods = PeriodsMs(ticks);
    run.tickMedian = Percentile(periods, 0.5);
    run.tickP99 = Percentile(periods, 0.99);
    run.tickLongest = periods.empty() ? 0 : *std::max_element(periods.begin(), periods.end());
    return run;
}

} // namespace bench
