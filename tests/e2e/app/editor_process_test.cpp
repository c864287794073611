// The editor executable run as a user runs it: its own working directory and
// home folder, real message boxes answered by key presses through xdotool, and
// screenshots of what it showed left in the test artefacts folder.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <wx/image.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const fs::path kEditor = GY_EDITOR;
const fs::path kSimulatedEditor = GY_SIM_EDITOR;
const fs::path kResources = GY_RESOURCES_DIR;

std::string Output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        pclose(pipe);
    }
    return text;
}

// Runs a helper program (xdotool, import); a failure shows in the test's result.
void RunCommand(const std::string& command)
{
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit = 10s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return condition();
}

// One run of the editor, started in `folder` with `folder` as its home, its
// standard output and standard error kept in files. The editor's own line
// buffering lets its output be read while it runs. Ended by the destructor if
// still running.
class EditorProcess {
public:
    // `environment` holds NAME=VALUE settings added to the editor's own.
    EditorProcess(const fs::path& executable, const fs::path& folder,
                  const std::vector<std::string>& environment = {})
        : m_stdout(folder / ("stdout-" + std::to_string(++s_runs) + ".txt")),
          m_stderr(folder / ("stderr-" + std::to_string(s_runs) + ".txt"))
    {
        m_pid = fork();
        if (m_pid == 0) {
            if (chdir(folder.c_str()) != 0 || !freopen(m_stdout.c_str(), "w", stdout) ||
                !freopen(m_stderr.c_str(), "w", stderr))
                _exit(127);
            setenv("HOME", folder.c_str(), 1);
            // The lock then lies in the test's own home, apart from other runs.
            for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
                unsetenv(variable);
            for (const std::string& setting : environment)
                putenv(strdup(setting.c_str()));
            execl(executable.c_str(), executable.filename().c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    ~EditorProcess()
    {
        if (Running()) {
            kill(m_pid, SIGTERM);
            Wait(5s);
        }
    }

    bool Running()
    {
        if (m_exited)
            return false;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) != m_pid)
            return true;
        m_exited = true;
        m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }

    bool Wait(std::chrono::milliseconds limit) { return WaitFor([this] { return !Running(); }, limit); }
    int ExitCode() const { return m_exitCode; }
    std::string StandardOutput() const { return ReadFile(m_stdout); }
    std::string StandardError() const { return ReadFile(m_stderr); }

    // The X window id of this process's window whose title starts with
    // `title`, or the empty text.
    std::string Window(const std::string& title) const
    {
        const std::string ids =
            Output("xdotool search --all --pid " + std::to_string(m_pid) + " --name '^" + title + "' 2>/dev/null");
        return ids.substr(0, ids.find('\n'));
    }

    bool WaitForWindow(const std::string& title)
    {
        return WaitFor([&] { return !Window(title).empty(); });
    }

    // Presses Return in the window: the default button of a message box.
    void PressReturnIn(const std::string& window) const
    {
        RunCommand("xdotool windowfocus --sync " + window + " key Return");
    }

    void PressKeysIn(const std::string& window, const std::string& keys) const
    {
        RunCommand("xdotool windowfocus --sync " + window + " key " + keys);
    }

private:
    static inline int s_runs = 0;
    fs::path m_stdout;
    fs::path m_stderr;
    pid_t m_pid = -1;
    bool m_exited = false;
    int m_exitCode = -1;
};

void SaveScreenshot(const std::string& name)
{
    const char* artefacts = std::getenv("GY_TEST_ARTIFACTS");
    if (!artefacts)
        return;
    fs::create_directories(artefacts);
    RunCommand("import -window root -trim +repage '" + std::string(artefacts) + "/" + name +
               "' 2>/dev/null");
}

// Saves a picture of one window; kept with the test artefacts as well.
void SaveWindowShot(const std::string& window, const fs::path& file)
{
    RunCommand("import -window " + window + " '" + file.string() + "' 2>/dev/null");
    if (const char* artefacts = std::getenv("GY_TEST_ARTIFACTS")) {
        fs::create_directories(artefacts);
        fs::copy_file(file, fs::path(artefacts) / file.filename(), fs::copy_options::overwrite_existing);
    }
}

// The number of pixels that differ between two pictures inside `area`
// (ImageMagick geometry, "WxH+X+Y"), or -1 when they could not be compared.
long DifferingPixels(const fs::path& first, const fs::path& second, const std::string& area)
{
    const std::string count = Output("compare -metric AE '" + first.string() + "[" + area + "]' '" +
                                     second.string() + "[" + area + "]' null: 2>&1");
    try {
        return std::stol(count);
    } catch (const std::exception&) {
        return -1;
    }
}

// An X server of its own with one screen of `geometry` ("WxHxDepth"), made the
// display of this test process and of what it starts for its lifetime.
class VirtualScreen {
public:
    explicit VirtualScreen(const std::string& geometry)
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(pipeEnds[0]);
            const std::string fd = std::to_string(pipeEnds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0",
                   geometry.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        // The server writes its display number once it accepts clients.
        std::string number;
        char c = 0;
        while (read(pipeEnds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipeEnds[0]);
        if (number.empty())
            return;
        if (const char* display = std::getenv("DISPLAY"))
            m_previousDisplay = display;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        m_ready = true;
    }

    ~VirtualScreen()
    {
        if (m_ready) {
            if (m_previousDisplay.empty())
                unsetenv("DISPLAY");
            else
                setenv("DISPLAY", m_previousDisplay.c_str(), 1);
        }
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

    bool Ready() const { return m_ready; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
    std::string m_previousDisplay;
};

wxImage LoadPicture(const fs::path& file)
{
    wxImage picture;
    picture.LoadFile(file.string(), wxBITMAP_TYPE_PNG);
    return picture;
}

struct Rgb {
    int red;
    int green;
    int blue;
};

bool Near(const wxImage& picture, int x, int y, Rgb colour, int tolerance)
{
    return std::abs(picture.GetRed(x, y) - colour.red) <= tolerance &&
           std::abs(picture.GetGreen(x, y) - colour.green) <= tolerance &&
           std::abs(picture.GetBlue(x, y) - colour.blue) <= tolerance;
}

// True when some pixel of `area` is `colour` within `tolerance` per channel.
bool AreaHolds(const wxImage& picture, const wxRect& area, Rgb colour, int tolerance)
{
    for (int y = area.y; y < area.GetBottom() + 1; ++y)
        for (int x = area.x; x < area.GetRight() + 1; ++x)
            if (Near(picture, x, y, colour, tolerance))
                return true;
    return false;
}

// The runs of `colour` met going down the picture's column `x`.
int RunsDownColumn(const wxImage& picture, int x, Rgb colour)
{
    int runs = 0;
    bool inRun = false;
    for (int y = 0; y < picture.GetHeight(); ++y) {
        const bool here = Near(picture, x, y, colour, 0);
        runs += here && !inRun ? 1 : 0;
        inRun = here;
    }
    return runs;
}

bool AreaIsAll(const wxImage& picture, const wxRect& area, Rgb colour)
{
    for (int y = area.y; y < area.GetBottom() + 1; ++y)
        for (int x = area.x; x < area.GetRight() + 1; ++x)
            if (!Near(picture, x, y, colour, 0))
                return false;
    return true;
}

// The editor's own colours: "kd_color_text", "kd_color_panel_border" and
// "system_background" of its theme.
constexpr Rgb kPanelText{46, 52, 54};
constexpr Rgb kPanelBorder{176, 199, 226};
constexpr Rgb kAreaBackground{255, 255, 255};

// A column of the main window that passes through every MIDI panel's header
// and body, and through nothing else drawn in the panel border's colour.
constexpr int kMidiColumnX = 640;

// A window's place and size as the X server has it.
struct Geometry {
    int x = -1;
    int y = -1;
    int width = -1;
    int height = -1;
    bool operator==(const Geometry& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

std::ostream& operator<<(std::ostream& out, const Geometry& g)
{
    return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

Geometry GeometryOf(const std::string& window)
{
    Geometry g;
    std::istringstream lines(Output("xdotool getwindowgeometry --shell " + window));
    std::string line;
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const int value = std::atoi(line.c_str() + equals + 1);
        if (key == "X")
            g.x = value;
        else if (key == "Y")
            g.y = value;
        else if (key == "WIDTH")
            g.width = value;
        else if (key == "HEIGHT")
            g.height = value;
    }
    return g;
}

class EditorProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/gy_editor_e2e_XXXXXX";
        m_folder = mkdtemp(pattern);
        m_work = m_folder / "work";
        for (const char* sub : {"kdlibrary/presets", "kdlibrary/gyupdates"})
            fs::create_directories(m_work / sub);
        // A settings file keeps the editor's settings and library in the folder.
        std::ofstream(m_work / "gyusb.ini").close();
        // A preset to offer a receiver once it is connected.
        fs::copy_file(GY_SAMPLE_PRESET, m_work / "kdlibrary/presets/three axis basic.gys");
    }

    void TearDown() override { fs::remove_all(m_folder); }

    // An installed-looking copy of the editor: <prefix>/bin/gyusb-editor and
    // every theme picture but `missing` in <prefix>/share/gyusb-editor.
    fs::path InstallWithout(const std::string& missing)
    {
        const fs::path prefix = m_folder / "prefix";
        fs::create_directories(prefix / "bin");
        fs::create_directories(prefix / "share/gyusb-editor");
        fs::copy_file(kEditor, prefix / "bin/gyusb-editor");
        for (const auto& entry : fs::directory_iterator(kResources))
            if (entry.path().filename() != missing)
                fs::copy_file(entry.path(), prefix / "share/gyusb-editor" / entry.path().filename());
        return prefix / "bin/gyusb-editor";
    }

    fs::path m_folder;
    fs::path m_work;
};

TEST_F(EditorProcessTest, ASecondCopyForTheSameUserIsRefusedWithAnExplanation)
{
    EditorProcess first(kEditor, m_work);
    ASSERT_TRUE(first.WaitForWindow("Kordane Gyrot USB"));

    EditorProcess second(kEditor, m_work);
    const std::string line = "Another instance of Gyrot USB Editor is already running.";
    ASSERT_TRUE(WaitFor([&] { return second.StandardError().find(line) != std::string::npos; }))
        << second.StandardError();
    SaveScreenshot("second-instance.png");
    EXPECT_TRUE(second.Window("Kordane Gyrot USB").empty());

    // The same line in the log box; closing it ends the second copy.
    std::string box;
    ASSERT_TRUE(WaitFor([&] { return !(box = second.Window("gyusb-editor Information")).empty(); }));
    second.PressReturnIn(box);
    ASSERT_TRUE(second.Wait(10s));
    EXPECT_NE(second.ExitCode(), 0);
    EXPECT_TRUE(first.Running());
}

TEST_F(EditorProcessTest, AMissingIconEndsTheProgramAfterTheErrorBox)
{
    const fs::path editor = InstallWithout("kd_icon.png");
    EditorProcess run(editor, m_work);

    ASSERT_TRUE(run.WaitForWindow("Error"));
    SaveScreenshot("missing-icon.png");
    EXPECT_TRUE(run.Window("Kordane Gyrot USB").empty());
    run.PressReturnIn(run.Window("Error"));

    ASSERT_TRUE(run.Wait(10s));
    EXPECT_EQ(run.ExitCode(), 0);
}

TEST_F(EditorProcessTest, AMissingToolPictureStillOpensTheMainWindow)
{
    const fs::path editor = InstallWithout("button_mute.png");
    EditorProcess run(editor, m_work);

    ASSERT_TRUE(run.WaitForWindow("Kordane Gyrot USB -  : ----"));
    std::this_thread::sleep_for(500ms);
    SaveScreenshot("missing-mute-picture.png");
    EXPECT_TRUE(run.Window("Error").empty());
    EXPECT_TRUE(run.Running());
}

// The editor linked with the simulated receivers, set up through GYUSB_SIM: it
// probes both at start-up, lists the one that answers, connects it, asks
// whether to send it the remembered preset and ends cleanly from File > Exit.
TEST_F(EditorProcessTest, TheSimulatedEditorProbesItsReceiversAndEndsOnExit)
{
    setenv("GYUSB_SIM", "name=Stage Left;name=Spare,faults=silent", 1);
    EditorProcess run(kSimulatedEditor, m_work);
    unsetenv("GYUSB_SIM");

    ASSERT_TRUE(run.WaitForWindow("Kordane Gyrot USB"));
    const auto printed = [&](const std::string& line) {
        return run.StandardOutput().find(line) != std::string::npos;
    };
    ASSERT_TRUE(WaitFor([&] { return printed("*** got list refreshed event!"); }, 20s))
        << run.StandardOutput();
    EXPECT_TRUE(run.Running()) << "the lines were read from the file while the editor runs";
    EXPECT_TRUE(printed("Enumerated 2 devices"));
    EXPECT_TRUE(printed(" response FRIENDLY NAME: Stage Left"));
    EXPECT_TRUE(printed("### HAD TO FORCE termination, too much wait"));
    EXPECT_TRUE(printed("** got usb device changed to 0"));
    ASSERT_TRUE(run.WaitForWindow("Download preset?")) << "the tick after the connect asks";
    run.PressKeysIn(run.Window("Download preset?"), "Escape");
    ASSERT_TRUE(WaitFor([&] { return run.Window("Download preset?").empty(); }));
    SaveScreenshot("simulated-editor.png");

    run.PressKeysIn(run.Window("Kordane Gyrot USB"), "alt+x");
    ASSERT_TRUE(run.Wait(10s));
    EXPECT_EQ(run.ExitCode(), 0);
}

// The editor as a musician meets it: it connects to the receiver by itself,
// the axis gauges follow the hand, and a turn of a knob reaches the receiver.
// The simulated receiver writes every report it gets to a file.
TEST_F(EditorProcessTest, TheSimulatedEditorShowsLiveValuesAndSendsAKnobTurn)
{
    const fs::path sent = m_folder / "sent.txt";
    setenv("GYUSB_SIM", ("name=Stage,log=" + sent.string()).c_str(), 1);
    EditorProcess run(kSimulatedEditor, m_work);
    unsetenv("GYUSB_SIM");
    const auto received = [&](const std::string& start) {
        return ReadFile(sent).find("\n" + start) != std::string::npos;
    };

    ASSERT_TRUE(run.WaitForWindow("Kordane Gyrot USB"));
    ASSERT_TRUE(run.WaitForWindow("Download preset?")) << run.StandardOutput();
    run.PressKeysIn(run.Window("Download preset?"), "Escape");
    ASSERT_TRUE(WaitFor([&] { return run.Window("Download preset?").empty(); }));
    EXPECT_TRUE(received("00 B1 01")) << "a new connection switches the axis stream on";

    const std::string window = run.Window("Kordane Gyrot USB");
    SaveWindowShot(window, m_folder / "live-values-1.png");
    std::this_thread::sleep_for(1s);
    SaveWindowShot(window, m_folder / "live-values-2.png");
    // The three axis gauges, at the top of the left column.
    const std::string axisGauges = "110x120+60+92";
    EXPECT_GT(DifferingPixels(m_folder / "live-values-1.png", m_folder / "live-values-2.png", axisGauges), 100);

    EXPECT_FALSE(received("00 C2 01 00")) << "Process module 0 not sent before the edit";
    // One wheel notch up over the Smooth knob of Process panel 0 goes to the
    // editor area (already at its top) and leaves the knob as it is; once a
    // click gave the knob the focus, the wheel turns it.
    RunCommand("xdotool mousemove --sync --window " + window + " 347 162 click 4");
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(received("00 C2 01 00")) << "the wheel alone sends nothing";
    RunCommand("xdotool click 1 click 4");
    EXPECT_TRUE(WaitFor([&] { return received("00 C2 01 00"); })) << run.StandardOutput();

    run.PressKeysIn(window, "alt+x");
    ASSERT_TRUE(run.WaitForWindow("Please confirm")) << "the edit is not saved yet";
    run.PressKeysIn(run.Window("Please confirm"), "alt+n");
    ASSERT_TRUE(run.Wait(10s));
    EXPECT_EQ(run.ExitCode(), 0);
}

// Resizes made from outside the program go the way of the resize rule: the
// width comes back, the height stays. GTK drops a size request equal to its
// previous one, which is what restoring the width after a change of the width
// alone asks for. The height and place the user left the window at come back
// in the next run, inside the screen.
TEST_F(EditorProcessTest, TheWindowKeepsItsWidthAndComesBackWhereTheUserLeftIt)
{
    std::optional<EditorProcess> run(std::in_place, kEditor, m_work);
    ASSERT_TRUE(run->WaitForWindow("Kordane Gyrot USB"));
    std::string window = run->Window("Kordane Gyrot USB");
    ASSERT_TRUE(WaitFor([&] { return GeometryOf(window).height > 0; }));
    const Geometry start = GeometryOf(window);
    const struct {
        int width;
        int height;
    } requests[] = {{1000, start.height},      {600, start.height},
                    {start.width + 50, start.height - 100}, {700, start.height - 100},
                    {1000, start.height - 60}};
    for (const auto& request : requests) {
        RunCommand("xdotool windowsize " + window + " " + std::to_string(request.width) + " " +
                   std::to_string(request.height));
        Geometry expected = start;
        expected.height = request.height;
        EXPECT_TRUE(WaitFor([&] { return GeometryOf(window) == expected; }, 5s))
            << request.width << "x" << request.height << " gave " << GeometryOf(window);
    }
    RunCommand("xdotool windowmove " + window + " 300 120");
    ASSERT_TRUE(WaitFor([&] { return GeometryOf(window).x == 300; }));
    const Geometry left = GeometryOf(window);
    run->PressKeysIn(window, "alt+x");
    ASSERT_TRUE(run->Wait(10s));

    run.emplace(kEditor, m_work);
    ASSERT_TRUE(run->WaitForWindow("Kordane Gyrot USB"));
    window = run->Window("Kordane Gyrot USB");
    EXPECT_TRUE(WaitFor([&] { return GeometryOf(window) == left; }, 10s)) << GeometryOf(window);
    RunCommand("xdotool windowmove " + window + " 3000 2500");
    ASSERT_TRUE(WaitFor([&] { return GeometryOf(window).x == 3000; }));
    run->PressKeysIn(window, "alt+x");
    ASSERT_TRUE(run->Wait(10s));

    run.emplace(kEditor, m_work);
    ASSERT_TRUE(run->WaitForWindow("Kordane Gyrot USB"));
    window = run->Window("Kordane Gyrot USB");
    EXPECT_TRUE(WaitFor([&] {
        const Geometry back = GeometryOf(window);
        return back.x + back.width <= 1600 && back.y + back.height <= 1200 && back.height == left.height;
    }, 10s)) << GeometryOf(window) << " on the 1600x1200 screen";
}

// On a dark desktop theme the menus and toolbar turn dark, but the panels keep
// the editor's own look: their labels, module names and drawn choices in the
// theme's text colour, the editor area around them in its background colour.
// The places are those of the first start's layout, the same in both themes.
TEST_F(EditorProcessTest, PanelTextsAndTheEditorAreaKeepTheEditorsColoursInADarkDesktopTheme)
{
    const struct {
        const char* text;
        wxRect area;
    } panelTexts[] = {
        {"Process 1", wxRect(215, 96, 50, 14)},   {"Input", wxRect(245, 114, 34, 14)},
        {"Smooth", wxRect(325, 114, 45, 14)},     {"MIDI 1", wxRect(488, 96, 40, 14)},
        {"MIDI Channel", wxRect(490, 162, 70, 14)}, {"Proc: 1", wxRect(488, 141, 38, 11)},
        {"Continuous", wxRect(488, 237, 58, 11)},
    };
    const wxRect belowAxisColumn(20, 300, 150, 200);
    for (const std::string theme : {"Adwaita", "Adwaita:dark"}) {
        SCOPED_TRACE(theme);
        EditorProcess run(kEditor, m_work, {"GTK_THEME=" + theme});
        ASSERT_TRUE(run.WaitForWindow("Kordane Gyrot USB"));
        const std::string window = run.Window("Kordane Gyrot USB");
        std::this_thread::sleep_for(1s);
        const fs::path file = m_folder / ("theme-" + theme.substr(theme.find(':') + 1) + ".png");
        SaveWindowShot(window, file);
        const wxImage shot = LoadPicture(file);
        ASSERT_TRUE(shot.IsOk());
        for (const auto& label : panelTexts)
            EXPECT_TRUE(AreaHolds(shot, label.area, kPanelText, 24)) << label.text;
        EXPECT_TRUE(AreaIsAll(shot, belowAxisColumn, kAreaBackground));
    }
}

// On a screen 1080 pixels high the window starts tall enough for the whole
// MIDI column with its two expanded panels: each of the ten panels shows its
// top and its bottom border along a line through the column.
TEST_F(EditorProcessTest, TheFirstStartOnAScreen1080PixelsHighShowsAllTenMidiPanels)
{
    const VirtualScreen screen("1920x1080x24");
    ASSERT_TRUE(screen.Ready());
    EditorProcess run(kEditor, m_work);
    ASSERT_TRUE(run.WaitForWindow("Kordane Gyrot USB"));
    const std::string window = run.Window("Kordane Gyrot USB");
    const fs::path file = m_folder / "first-start-1080.png";
    int borderRuns = 0;
    WaitFor([&] {
        SaveWindowShot(window, file);
        const wxImage shot = LoadPicture(file);
        borderRuns = shot.IsOk() ? RunsDownColumn(shot, kMidiColumnX, kPanelBorder) : 0;
        return borderRuns == 20;
    });
    EXPECT_EQ(borderRuns, 20);
    const Geometry placed = GeometryOf(window);
    EXPECT_LE(placed.y + placed.height, 1080) << placed;
}

} // namespace
