/*
 * Checks the axis panel inside a real frame: the name it shows, the monitor state and value it
 * answers with, and how often its gauge repaints. The panel is created in two steps and then given
 * its axis record and theme through vSetup. The last test makes three panel classes by name alone.
 */
#include "module_axis.h"
#include "panel_test_support.h"
#include "wxgypanel_axis.h"
#include "wxkd_gauge.h"

#include <wx/app.h>
#include <wx/utils.h>

namespace {

class AxisPanelTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        m_axis.SetName("Axis Y");
        m_panel = new wxGYpanel_axis;
        m_panel->Create(m_frame, 10000, wxPoint(0, 0), wxSize(190, 40), wxFULL_REPAINT_ON_RESIZE);
        m_panel->vSetup(&m_axis, &m_theme);
    }

    // vSetup gets its address, so the record lives in the fixture beside the panel and not in
    // SetUp.
    ModuleAxis m_axis;
    wxGYpanel_axis* m_panel = nullptr;
};

TEST_F(AxisPanelTest, ShowsTheAxisNameAndKeepsItWhenTheRecordChanges)
{
    EXPECT_EQ(LabelText(m_panel, wxGYpanel_axis::ID_NAME), "Axis Y");
    EXPECT_EQ(m_panel->GetBestSize(), wxSize(190, 40));
    EXPECT_TRUE(m_panel->IsExpanded());

    ModuleAxis other;
    other.SetName("Tilt");
    m_panel->vSetAxis(&other);
    EXPECT_EQ(LabelText(m_panel, wxGYpanel_axis::ID_NAME), "Axis Y");

    auto* bare = new wxGYpanel_axis;
    bare->Create(m_frame, 10000, wxPoint(0, 50), wxSize(190, 40), 0);
    bare->vSetup(nullptr, nullptr);
    EXPECT_EQ(LabelText(bare, wxGYpanel_axis::ID_NAME), "--");
    EXPECT_FALSE(bare->IsMonitorActive());
}

TEST_F(AxisPanelTest, MonitorSwitchAndValueAnswerTheCalibrationQuestions)
{
    EXPECT_FALSE(m_panel->IsMonitorActive());
    EXPECT_EQ(m_panel->GetValue(), 0);
    m_panel->vSetMonitor(true);
    m_panel->vShowValue(300);
    EXPECT_TRUE(m_panel->IsMonitorActive());
    // 300 is cut to the top of the range, 255.
    EXPECT_EQ(m_panel->GetValue(), 255);
    m_panel->vSetMonitor(false);
    EXPECT_FALSE(m_panel->IsMonitorActive());
}

// GTK paints on its own clock: let it run until nothing is pending.
void LetItPaint()
{
    for (int round = 0; round < 20; ++round) {
        wxYield();
        wxMilliSleep(10);
    }
}

TEST_F(AxisPanelTest, AnUnchangedValueRedrawsNothing)
{
    auto* gauge = ControlIn<wxkdGauge>(m_panel, wxGYpanel_axis::ID_GAUGE);
    int paints = 0;
    gauge->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& event) {
        ++paints;
        // Lets the gauge's own paint handler run as well; this one only counts.
        event.Skip();
    });
    m_frame->Show();
    LetItPaint();
    // Forgets the paints that showing the frame caused.
    paints = 0;

    m_panel->vShowValue(200);
    LetItPaint();
    EXPECT_EQ(paints, 1);
    m_panel->vShowValue(200);
    LetItPaint();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(m_panel->GetValue(), 200);
}

TEST(PanelClassesTest, CanBeCreatedByClassName)
{
    for (const char* name : {"KDGYProcess_Panel", "KDGYMIDI_Panel", "wxGYpanel_axis"}) {
        wxObject* object = wxCreateDynamicObject(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_TRUE(object->IsKindOf(wxCLASSINFO(wxPanel))) << name;
        // No Create was called, so there is no parent to delete the panel and the test does it.
        delete object;
    }
}

}
