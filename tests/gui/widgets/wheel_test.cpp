// The wheel over the widgets inside a scrolled area: a control without the
// keyboard focus passes the wheel to the area, which scrolls; a focused knob
// or editing gauge takes it; a monitor gauge and the drawn choice never do; a
// focused spin control leaves it to the system's own control (which steps it:
// the editor's tests turn a real wheel over one).
#include "widget_test_support.h"
#include "wxkd_choice.h"
#include "wxkd_gauge.h"
#include "wxkd_knob.h"
#include "wxkd_spin_ctrl.h"

#include <cstdint>
#include <functional>
#include <wx/button.h>
#include <wx/scrolwin.h>
#include <wx/utils.h>

namespace {

constexpr int kStartLine = 40;

// Gives `window` the focus and waits, on a loaded machine up to two seconds,
// until GTK has moved it there.
bool FocusOn(wxWindow* window)
{
    window->SetFocus();
    for (int round = 0; round < 200 && !window->HasFocus(); ++round) {
        wxYield();
        wxMilliSleep(10);
    }
    return window->HasFocus();
}

class WheelTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        m_area = new wxScrolledWindow(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 200), wxVSCROLL);
        m_area->SetScrollRate(0, 5);
        m_area->SetVirtualSize(300, 2000);
        m_elsewhere = new wxButton(m_frame, wxID_ANY, "elsewhere", wxPoint(310, 10));
        for (const auto& type : {wxEVT_KNOB_VALUE, wxEVT_GAUGE_VALUE, wxEVT_CHOICE})
            Record(type);
        m_frame->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& event) {
            m_events.push_back({event.GetEventType(), event.GetId(), event.GetPosition(), nullptr});
        });
    }

    int ViewLine() const
    {
        int x = 0;
        int y = 0;
        m_area->GetViewStart(&x, &y);
        return y;
    }

    wxScrolledWindow* m_area = nullptr;
    wxButton* m_elsewhere = nullptr;
};

// What the wheel does over a control that has the focus.
enum class Focused { Edits, Scrolls, LeftToTheSystem };

struct Control {
    const char* name;
    std::function<wxWindow*(wxWindow*)> make;
    std::function<int(wxWindow*)> value;
    Focused focused;
};

TEST_F(WheelTest, AnUnfocusedControlScrollsTheAreaAndOnlyAFocusedEditorTakesTheWheel)
{
    const Control controls[] = {
        {"knob",
         [](wxWindow* parent) {
             return new wxkdKnob(parent, 311, 0, 31, static_cast<std::uint32_t>(-1), 240.0, 300.0, 10,
                                 *wxRED, false, false, 0, 31, *wxRED, *wxWHITE, wxPoint(10, 300),
                                 wxSize(54, 54), wxWANTS_CHARS);
         },
         [](wxWindow* w) { return static_cast<wxkdKnob*>(w)->GetValue(); }, Focused::Edits},
        {"range gauge",
         [](wxWindow* parent) {
             auto* gauge = new wxkdGauge(parent, 1249, 0, 127, 63, wxPoint(10, 300), wxSize(20, 91));
             gauge->SetTwoValues(true);
             gauge->SetSecondValue(20);
             return gauge;
         },
         [](wxWindow* w) { return static_cast<wxkdGauge*>(w)->GetValue(); }, Focused::Edits},
        {"monitor gauge",
         [](wxWindow* parent) {
             auto* gauge = new wxkdGauge(parent, 1259, 0, 127, 30, wxPoint(10, 300), wxSize(100, 10));
             gauge->SetHorizontal(true);
             gauge->SetReadOnly(true);
             return gauge;
         },
         [](wxWindow* w) { return static_cast<wxkdGauge*>(w)->GetValue(); }, Focused::Scrolls},
        {"drawn choice",
         [](wxWindow* parent) {
             auto* choice = new wxKDChoice(parent, 1203, wxPoint(10, 300), wxSize(80, 23));
             for (const char* item : {"Continuous", "Trig. Single", "Trig. Double"})
                 choice->Append(item);
             choice->SetSelection(1);
             return choice;
         },
         [](wxWindow* w) { return static_cast<wxKDChoice*>(w)->GetSelection(); }, Focused::Scrolls},
        {"spin control",
         [](wxWindow* parent) {
             return new wxKDSpinCtrl(parent, 1241, wxPoint(10, 300), wxSize(60, 23), wxSP_ARROW_KEYS,
                                     0, 127, 100);
         },
         [](wxWindow* w) { return static_cast<wxKDSpinCtrl*>(w)->GetValue(); },
         Focused::LeftToTheSystem},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        wxWindow* control = c.make(m_area);
        const int value = c.value(control);
        ASSERT_TRUE(FocusOn(m_elsewhere));
        m_area->Scroll(0, kStartLine);

        SendWheel(control, -120, 120);
        EXPECT_EQ(ViewLine(), kStartLine + 3) << "one notch down scrolls three lines";
        SendWheel(control, 240, 120);
        EXPECT_EQ(ViewLine(), kStartLine - 3);
        EXPECT_EQ(c.value(control), value);
        EXPECT_TRUE(m_events.empty());

        // The area scrolls a control that takes the focus into view.
        ASSERT_TRUE(FocusOn(control));
        const int focusedLine = ViewLine();
        SendWheel(control, 120, 120);
        const bool edits = c.focused == Focused::Edits;
        EXPECT_EQ(ViewLine(), focusedLine - (c.focused == Focused::Scrolls ? 3 : 0));
        EXPECT_EQ(c.value(control), edits ? value + 1 : value);
        EXPECT_EQ(m_events.size(), edits ? 1u : 0u);
        m_events.clear();
        control->Destroy();
    }
}

TEST_F(WheelTest, TheAreaStopsAtItsTop)
{
    auto* gauge = new wxkdGauge(m_area, 1259, 0, 127, 30, wxPoint(10, 10), wxSize(100, 10));
    gauge->SetReadOnly(true);
    m_area->Scroll(0, 1);
    SendWheel(gauge, 360, 120);
    EXPECT_EQ(ViewLine(), 0);
}

}
