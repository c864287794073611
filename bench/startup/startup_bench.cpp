// Start-up time and memory of the editor beside two yardsticks built beside this
// program: a bare wx frame with a menu bar and a toolbar, and the toolkit floor,
// the same frame holding as many plain windows as the editor's first screen
// shows and the same native controls (bare_frame ... first-screen). The three
// are started in turn, N times each, under the same X display. Each program
// runs in a working folder of its own with HOME set beside it, so the editor
// finds an empty library and no receiver. Unmeasured runs come first: they
// warm the file cache and let the editor create its library folders, so the
// measured runs show no first-start message.
//
// Time to a visible window: from the fork until the program's top-level window
// is mapped and every pixel of it has been drawn, as the X server's DAMAGE
// extension reports the drawing.
// Resident memory: VmRSS of the process once the window is visible and at
// least 2 s after the start.
//
// Run under a display, e.g.
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/bin/startup_bench [runs] [editor]
// The editor defaults to gyusb-editor beside this program.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <fcntl.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kGiveUpSeconds = 30;   // a program that shows nothing by then has failed
constexpr double kMemorySeconds = 2;    // resident memory is read no earlier than this

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What one start of a program measured.
struct StartRun {
    bool ok = false;
    double visibleSeconds = 0;
    double residentMiB = 0;
    int width = 0;
    int height = 0;
};

// Ignores the errors of requests about windows that are gone by the time the
// server reads them: other programs' windows come and go while we watch.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

class XWatcher {
public:
    XWatcher()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return;
        XSetErrorHandler(IgnoreXError);
        int errorBase = 0;
        if (!XDamageQueryExtension(m_display, &m_damageEventBase, &errorBase)) {
            XCloseDisplay(m_display);
            m_display = nullptr;
            return;
        }
        m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        XSync(m_display, False);
    }
    ~XWatcher()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool IsOk() const { return m_display != nullptr; }

    // Follows the top-level windows of `pid` from `start` until one of them is
    // mapped and every pixel of it has been drawn since. Returns the seconds
    // from `start` to then, and the window's size.
    std::optional<double> WaitUntilVisible(pid_t pid, Clock::time_point start, int& width, int& height)
    {
        std::optional<double> visible;
        while (!visible && SecondsSince(start) < kGiveUpSeconds) {
            if (!WaitForEvent(0.05))
                continue;
            while (!visible && XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == CreateNotify && !event.xcreatewindow.override_redirect)
                    Follow(event.xcreatewindow.window);
                else if (event.type == MapNotify && m_windows.count(event.xmap.window) && PidOf(event.xmap.window) == pid)
                    m_shown.emplace(m_display, event.xmap.window);
                else if (event.type == m_damageEventBase + XDamageNotify && m_shown
                         && m_shown->Draws(reinterpret_cast<XDamageNotifyEvent&>(event)))
                    visible = SecondsSince(start);
            }
        }
        if (visible) {
            width = m_shown->width;
            height = m_shown->height;
        }
        ForgetWindows();
        return visible;
    }

private:
    bool WaitForEvent(double seconds)
    {
        if (XPending(m_display))
            return true;
        const int fd = ConnectionNumber(m_display);
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval timeout{0, static_cast<suseconds_t>(seconds * 1e6)};
        return select(fd + 1, &readable, nullptr, nullptr, &timeout) > 0;
    }

    // The window a program has shown and the part of it drawn since.
    struct ShownWindow {
        ShownWindow(Display* display, Window shown) : window(shown), drawn(XCreateRegion())
        {
            XWindowAttributes attributes{};
            XGetWindowAttributes(display, shown, &attributes);
            width = attributes.width;
            height = attributes.height;
        }
        ~ShownWindow() { XDestroyRegion(drawn); }
        ShownWindow(const ShownWindow&) = delete;
        ShownWindow& operator=(const ShownWindow&) = delete;

        // Adds a drawing to the window; true once the whole window is drawn.
        bool Draws(const XDamageNotifyEvent& damage)
        {
            if (damage.drawable != window)
                return false;
            XRectangle area = damage.area;
            XUnionRectWithRegion(&area, drawn, drawn);
            return XRectInRegion(drawn, 0, 0, width, height) == RectangleIn;
        }

        Window window;
        Region drawn;
        int width = 0;
        int height = 0;
    };

    // Damage is tracked from the window's creation, so no drawing after the
    // map is missed; every drawing is reported with its own rectangle.
    void Follow(Window window)
    {
        m_windows[window] = XDamageCreate(m_display, window, XDamageReportRawRectangles);
    }

    void ForgetWindows()
    {
        for (const auto& [window, damage] : m_windows)
            XDamageDestroy(m_display, damage);
        m_windows.clear();
        m_shown.reset();
        XSync(m_display, True);
    }

    pid_t PidOf(Window window)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        pid_t pid = -1;
        if (XGetWindowProperty(m_display, window, m_pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &count, &after, &data) == Success && data && count == 1 && format == 32)
            pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return pid;
    }

    Display* m_display = nullptr;
    int m_damageEventBase = 0;
    Atom m_pidAtom = None;
    std::map<Window, Damage> m_windows;
    std::optional<ShownWindow> m_shown;
};

double ResidentMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// Starts `argv` in `folder` with HOME at `home`, its output thrown away.
pid_t Start(const std::vector<std::string>& argv, const fs::path& folder, const fs::path& home)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (chdir(folder.c_str()) != 0)
        _exit(127);
    setenv("HOME", home.c_str(), 1);
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        unsetenv(variable);
    // The accessibility bus is not there under Xvfb; both programs skip it.
    setenv("NO_AT_BRIDGE", "1", 1);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

void Stop(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int waited = 0; waited < 50; ++waited) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(100000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

StartRun MeasureStart(XWatcher& watcher, const std::vector<std::string>& argv, const fs::path& home)
{
    const fs::path folder = home / "work";
    fs::create_directories(folder);
    StartRun run;
    const Clock::time_point start = Clock::now();
    const pid_t pid = Start(argv, folder, home);
    const std::optional<double> visible = watcher.WaitUntilVisible(pid, start, run.width, run.height);
    if (visible) {
        const double memoryAt = std::max(kMemorySeconds, *visible);
        while (SecondsSince(start) < memoryAt)
            usleep(10000);
        run.residentMiB = ResidentMiB(pid);
        run.visibleSeconds = *visible;
        run.ok = run.residentMiB > 0;
    }
    Stop(pid);
    return run;
}

struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

Spread SpreadOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {values.front(), median, values.back()};
}

struct Series {
    std::vector<double> milliseconds;
    std::vector<double> mebibytes;
    int failures = 0;

    void Add(const StartRun& run)
    {
        if (!run.ok) {
            ++failures;
            return;
        }
        milliseconds.push_back(run.visibleSeconds * 1000);
        mebibytes.push_back(run.residentMiB);
    }
};

// One program started again and again.
struct Contender {
    const char* name;
    std::vector<std::string> argv;
    fs::path home;
    Series series;
};

void PrintFigure(const char* title, const std::vector<Contender>& contenders,
                 std::vector<double> Series::*values)
{
    std::printf("%-24s %8s %8s %8s   %s\n", title, "min", "median", "max", "ratio of medians to the bare frame");
    const double bare = SpreadOf(contenders.front().series.*values).median;
    for (const Contender& contender : contenders) {
        const Spread spread = SpreadOf(contender.series.*values);
        std::printf("  %-22s %8.1f %8.1f %8.1f", contender.name, spread.min, spread.median, spread.max);
        if (&contender != &contenders.front() && bare > 0)
            std::printf("   %6.2fx", spread.median / bare);
        std::printf("\n");
    }
}

void PrintLoad()
{
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        std::printf("load average %.2f %.2f %.2f on %ld cores\n", load[0], load[1], load[2],
                    sysconf(_SC_NPROCESSORS_ONLN));
}

fs::path BesideThisProgram(const char* name)
{
    return fs::read_symlink("/proc/self/exe").parent_path() / name;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 6;
    const fs::path editor = argc > 2 ? fs::absolute(argv[2]) : BesideThisProgram("gyusb-editor");
    const fs::path bare = BesideThisProgram("bare_frame");
    XWatcher watcher;
    if (!watcher.IsOk()) {
        std::fprintf(stderr, "no X display with the DAMAGE extension\n");
        return 2;
    }
    char pattern[] = "/tmp/gy_startup_bench_XXXXXX";
    if (!mkdtemp(pattern))
        return 2;
    const fs::path root = pattern;
    const fs::path editorHome = root / "editor";

    PrintLoad();
    // Unmeasured: the first run creates the library, the second tells the size
    // of the editor's window, which the yardsticks then take; each yardstick
    // also runs once before the measured runs.
    MeasureStart(watcher, {editor.string()}, editorHome);
    const StartRun sizing = MeasureStart(watcher, {editor.string()}, editorHome);
    if (!sizing.ok) {
        std::fprintf(stderr, "%s showed no window\n", editor.c_str());
        return 1;
    }
    const std::vector<std::string> bareArgs = {bare.string(), std::to_string(sizing.width),
                                               std::to_string(sizing.height)};
    std::vector<std::string> floorArgs = bareArgs;
    floorArgs.push_back("first-screen");
    std::vector<Contender> contenders = {{"bare frame", bareArgs, root / "bare", {}},
                                         {"toolkit floor", floorArgs, root / "floor", {}},
                                         {"editor", {editor.string()}, editorHome, {}}};
    for (Contender& contender : contenders)
        if (&contender != &contenders.back())
            MeasureStart(watcher, contender.argv, contender.home);

    for (int run = 0; run < runs; ++run)
        for (Contender& contender : contenders)
            contender.series.Add(MeasureStart(watcher, contender.argv, contender.home));

    std::printf("%d runs each, in turn; window %d x %d\n", runs, sizing.width, sizing.height);
    PrintFigure("visible window (ms)", contenders, &Series::milliseconds);
    PrintFigure("resident memory (MiB)", contenders, &Series::mebibytes);
    for (const Contender& contender : contenders)
        if (contender.series.failures)
            std::printf("runs of the %s without a window: %d\n", contender.name, contender.series.failures);
    PrintLoad();
    fs::remove_all(root);
    return 0;
}
