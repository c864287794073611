/*
 * Shows one axis as a name label and a read-only horizontal gauge. Create builds the window and
 * its two children, and vSetup then skins them and puts the gauge at 0. After that, live values
 * come in through vShowValue and the on/off state through vSetMonitor. The gauge itself holds
 * both, so GetValue and IsMonitorActive read them back from it.
 */
#include "wxgypanel_axis.h"

#include "module_axis.h"
#include "panel_skin.h"
#include "wxkd_gauge.h"

#include <wx/intl.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(wxGYpanel_axis, wxPanel);

wxBEGIN_EVENT_TABLE(wxGYpanel_axis, wxPanel)
    EVT_ERASE_BACKGROUND(wxGYpanel_axis::vOnEraseBackground)
wxEND_EVENT_TABLE()

namespace {

constexpr int kAxisMax = 255;
constexpr int kGaugeInitial = 30;

}

bool wxGYpanel_axis::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                            const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style, "panel"))
        return false;
    CreateControls();
    m_bestSize = GetSize();
    return true;
}

void wxGYpanel_axis::CreateControls()
{
    new wxkdGauge(this, ID_GAUGE, 0, kAxisMax, kGaugeInitial, wxPoint(60, 13), wxSize(100, 10));
    m_nameLabel = new wxStaticText(this, ID_NAME, _("hello"), wxPoint(15, 12), wxSize(40, 15));
    // The panel owns the gauge as its child window; this is only a typed pointer to it, null if
    // the child with that ID were of another type. The later methods test it themselves, as the
    // assertion can be compiled out.
    m_gaugeAxis = dynamic_cast<wxkdGauge*>(FindWindow(ID_GAUGE));
    wxASSERT(m_gaugeAxis != nullptr);
}

void wxGYpanel_axis::vSetup(ModuleAxis* axis, ThemeRegistry* theme)
{
    // Read again because this size goes both to the painter and, through DoGetBestSize, to the Fit
    // at the end.
    m_bestSize = GetSize();
    const PanelColours colours =
        ReadPanelColours(theme, FallbackPanelColours(*this, wxColour(255, 255, 255, 0)));
    m_panelFont = PanelTextFont(theme);

    SetBackgroundStyle(wxBG_STYLE_ERASE);
    SetUpPainter(m_painter, theme, m_bestSize, colours);

    m_axis = axis;
    m_theme = theme;
    if (m_nameLabel) {
        m_nameLabel->SetLabel(axis ? NameText(axis->GetName()) : wxString("--"));
        m_nameLabel->SetFont(m_panelFont);
        m_nameLabel->SetForegroundColour(colours.text);
    }
    if (m_gaugeAxis) {
        SetGaugeColours(*m_gaugeAxis, theme);
        m_gaugeAxis->SetHorizontal(true);
        m_gaugeAxis->SetReadOnly(true);
        m_gaugeAxis->SetActive(false);
        // CreateControls made the gauge with the value 30, so 0 counts as a change and gets past
        // the test for an equal value in vShowValue.
        vShowValue(0);
    }
    Layout();
    Fit();
}

void wxGYpanel_axis::vSetMonitor(bool active)
{
    if (!m_gaugeAxis)
        return;
    m_gaugeAxis->SetActive(active);
    m_gaugeAxis->Refresh();
}

void wxGYpanel_axis::vShowValue(int value)
{
    if (!m_gaugeAxis || value == m_gaugeAxis->GetValue())
        return;
    m_gaugeAxis->SetValue(value);
    wxkdRepaintLive(m_paintPacer, *m_gaugeAxis);
}

bool wxGYpanel_axis::IsMonitorActive() const
{
    return m_gaugeAxis && m_gaugeAxis->IsActive();
}

int wxGYpanel_axis::GetValue() const
{
    return m_gaugeAxis ? m_gaugeAxis->GetValue() : 0;
}

// The event is passed on, so the system's own erase may run as well.
void wxGYpanel_axis::vOnEraseBackground(wxEraseEvent& event)
{
    event.Skip();
    DrawPanelPicture(*this, event, m_painter.GetBitmap());
}
