// The editor area of the main window: its three columns of panels bound to
// the preset, the View commands and the relayout after a panel changed size.
#include "frame_parts.h"
#include "gysim.h"
#include "kdgymidi_panel.h"
#include "kdgyprocess_panel.h"
#include "kdgyusb_frame.h"
#include "scripted_dialogs.h"
#include "temporary_working_folder.h"
#include "widget_test_support.h"
#include "wxkd_choice.h"
#include "wxgypanel_axis.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/scrolwin.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

using KDGYUSBFrameTestAccess = FrameParts;

namespace {

using Access = KDGYUSBFrameTestAccess;

// Runs the event loop for a while so that GTK delivers size and paint events.
void Settle(long milliseconds = 300)
{
    // The loop always runs for the full time, even when no event is pending, because GTK may
    // deliver a size or paint event late. The short sleep keeps the wait from using a whole
    // processor core.
    const wxStopWatch watch;
    while (watch.Time() < milliseconds) {
        wxYield();
        wxMilliSleep(10);
    }
}

// Gives one flag per panel in column order, so a test compares a whole column with a single vector
// and a failure prints all of it. Serves the process and the MIDI panels alike.
template <class Panel>
std::vector<bool> ExpandedStates(const std::vector<Panel*>& panels)
{
    std::vector<bool> states;
    for (const Panel* panel : panels)
        states.push_back(panel->IsExpanded());
    return states;
}

// A panel's rectangle in the editor area's (scrolled) client coordinates.
wxRect RectInEditor(wxWindow* panel, wxWindow* editor)
{
    // Goes through screen coordinates because a panel's parent is its wrapper, so its own position
    // would be relative to that wrapper. Once the area is scrolled down, y turns negative for what
    // lies above the visible part.
    return wxRect(editor->ScreenToClient(panel->GetScreenPosition()), panel->GetSize());
}

// Handles the command before returning, unlike a queued event. Sizes and painting that follow from
// it may still be pending, so tests that measure them call Settle afterwards.
void SendMenuCommand(KDGYUSB_frame* frame, int id)
{
    wxCommandEvent command(wxEVT_MENU, id);
    frame->ProcessWindowEvent(command);
}

// Each test gets a new window, which stays hidden until ShowFrame. Tests about state or the window
// tree leave it hidden; those that measure sizes, positions or pixels have to show it first.
class EditorAreaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The simulation is shared by the whole process, so it is reset before the window is built
        // and the window cannot meet what an earlier test left there.
        gysim::Reset();
        gysim::UseManualClock();
        ASSERT_TRUE(m_workingFolder.Entered());
        m_frame = new KDGYUSB_frame(nullptr, wxID_ANY, "Kordane Gyrot USB", GY_RESOURCES_DIR);
        m_editor = m_frame->FindWindow(ID_EDITOR_AREA);
        ASSERT_NE(m_editor, nullptr);
    }

    void TearDown() override
    {
        // Destroy only schedules a top-level window for deletion. The idle call carries that out
        // now, while the scripted dialogs and the working folder still exist, since members go
        // only after TearDown.
        m_frame->Hide();
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    void ShowFrame()
    {
        m_frame->Show();
        Settle();
    }

    // Shows the window with every MIDI panel expanded, more than the editor
    // area holds; returns the area.
    wxScrolledWindow* ShowEveryMidiPanelExpanded()
    {
        // The preset is changed before the command is sent, because expanding looks at which
        // modules are enabled at that moment. The cast gives null if the area is not a scrolled
        // window, which is why callers assert the result.
        ShowFrame();
        EnableMidiModules({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        SendMenuCommand(m_frame, ID_EXPAND);
        Settle();
        return wxDynamicCast(m_editor, wxScrolledWindow);
    }

    // Takes zero-based indices and switches off every MIDI module not listed, so the earlier state
    // of the preset does not matter. It writes to the modules directly and sends no panel event.
    void EnableMidiModules(std::initializer_list<int> enabled)
    {
        Preset& preset = Access::PresetOf(*m_frame);
        for (size_t i = 0; i < preset.GetMidiCount(); ++i)
            preset.GetMidi(i)->SetEnabled(0);
        for (const int i : enabled)
            preset.GetMidi(i)->SetEnabled(1);
    }

    TemporaryWorkingFolder m_workingFolder{"gy_editor_area"};
    // Initialised from m_workingFolder, so it has to stay declared after it.
    const wxString m_folder = m_workingFolder.Path();
    ScopedScriptedDialogs m_dialogs;
    // Deleted through Destroy in TearDown, not by the fixture's destructor.
    KDGYUSB_frame* m_frame = nullptr;
    wxWindow* m_editor = nullptr;
};

TEST_F(EditorAreaTest, ColumnsHoldThePanelsOfTheNewPresetEachInItsWrapper)
{
    const auto& axes = Access::AxisPanelsOf(*m_frame);
    const auto& processes = Access::ProcessPanelsOf(*m_frame);
    const auto& midis = Access::MidiPanelsOf(*m_frame);
    ASSERT_EQ(axes.size(), 3u);
    ASSERT_EQ(processes.size(), 6u);
    ASSERT_EQ(midis.size(), 10u);

    // The three vectors hold different panel types; gathering them as plain windows lets one loop
    // check the wrapper rule for all 19 panels.
    std::vector<wxWindow*> all(axes.begin(), axes.end());
    all.insert(all.end(), processes.begin(), processes.end());
    all.insert(all.end(), midis.begin(), midis.end());
    for (wxWindow* panel : all) {
        wxWindow* wrapper = panel->GetParent();
        // Compares the exact class: a wrapper of a class derived from wxPanel would fail here.
        EXPECT_EQ(wrapper->GetClassInfo(), wxCLASSINFO(wxPanel));
        EXPECT_EQ(wrapper->GetParent(), m_editor);
        EXPECT_EQ(wrapper->GetChildren().size(), 1u);
    }
    EXPECT_EQ(axes[1]->GetId(), ID_AXIS_PANEL);
    EXPECT_EQ(axes[1]->FindWindow(wxGYpanel_axis::ID_NAME)->GetLabel(), "Axis Y");
    EXPECT_EQ(processes[5]->FindWindow(KDGYProcess_Panel::ID_NAME)->GetLabel(), "Process 6");
    EXPECT_EQ(midis[9]->FindWindow(KDGYMIDI_Panel::ID_NAME)->GetLabel(), "MIDI 10");

    // A new preset opens with process 1 expanded, and MIDI 1 and 3. Later tests build on this
    // start, for example when they expect a panel to keep the state it had.
    EXPECT_EQ(ExpandedStates(processes),
              std::vector<bool>({true, false, false, false, false, false}));
    EXPECT_EQ(ExpandedStates(midis), std::vector<bool>({true, false, true, false, false, false,
                                                        false, false, false, false}));
    // Building the panels and filling them from the preset must not count as an edit.
    EXPECT_FALSE(Access::PresetOf(*m_frame).IsModified());
}

TEST_F(EditorAreaTest, PanelsSitInTheirColumnsAtTheirNominalSizes)
{
    // The sizes below hold only after the layout has run, which needs the window on screen.
    ShowFrame();
    const auto& axes = Access::AxisPanelsOf(*m_frame);
    const auto& processes = Access::ProcessPanelsOf(*m_frame);
    const auto& midis = Access::MidiPanelsOf(*m_frame);

    for (const auto* panels : {&processes}) {
        for (const KDGYProcess_Panel* panel : *panels)
            EXPECT_EQ(panel->GetSize(), panel->IsExpanded() ? wxSize(265, 150) : wxSize(265, 40));
    }
    // A collapsed panel is 40 high and an expanded one 188. The 148 between them is how far the
    // panels below move when one is opened.
    for (const KDGYMIDI_Panel* panel : midis)
        EXPECT_EQ(panel->GetSize(), panel->IsExpanded() ? wxSize(340, 188) : wxSize(340, 40));
    EXPECT_EQ(axes[0]->GetSize(), wxSize(190, 40));

    // Walks down one column. The first panel must start within 8 pixels of the area's top, and
    // each next one within 8 pixels of the end of the one before. A 40 high panel at y 3 ends at
    // 42, so the next may start from 43 to 51. Returns the first panel's rectangle, which is
    // enough to compare columns sideways because they share their left edge.
    const auto column = [this](const auto& panels) {
        const int x = RectInEditor(panels[0], m_editor).x;
        int nextTop = 0;
        for (auto* panel : panels) {
            const wxRect rect = RectInEditor(panel, m_editor);
            EXPECT_EQ(rect.x, x) << "one column";
            EXPECT_GE(rect.y, nextTop) << "no overlap";
            EXPECT_LE(rect.y, nextTop + 8) << "no gap";
            // GetBottom is the last row inside the rectangle, so the first free row is one
            // further.
            nextTop = rect.GetBottom() + 1;
        }
        return RectInEditor(panels[0], m_editor);
    };
    const wxRect axis = column(axes);
    const wxRect process = column(processes);
    const wxRect midi = column(midis);
    EXPECT_LT(axis.GetRight(), process.x);
    EXPECT_LT(process.GetRight(), midi.x);
    EXPECT_LE(midi.GetRight(), m_editor->GetClientSize().x);
}

TEST_F(EditorAreaTest, AnEditInAPanelMarksThePresetAndTheTitle)
{
    KDGYMIDI_Panel* panel = Access::MidiPanelsOf(*m_frame)[4];
    wxWindow* enable = panel->FindWindow(KDGYMIDI_Panel::ID_ENABLE);
    wxCommandEvent click(wxEVT_BUTTON, KDGYMIDI_Panel::ID_ENABLE);
    // An event built by hand carries no sender, while a real click names its button. Being a
    // command event, it travels from the button up through its parents until a handler takes it.
    click.SetEventObject(enable);
    enable->ProcessWindowEvent(click);

    // MIDI 5 is enabled in a new preset, so one click switches it off.
    EXPECT_EQ(Access::PresetOf(*m_frame).GetMidi(4)->GetEnabled(), 0);
    EXPECT_TRUE(Access::PresetOf(*m_frame).IsModified());
    EXPECT_EQ(m_frame->GetTitle(), "Kordane Gyrot USB -  : *----");
}

TEST_F(EditorAreaTest, ExpandEnabledExpandsThePanelsOfEnabledModulesOnly)
{
    // MIDI 1 and 4 are enabled while the panels of MIDI 1 and 3 are already open. The command adds
    // the fourth and leaves the third open although its module is off: it opens panels but closes
    // none.
    EnableMidiModules({0, 3});
    Preset& preset = Access::PresetOf(*m_frame);
    // Only process 5 is enabled. Process 1 is now off, yet its panel was open from the start and
    // is expected to stay so.
    for (size_t i = 0; i < preset.GetProcessCount(); ++i)
        preset.GetProcess(i)->SetEnabled(i == 4);

    SendMenuCommand(m_frame, ID_EXPAND);

    EXPECT_EQ(ExpandedStates(Access::MidiPanelsOf(*m_frame)),
              std::vector<bool>({true, false, true, true, false, false, false, false, false, false}))
        << "panel 2 keeps the state it had";
    EXPECT_EQ(ExpandedStates(Access::ProcessPanelsOf(*m_frame)),
              std::vector<bool>({true, false, false, false, true, false}));
}

TEST_F(EditorAreaTest, CollapseModulesCollapsesAllAndTheWindowKeepsItsResizeRule)
{
    ShowFrame();
    const wxSize start = m_frame->GetSize();
    // The extra 100 pixels take the window away from its starting height, so a collapse that
    // fitted the window to its contents or put back the first size would be noticed.
    m_frame->SetSize(start.x, start.y + 100);
    Settle();
    const int editorHeight = m_editor->GetSize().y;

    SendMenuCommand(m_frame, ID_COLLAPSE);
    Settle();

    for (const bool expanded : ExpandedStates(Access::MidiPanelsOf(*m_frame)))
        EXPECT_FALSE(expanded);
    for (const bool expanded : ExpandedStates(Access::ProcessPanelsOf(*m_frame)))
        EXPECT_FALSE(expanded);
    EXPECT_EQ(m_frame->GetSize(), wxSize(start.x, start.y + 100));
    EXPECT_EQ(m_editor->GetSize().y, editorHeight);

    SendMenuCommand(m_frame, ID_EXPAND);
    // Asks for more width and more height while panels are open again. The width must fall back to
    // the start, whereas the height is accepted. The area was measured at 100 extra pixels and the
    // window now has 150, so the area must gain the remaining 50.
    m_frame->SetSize(start.x + 80, start.y + 150);
    Settle();
    EXPECT_EQ(m_frame->GetSize(), wxSize(start.x, start.y + 150));
    EXPECT_EQ(m_editor->GetSize().y, editorHeight + 50);
}

TEST_F(EditorAreaTest, TheHideButtonRelaysOutTheColumn)
{
    ShowFrame();
    const auto& midis = Access::MidiPanelsOf(*m_frame);
    // Taken before the click, as the reference for the move. MIDI 6 starts collapsed, so the
    // button opens it here, despite its id.
    const int nextTop = RectInEditor(midis[6], m_editor).y;

    wxWindow* hide = midis[5]->FindWindow(KDGYMIDI_Panel::ID_HIDE);
    wxCommandEvent click(wxEVT_BUTTON, KDGYMIDI_Panel::ID_HIDE);
    click.SetEventObject(hide);
    hide->ProcessWindowEvent(click);
    Settle();

    EXPECT_TRUE(midis[5]->IsExpanded());
    EXPECT_EQ(midis[5]->GetSize(), wxSize(340, 188));
    // MIDI 6 grows from 40 to 188, so MIDI 7 below it must move down by exactly 148.
    EXPECT_EQ(RectInEditor(midis[6], m_editor).y, nextTop + 188 - 40);
    EXPECT_FALSE(Access::PresetOf(*m_frame).IsModified()) << "the layout is not the preset";
}

TEST_F(EditorAreaTest, TheAreaScrollsDownToTheLastMidiPanel)
{
    wxScrolledWindow* area = ShowEveryMidiPanelExpanded();
    ASSERT_NE(area, nullptr);
    KDGYMIDI_Panel* last = Access::MidiPanelsOf(*m_frame).back();
    // Measured while the area is still at its top, where client coordinates equal those of the
    // whole scrolled content. That makes the comparison with the virtual height valid.
    const int lastBottom = RectInEditor(last, m_editor).GetBottom();
    EXPECT_GT(lastBottom, area->GetClientSize().y) << "not all panels fit without scrolling";
    EXPECT_GT(area->GetVirtualSize().y, lastBottom);

    // Scroll counts in scroll units, not pixels, so this value overshoots on purpose and the area
    // stops at its end.
    area->Scroll(0, area->GetVirtualSize().y);
    Settle();
    const wxRect shown = RectInEditor(last, m_editor);
    EXPECT_GE(shown.y, 0);
    EXPECT_LE(shown.GetBottom(), area->GetClientSize().y);
}

// The light blue tile of the painted panels, told apart from the system's grey
// by its blue.
::testing::AssertionResult IsTile(const wxImage& picture, const wxPoint& at)
{
    // Blue must exceed red by more than 6 and also exceed green, and red must be above 200. A
    // pixel of (220, 230, 245) passes; a grey of (240, 240, 240) and pure white fail for want of
    // extra blue, and a dark blue fails on red.
    const int r = picture.GetRed(at.x, at.y);
    const int g = picture.GetGreen(at.x, at.y);
    const int b = picture.GetBlue(at.x, at.y);
    if (b > r + 6 && b > g && r > 200)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << at.x << "," << at.y << ") is (" << r << "," << g << "," << b << ")";
}

void SaveArtefact(const wxImage& picture, const std::string& name)
{
    // Writes a picture only when the environment variable names a folder, and creates that folder
    // with its parents. An ordinary run leaves no files behind.
    if (const char* folder = std::getenv("GY_TEST_ARTIFACTS")) {
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        picture.SaveFile(wxString(folder) + "/" + name, wxBITMAP_TYPE_PNG);
    }
}

// How many pixels two pictures of one size differ in; -1 for different sizes.
int CountDifferentPixels(const wxImage& first, const wxImage& second)
{
    // The loop below walks both buffers with the count taken from the first picture, so unequal
    // sizes must be turned away before it.
    if (first.GetSize() != second.GetSize())
        return -1;
    int different = 0;
    const unsigned char* a = first.GetData();
    const unsigned char* b = second.GetData();
    // The image data is packed as three bytes per pixel, red, green and blue, hence the step of 3.
    // A pixel counts once however many of its channels differ, and an alpha channel is not
    // compared.
    for (int pixel = 0; pixel < first.GetWidth() * first.GetHeight(); ++pixel, a += 3, b += 3)
        if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2])
            ++different;
    return different;
}

// Counts the erase and paint events each window gets.
class PaintCounter : public wxEventFilter {
public:
    // A filter sees the events of all windows in the application before their own handlers do. It
    // is registered by address, so the destructor has to take it out again before the object goes.
    PaintCounter() { wxEvtHandler::AddFilter(this); }
    ~PaintCounter() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_ERASE_BACKGROUND)
            ++erased[event.GetEventObject()];
        else if (event.GetEventType() == wxEVT_PAINT)
            ++painted[event.GetEventObject()];
        // Lets the event go on to its window; any other answer would stop the painting that is
        // being counted.
        return Event_Skip;
    }

    // Keyed by the window that got the event. Looking up a window that got none adds an entry of
    // 0, so tests can read a count without checking that it exists.
    std::map<wxObject*, int> erased;
    std::map<wxObject*, int> painted;
};

// A live value repainted many times a second paints its own window alone: the
// header and the panel it lies in, the editor area and the frame get no paint
// or erase event for it (and no device context made for them).
TEST_F(EditorAreaTest, ALiveValueRepaintsOnlyItsOwnWindow)
{
    ShowFrame();
    KDGYMIDI_Panel* panel = Access::MidiPanelsOf(*m_frame)[0];
    wxWindow* gauge = panel->FindWindow(KDGYMIDI_Panel::ID_OUTPUT_GAUGE);
    wxWindow* value = panel->FindWindow(KDGYMIDI_Panel::ID_OUTPUT_VALUE);
    panel->vSetMonitor(true);
    // A first value is shown and painted before counting starts, so that switching the monitor on
    // and the first paint of the window stay out of the counts. Only the change from 98 to 99 is
    // measured.
    panel->vShowValue(98, false);
    Settle(200);

    PaintCounter counter;
    panel->vShowValue(99, false);
    Settle(200);
    // Only more than zero is required, because the toolkit may merge or split repaints.
    EXPECT_GT(counter.painted[gauge], 0) << "the value was painted";
    EXPECT_GT(counter.painted[value], 0);
    // These are the ancestors of the gauge from the frame down to the header it lies in, including
    // the panel's wrapper.
    for (wxWindow* above : {static_cast<wxWindow*>(m_frame), m_editor, panel->GetParent(),
                            static_cast<wxWindow*>(panel), gauge->GetParent()}) {
        EXPECT_EQ(counter.painted[above], 0) << above->GetClassInfo()->GetClassName();
        EXPECT_EQ(counter.erased[above], 0) << above->GetClassInfo()->GetClassName();
    }
}

// A live gauge paints alone, yet it is still clipped by the editor area: with
// the area scrolled so that a header lies across its top edge, the toolbar
// above keeps its pixels while the gauges take new values.
TEST_F(EditorAreaTest, ALiveGaugeScrolledAcrossTheAreasEdgeLeavesTheToolbarAlone)
{
    wxScrolledWindow* area = ShowEveryMidiPanelExpanded();
    ASSERT_NE(area, nullptr);
    const auto& midis = Access::MidiPanelsOf(*m_frame);
    const wxImage framePixels = ScreenPixels(m_frame);
    // The row of the frame's picture at which the editor area begins. Everything above it must
    // stay as it is.
    const int areaTop = m_editor->GetScreenPosition().y - m_frame->GetScreenPosition().y;
    ASSERT_TRUE(framePixels.IsOk());
    const wxImage toolbar = framePixels.GetSubImage(wxRect(0, 0, framePixels.GetWidth(), areaTop));

    KDGYMIDI_Panel* crossing = midis[5];
    wxWindow* gauge = crossing->FindWindow(KDGYMIDI_Panel::ID_OUTPUT_GAUGE);
    int unitX = 0;
    int unitY = 0;
    area->GetScrollPixelsPerUnit(&unitX, &unitY);
    ASSERT_GT(unitY, 0);
    // Read before any scrolling, so it is also the gauge's place in the whole content.
    const int gaugeTop = m_editor->ScreenToClient(gauge->GetScreenPosition()).y;
    // Aims at the middle of the gauge and converts pixels to scroll units. With a gauge 20 high at
    // 600 and units of 10, this scrolls to 61, or 610 pixels, and leaves the gauge's top at -10.
    // The division rounds down, so the two asserts that follow confirm that the gauge really
    // crosses the edge.
    area->Scroll(0, (gaugeTop + gauge->GetSize().y / 2) / unitY);
    Settle(200);
    const int shownTop = m_editor->ScreenToClient(gauge->GetScreenPosition()).y;
    ASSERT_LT(shownTop, 0) << "the gauge lies across the area's top edge";
    ASSERT_GT(shownTop + gauge->GetSize().y, 0);

    // The rounds show 40, 70 and 100, so every gauge gets a new value and has a reason to repaint
    // each time.
    for (int round = 0; round < 3; ++round) {
        for (KDGYMIDI_Panel* panel : midis) {
            panel->vSetMonitor(true);
            panel->vShowValue(40 + 30 * round, false);
        }
        Settle(100);
    }
    const wxImage after = ScreenPixels(m_frame);
    ASSERT_TRUE(after.IsOk());
    const wxImage toolbarAfter = after.GetSubImage(wxRect(0, 0, after.GetWidth(), areaTop));
    EXPECT_EQ(CountDifferentPixels(toolbar, toolbarAfter), 0);
}

// The picture of the editor in the README comes from here: a trigger and a
// continuous message layout side by side, with live values in the gauges.
TEST_F(EditorAreaTest, LabelsAndChoicesSitOnThePaintedPanelsOfAWhiteArea)
{
    ShowFrame();
    const auto& midis = Access::MidiPanelsOf(*m_frame);
    KDGYMIDI_Panel* trigger = midis[1];
    trigger->vSetExpanded(true, true);
    // The mode is picked through the menu event of the choice control, so the panel reacts as it
    // does to a user's pick and switches to its trigger layout.
    wxCommandEvent pickTriggerSingle(wxEVT_MENU, wxKDChoice::MenuId(1));
    trigger->FindWindow(KDGYMIDI_Panel::ID_MODE)->GetEventHandler()->ProcessEvent(pickTriggerSingle);
    midis[2]->vSetExpanded(false, true);
    Access::ProcessPanelsOf(*m_frame)[1]->vSetExpanded(true, true);

    // The axes show one value each. All process panels then take the first value, and all MIDI
    // panels the second.
    const int live[] = {182, 64, 120};
    for (size_t i = 0; i < 3; ++i) {
        Access::AxisPanelsOf(*m_frame)[i]->vSetMonitor(true);
        Access::AxisPanelsOf(*m_frame)[i]->vShowValue(live[i]);
    }
    for (KDGYProcess_Panel* panel : Access::ProcessPanelsOf(*m_frame)) {
        panel->vSetMonitor(true);
        panel->vShowValue(live[0], true, true);
    }
    for (KDGYMIDI_Panel* panel : midis) {
        panel->vSetMonitor(true);
        panel->vShowValue(live[1], true);
    }
    Settle(500);
    // Confirms that both layouts are really visible before the picture is taken.
    EXPECT_TRUE(trigger->FindWindow(KDGYMIDI_Panel::ID_TRIGGER_LAYOUT)->IsShown());
    EXPECT_TRUE(midis[0]->FindWindow(KDGYMIDI_Panel::ID_CONTINUOUS_LAYOUT)->IsShown());

    const wxImage window = ScreenPixels(m_frame);
    ASSERT_TRUE(window.IsOk());
    SaveArtefact(window, "editor-panels.png");

    // A second picture of the area alone, because the points checked below are in the area's own
    // client coordinates.
    const wxImage area = ScreenPixels(m_editor);
    ASSERT_TRUE(area.IsOk());
    // The three axis panels are short and stand at the top of their column, so a point near the
    // bottom of that column shows the bare area.
    const wxPoint belowTheAxes(100, area.GetHeight() - 20);
    EXPECT_TRUE(PixelIs(area, belowTheAxes.x, belowTheAxes.y, *wxWHITE));
    // Covers a value in the trigger layout, a control in the continuous layout, and the name label
    // of each kind of panel.
    for (const auto& [panel, id] : {std::pair<wxWindow*, int>{trigger, KDGYMIDI_Panel::ID_THRESHOLD_VALUE},
                                    {midis[0], KDGYMIDI_Panel::ID_CHANNEL},
                                    {midis[0], KDGYMIDI_Panel::ID_NAME},
                                    {Access::ProcessPanelsOf(*m_frame)[0], KDGYProcess_Panel::ID_NAME},
                                    {Access::AxisPanelsOf(*m_frame)[0], wxGYpanel_axis::ID_NAME}}) {
        wxWindow* control = panel->FindWindow(id);
        // Just left of a label or spin control lies the panel it sits on.
        const wxPoint left = m_editor->ScreenToClient(control->GetScreenPosition()) + wxPoint(-2, 4);
        EXPECT_TRUE(IsTile(area, left)) << "left of control " << id;
    }
    const wxPoint label = m_editor->ScreenToClient(
        midis[0]->FindWindow(KDGYMIDI_Panel::ID_NAME)->GetScreenPosition());
    // This point lies inside the label, near its top edge. A label that filled its background with
    // the system colour would show grey here.
    EXPECT_TRUE(IsTile(area, label + wxPoint(38, 1))) << "the label's own background";
}

}
