// The toolbar's receiver box on a stand-in main window that answers the list
// manager's events the way the main window does; the test delivers the timer
// events of the list and of its probe link itself.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KDGYInfo_Control.h"
#include "list_manager_fixture.h"
#include "theme_registry.h"

namespace {

// Holds the control under test and records what it causes: the indices reported as chosen, in
// order, and the number of refreshes that ended. The control is a child of mainFrame, which
// destroys it along with its other children.
class InfoControlTest : public ListManagerTest
{
protected:
    void SetUp() override
    {
        ListManagerTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so without this check the
        // control would be built on a fixture that is not complete.
        if (HasFatalFailure())
            return;
        control = new KDGYInfo_Control(mainFrame, list, &mainWindow->Link(), nullptr);
        mainFrame->Bind(wxEVT_USB_CURRENT_CHOSEN, [this](wxkdUSBEvent& event) { chosen.push_back(event.GetId()); });
        mainFrame->Bind(wxEVT_USB_LIST_REFRESHED, [this](wxCommandEvent&) {
            ++refreshes;
            // The rows are renewed before the busy state ends, so the box is free again only once
            // it shows the new list.
            control->vRefreshList();
            control->vSetScanBusy(false, false);
        });
    }

    // Ticks until the list manager reports the end of one refresh.
    void FinishRefresh()
    {
        // Stops at the first end of a refresh, which leaves a queued second one running for the
        // caller to examine. The limit of 500 ticks turns a refresh that never ends into a failure
        // instead of a hang.
        const int before = refreshes;
        for (int tick = 0; tick < 500 && refreshes == before; ++tick)
            Tick();
        ASSERT_EQ(refreshes, before + 1);
    }

    wxButton* ScanButton() const { return wxDynamicCast(control->FindWindow(KDGYInfo_Control::ID_SCAN_BUTTON), wxButton); }
    wxChoice* Rows() const { return wxDynamicCast(control->FindWindow(KDGYInfo_Control::ID_LIST), wxChoice); }

    std::vector<wxString> RowTexts() const
    {
        std::vector<wxString> rows;
        for (unsigned int k = 0; k < Rows()->GetCount(); ++k)
            rows.push_back(Rows()->GetString(k));
        return rows;
    }

    // The event goes straight to the button's handlers, so it is delivered even while the button
    // is disabled. The test of the second scan relies on this to press a locked button.
    void PressScan()
    {
        wxCommandEvent press(wxEVT_BUTTON, KDGYInfo_Control::ID_SCAN_BUTTON);
        press.SetEventObject(ScanButton());
        ScanButton()->ProcessWindowEvent(press);
    }

    // SetSelection sends no event, so the choice event is built by hand. Row 0 is "No Device" and
    // the receivers follow, so row 2 stands for list index 1.
    void Choose(int row)
    {
        Rows()->SetSelection(row);
        wxCommandEvent choice(wxEVT_CHOICE, KDGYInfo_Control::ID_LIST);
        choice.SetEventObject(Rows());
        choice.SetInt(row);
        Rows()->ProcessWindowEvent(choice);
    }

    // True only when button, list and label all show the lock; a state in between counts as not
    // locked.
    bool IsLocked() const
    {
        return !ScanButton()->IsEnabled() && !Rows()->IsEnabled() && ScanButton()->GetLabel() == "Busy..";
    }

    KDGYInfo_Control* control = nullptr;
    std::vector<int> chosen;
    int refreshes = 0;
};

TEST_F(InfoControlTest, ChildrenSitWhereTheyBelong)
{
    EXPECT_STREQ(control->GetClassInfo()->GetClassName(), L"KDGYInfo_Control");
    EXPECT_EQ(control->GetSize(), wxSize(150, 50));
    EXPECT_EQ(control->GetName(), "control");
    const struct {
        int id;
        wxRect rect;
        const char* name;
    } children[] = {
        {KDGYInfo_Control::ID_PANEL, wxRect(0, 0, 150, 50), "panel"},
        {KDGYInfo_Control::ID_STATUS_TEXT, wxRect(5, 7, 80, 16), "staticText"},
        {KDGYInfo_Control::ID_SCAN_BUTTON, wxRect(85, 3, 60, 20), "button"},
        {KDGYInfo_Control::ID_LIST, wxRect(5, 26, 140, 23), "choice"},
    };
    // Names and positions are compared here but not the children's sizes, because the status text
    // may be wider than its 80 pixels.
    for (const auto& child : children) {
        wxWindow* window = control->FindWindow(child.id);
        ASSERT_NE(window, nullptr) << child.id;
        EXPECT_EQ(window->GetName(), child.name);
        EXPECT_EQ(window->GetPosition(), child.rect.GetPosition()) << child.name;
    }
    EXPECT_EQ(ScanButton()->GetLabel(), "Scan");
    EXPECT_TRUE(ScanButton()->IsEnabled());
}

TEST_F(InfoControlTest, RowsNameTheReceiversAndSelectTheCurrentOne)
{
    EXPECT_EQ(RowTexts(), std::vector<wxString>{"No Device"});
    EXPECT_EQ(Rows()->GetSelection(), 0);

    // A receiver without a name is shown by its place in the list, and named ones count too: the
    // third becomes "Gyrot USB 3" although the second shows "Spare" instead of a number.
    AddReceiver("rx-1", "");
    AddReceiver("rx-2", "Spare");
    AddReceiver("rx-3", "");
    list->Refresh(true, false);
    FinishRefresh();
    EXPECT_EQ(RowTexts(), (std::vector<wxString>{"No Device", "Gyrot USB 1", "Gyrot USB - Spare", "Gyrot USB 3"}));
    EXPECT_EQ(Rows()->GetSelection(), 1);

    // The control is told to renew its rows after the index changes; index 2 then selects row 3,
    // one further because of "No Device".
    list->SetCurrentIndex(2);
    control->vRefreshList();
    EXPECT_EQ(Rows()->GetSelection(), 3);
    list->SetCurrentIndex(1);
    control->vRefreshList();
    EXPECT_EQ(Rows()->GetToolTipText(), "Gyrot USB - Spare") << "the box cuts long names; its tip does not";

    // Without a list manager the box stays empty and does not even get the "No Device" row.
    auto* orphan = new KDGYInfo_Control(mainFrame, nullptr, &mainWindow->Link(), nullptr);
    EXPECT_EQ(wxDynamicCast(orphan->FindWindow(KDGYInfo_Control::ID_LIST), wxChoice)->GetCount(), 0u);
}

TEST_F(InfoControlTest, ASecondScanWaitsForTheFirstAndLocksAgain)
{
    AddReceiver("rx-1", "Ring");
    // Connected first, so that the check below can see the scan close the link.
    ASSERT_TRUE(mainWindow->Link().Connect("rx-1"));

    PressScan();
    EXPECT_TRUE(IsLocked());
    EXPECT_TRUE(list->IsRefreshing());
    EXPECT_FALSE(mainWindow->Link().IsConnected()) << "a scan closes the main link";

    // Pressed while the first scan still runs: the request must be neither lost nor started at
    // once, but wait for the end of the first.
    PressScan();
    FinishRefresh();
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(list->IsRefreshing()) << "the queued scan started when the first one ended";
    EXPECT_TRUE(IsLocked());

    FinishRefresh();
    EXPECT_EQ(refreshes, 2);
    EXPECT_FALSE(list->IsRefreshing());
    EXPECT_FALSE(IsLocked());
    EXPECT_EQ(ScanButton()->GetLabel(), "Scan");
    EXPECT_TRUE(chosen.empty()) << "a scan lets the user choose";
}

TEST_F(InfoControlTest, AChoiceDuringARefreshIsCarriedOutOnceAfterIt)
{
    AddReceiver("rx-1", "First");
    AddReceiver("rx-2", "Second");
    list->Refresh(false, false);
    FinishRefresh();

    // Busy without the lock: unlike a pressed scan, this leaves the list usable, so a choice can
    // be made during the refresh and has to be held back.
    control->vSetScanBusy(true, false);
    list->Refresh(false, false);
    EXPECT_FALSE(IsLocked()) << "the main window's refreshes leave the box usable";
    Choose(2);
    EXPECT_TRUE(chosen.empty());
    control->vSetScanBusy(true, false);
    EXPECT_TRUE(chosen.empty()) << "entering the busy state again carries nothing out";

    // The end of the refresh releases the held choice: row 2 is reported as index 1, and the
    // selection stays on row 2 although the rows were renewed in between.
    FinishRefresh();
    EXPECT_EQ(chosen, std::vector<int>{1});
    EXPECT_EQ(list->GetCurrentIndex(), 1);
    EXPECT_EQ(Rows()->GetSelection(), 2);

    // Ending the busy state once more must not repeat the choice, so a held choice is forgotten as
    // soon as it is carried out.
    control->vSetScanBusy(false, false);
    EXPECT_EQ(chosen, std::vector<int>{1});
}

TEST_F(InfoControlTest, NoDeviceWhileIdleTellsMinusOne)
{
    AddReceiver("rx-1", "Ring");
    list->Refresh(true, false);
    FinishRefresh();
    // Drops anything the refresh itself reported, so that only the user's choices are compared
    // below.
    chosen.clear();

    // Nothing is busy, so the choice is reported at once: row 0 gives -1 and row 1 gives 0.
    Choose(0);
    EXPECT_EQ(chosen, std::vector<int>{-1});
    EXPECT_EQ(list->GetCurrentIndex(), -1);
    Choose(1);
    EXPECT_EQ(chosen, (std::vector<int>{-1, 0}));
}

TEST_F(InfoControlTest, StatusTextShowsTheConnectionInItsColour)
{
    auto* status = control->FindWindow(KDGYInfo_Control::ID_STATUS_TEXT);
    // The words and the colour change within the call, so no event has to be handled before they
    // are read.
    control->vSetConnected(true);
    EXPECT_EQ(status->GetLabel(), "Connected");
    EXPECT_EQ(status->GetForegroundColour(), wxColour(20, 200, 20, 255));
    control->vSetConnected(false);
    EXPECT_EQ(status->GetLabel(), "Disconnected");
    EXPECT_EQ(status->GetForegroundColour(), wxColour(255, 0, 0));
}

// The main window tells the state at every 200 ms tick: an unchanged state
// must not repaint the text, or an idle editor draws five times a second.
TEST_F(InfoControlTest, StatusTextIsRepaintedOnlyWhenTheStateChanges)
{
    auto* status = control->FindWindow(KDGYInfo_Control::ID_STATUS_TEXT);
    int paints = 0;
    status->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& event) {
        ++paints;
        // Skip passes the event on, so the text is still drawn by its normal handler.
        event.Skip();
    });
    mainFrame->Show();
    // Returns at the first paint or after the given time. The caller sets the counter to 0 first
    // when it wants to wait for a new paint.
    const auto pumpUntilPainted = [&paints](int mostMs) {
        for (int waited = 0; waited < mostMs && paints == 0; waited += 10) {
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        }
    };
    control->vSetConnected(true);
    pumpUntilPainted(5000);
    ASSERT_GT(paints, 0) << "the window is never painted: nothing below can be seen";

    // The state was told and painted above, so these five calls bring nothing new; 500 ms gives a
    // needless repaint time to show up.
    paints = 0;
    for (int tick = 0; tick < 5; ++tick)
        control->vSetConnected(true);
    pumpUntilPainted(500);
    EXPECT_EQ(paints, 0);

    // A real change must still paint, which shows that the zero above does not come from a counter
    // that stopped working.
    control->vSetConnected(false);
    pumpUntilPainted(5000);
    EXPECT_GT(paints, 0);
}

// The status text keeps one box, its own widened to hold either state's words,
// so a change of state only repaints the text: a text that fitted itself to
// its new words made GTK lay out the whole window again.
TEST_F(InfoControlTest, AChangeOfStateKeepsTheStatusTextsBoxAndResizesNothing)
{
    auto* status = control->FindWindow(KDGYInfo_Control::ID_STATUS_TEXT);
    // Lies below the 50 pixel high control, so a change of the status text has no reason to
    // repaint it. A paint here means that more than the text was drawn again.
    auto* elsewhere = new wxWindow(mainFrame, wxID_ANY, wxPoint(0, 100), wxSize(60, 40));
    int statusPaints = 0;
    int elsewherePaints = 0;
    int resizes = 0;
    // The handler's capture refers to the caller's counter, so each window adds to its own number.
    const auto count = [](wxWindow* window, int& paints) {
        window->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& event) {
            ++paints;
            event.Skip();
        });
    };
    count(status, statusPaints);
    count(elsewhere, elsewherePaints);
    mainFrame->SetClientSize(200, 200);
    mainFrame->Show();
    // Asks before each round whether to stop. A condition that is never true makes it handle
    // events for the whole time, which is used below to let late paints and resizes arrive.
    const auto pumpUntil = [](const std::function<bool()>& done, int mostMs) {
        for (int waited = 0; waited < mostMs && !done(); waited += 10) {
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        }
    };
    pumpUntil([&] { return statusPaints > 0 && elsewherePaints > 0; }, 5000);
    ASSERT_GT(elsewherePaints, 0) << "the window is never painted: nothing below can be seen";
    const wxSize box = status->GetSize();
    // A wxRect made from a size starts at 0, 0, so Contains compares width and height alone.
    EXPECT_TRUE(wxRect(box).Contains(wxRect(wxSize(80, 16))));
    for (const char* words : {"Connected", "Disconnected"})
        EXPECT_TRUE(wxRect(box).Contains(wxRect(status->GetTextExtent(words)))) << words;
    // Lets the first layout settle, so that its paints and resizes are not counted as results of
    // the state changes.
    pumpUntil([] { return false; }, 200);

    for (wxWindow* window : {static_cast<wxWindow*>(mainFrame), static_cast<wxWindow*>(control), status})
        window->Bind(wxEVT_SIZE, [&resizes](wxSizeEvent& event) {
            ++resizes;
            event.Skip();
        });
    statusPaints = 0;
    elsewherePaints = 0;
    // The first call, with false, is expected to paint as well, which makes three paints the least
    // for the three calls.
    for (const bool connected : {false, true, false}) {
        control->vSetConnected(connected);
        // Taken anew in each round, so that a paint from an earlier state cannot end the wait for
        // this one.
        const int before = statusPaints;
        pumpUntil([&] { return statusPaints > before; }, 5000);
        EXPECT_EQ(status->GetSize(), box) << status->GetLabel();
    }
    pumpUntil([] { return false; }, 200);
    EXPECT_GE(statusPaints, 3);
    EXPECT_EQ(elsewherePaints, 0);
    EXPECT_EQ(resizes, 0);
}

TEST_F(InfoControlTest, ThemeColoursAndFontReplaceTheDefaults)
{
    ThemeRegistry theme;
    theme.SetColour(wxColour(10, 20, 30), "system_background");
    // Shadow and border are fully transparent, which leaves the background as the colour to be
    // found in the sampled pixel.
    theme.SetColour(wxColour(0, 0, 0, 0), "default_shadow");
    theme.SetColour(wxColour(0, 0, 0, 0), "kd_color_panel_border");
    wxFont small = *wxNORMAL_FONT;
    small.SetPointSize(7);
    theme.SetFont(small, "kd_font_normal");
    // The theme is handed over at construction, so a second control is built beside the fixture's
    // own.
    auto* themed = new KDGYInfo_Control(mainFrame, list, &mainWindow->Link(), &theme);

    EXPECT_EQ(themed->FindWindow(KDGYInfo_Control::ID_SCAN_BUTTON)->GetFont().GetPointSize(), 7);
    wxBitmap drawn(150, 50);
    {
        wxMemoryDC dc(drawn);
        // White is not the theme's colour, so the pixel read below can only match if the control's
        // erase handler painted it.
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        // The erase event carries the memory DC, so the background is drawn into the bitmap
        // without showing a window.
        wxEraseEvent erase(themed->GetId(), &dc);
        erase.SetEventObject(themed);
        themed->ProcessWindowEvent(erase);
    }
    const wxImage image = drawn.ConvertToImage();
    // This point lies where the list sits, but child windows do not draw into this DC, so the
    // background is what is read.
    EXPECT_EQ(wxColour(image.GetRed(75, 40), image.GetGreen(75, 40), image.GetBlue(75, 40)), wxColour(10, 20, 30));
}

} // namespace
