/*
 * Drives a drawn choice by keys, wheel, menu commands and calls from code, and checks its
 * selection, events, size and pixels. The ChoiceTest fixture supplies three items with the first
 * one selected, and starts recording only after that. The spin control test stands apart: it uses
 * no fixture, and makes and destroys its own frame.
 */
#include "widget_test_support.h"
#include "wxkd_choice.h"
#include "wxkd_spin_ctrl.h"

namespace {

// Used only for the width test, where the longest of these has to fit.
const char* const kMidiItems[] = {"Continuous", "Trig. Single", "Trig. Double", "Controller",
                                  "Pitch Bend", "AfterTouch"};

class ChoiceTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        m_choice = new wxKDChoice(m_frame, 1203, wxPoint(10, 10), wxSize(80, 23));
        for (const char* item : {"Continuous", "Trig. Single", "Trig. Double"})
            m_choice->Append(item);
        m_choice->SetSelection(0);
        Record(wxEVT_CHOICE);
    }

    // Sends the command that picking an entry would send, without popping up the menu, which would
    // wait for a user.
    void SendMenuCommand(int item)
    {
        wxCommandEvent command(wxEVT_MENU, wxKDChoice::MenuId(item));
        m_choice->GetEventHandler()->ProcessEvent(command);
    }

    wxKDChoice* m_choice = nullptr;
};

TEST_F(ChoiceTest, EveryChangeByTheUserSendsOneChoiceEvent)
{
    struct Step {
        const char* action;
        int selectionAfter;
        bool sends;
    };
    // The steps build on each other, starting from selection 0. Down stops at the last item, 2,
    // and up at 0, both without an event; the wheel changes nothing; and picking the item that is
    // already selected is no change.
    const Step steps[] = {
        {"down", 1, true},        {"down", 2, true},   {"down", 2, false},
        {"wheel up", 2, false},   {"up", 1, true},     {"wheel down", 1, false},
        {"menu 0", 0, true},      {"menu 0", 0, false}, {"up", 0, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.action);
        m_events.clear();
        // As a wxString the action is compared by its text; comparing the char pointers would
        // compare addresses.
        const wxString action = step.action;
        if (action == "down")
            SendKey(m_choice, WXK_DOWN);
        else if (action == "up")
            SendKey(m_choice, WXK_UP);
        else if (action == "wheel up")
            SendWheel(m_choice, 120, 120);
        else if (action == "wheel down")
            SendWheel(m_choice, -120, 120);
        else
            SendMenuCommand(0);

        EXPECT_EQ(m_choice->GetSelection(), step.selectionAfter);
        // Stops the test on a wrong count, because the lines below read the first event.
        ASSERT_EQ(m_events.size(), step.sends ? 1u : 0u);
        if (step.sends) {
            EXPECT_EQ(m_events[0].id, 1203);
            EXPECT_EQ(m_events[0].value, step.selectionAfter);
            EXPECT_EQ(m_events[0].source, m_choice);
        }
    }
}

TEST_F(ChoiceTest, SelectionsFromCodeSendNothingAndOutOfRangeSelectsNothing)
{
    m_choice->SetSelection(2);
    EXPECT_EQ(m_choice->GetStringSelection(), "Trig. Double");
    m_choice->SetSelection(-1);
    EXPECT_EQ(m_choice->GetSelection(), wxNOT_FOUND);
    // The items are numbered 0 to 2, so 3 is the first index past the end. It clears the selection
    // and is not pulled back to 2.
    m_choice->SetSelection(3);
    EXPECT_EQ(m_choice->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(m_choice->GetStringSelection(), "");
    EXPECT_TRUE(m_events.empty());

    SendKey(m_choice, WXK_DOWN);
    EXPECT_EQ(m_choice->GetSelection(), 0) << "from no selection, down picks the first item";
}

TEST_F(ChoiceTest, PopupMenuListsTheItemsWithTheSelectionChecked)
{
    m_choice->SetSelection(1);
    const auto menu = m_choice->CreatePopupMenu();
    // Stops here on a wrong count, so that the loop does not use an item that is not there.
    ASSERT_EQ(menu->GetMenuItemCount(), 3u);
    for (int n = 0; n < 3; ++n) {
        const wxMenuItem* item = menu->FindItemByPosition(n);
        EXPECT_EQ(item->GetId(), wxKDChoice::MenuId(n));
        EXPECT_EQ(item->GetItemLabelText(), m_choice->GetString(n));
        EXPECT_EQ(item->IsChecked(), n == 1);
    }
}

TEST_F(ChoiceTest, LongestEditorItemFitsAt80PixelsInTheSevenPointFont)
{
    auto* choice = new wxKDChoice(m_frame, wxID_ANY, wxPoint(10, 40), wxSize(80, 23));
    choice->SetFont(wxFont(7, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    for (const char* item : kMidiItems)
        choice->Append(item);
    const wxSize best = choice->GetBestSize();
    EXPECT_LE(best.x, 80);
    EXPECT_LE(best.y, 23);
    // Adding items and asking for the best size must not resize the control.
    EXPECT_EQ(choice->GetSize(), wxSize(80, 23));
}

TEST_F(ChoiceTest, DrawsTheBackgroundInTheCornersABoxAndTheArrow)
{
    // Green appears nowhere else in the choice, so a green corner can only come from the
    // background picture.
    wxImage green(80, 23);
    green.SetRGB(wxRect(0, 0, 80, 23), 0, 200, 0);
    m_choice->SetBackgroundBitmap(wxBitmap(green));

    const wxImage picture = Snapshot(*m_choice);
    EXPECT_TRUE(PixelIs(picture, 0, 0, wxColour(0, 200, 0)));
    // The last pixel of an 80 by 23 picture, at the corner opposite to 0, 0.
    EXPECT_TRUE(PixelIs(picture, 79, 22, wxColour(0, 200, 0)));
    EXPECT_TRUE(PixelIs(picture, 40, 3, *wxWHITE));
    EXPECT_TRUE(PixelIs(picture, 71, 10, wxColour(62, 67, 71), 20)) << "the arrow";
}

TEST(CompactSpinCtrlTest, ShowsNumberAndButtonsAtThePanelsSizes)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "spin", wxPoint(0, 0), wxSize(300, 100));
    for (const wxSize& size : {wxSize(60, 23), wxSize(80, 23)}) {
        auto* spin = new wxKDSpinCtrl(frame, 1226, wxPoint(0, 0), size, wxSP_ARROW_KEYS, 0, 255, 7);
        spin->SetFont(wxFont(7, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
        // The size is set again after the font, so the checks see what the control keeps with the
        // small font.
        spin->SetSize(size);
        EXPECT_EQ(spin->GetSize(), size);
        EXPECT_LE(spin->GetBestSize().x, size.x);
        EXPECT_LE(spin->GetBestSize().y, size.y);
        EXPECT_EQ(spin->GetValue(), 7);
        EXPECT_EQ(spin->GetMax(), 255);
        spin->Destroy();
    }
    frame->Destroy();
}

}
