// Measuring helpers shared by the benchmarks that run a wx event loop: the
// process's CPU time, a loop run for a fixed time, and tick periods with
// their percentiles.
#pragma once

#include <wx/evtloop.h>
#include <wx/timer.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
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

} // namespace bench
