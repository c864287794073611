/*
 * Carries the frame that module panels are built on: the window with its two background pictures,
 * the header, the body made on demand, and helpers that create controls in the panel's font,
 * colours and picture. CreateModulePanel has to succeed before any Build or Add method is used,
 * since these read the frame, theme and pictures it stores. The current size is the one record of
 * whether the panel is expanded; best size, painting and the toggle follow from it. Live values
 * take a shorter path through two stored pointers and a paint pacer, while other controls are
 * looked up by id and skipped when absent.
 */
#include "kdgymodule_panel.h"

#include "wxkd_bitmap_button.h"
#include "receiver_step_mark.h"
#include "wxkd_choice.h"

#include <charconv>
#include <cstdint>

wxBEGIN_EVENT_TABLE(KDGYModulePanel, wxPanel)
    EVT_PAINT(KDGYModulePanel::vOnPaint)
wxEND_EVENT_TABLE()

namespace {

constexpr int kCollapsedHeight = 40;
constexpr int kButtonSize = 15;
const wxPoint kGaugePosition(60, 3);
const wxSize kGaugeSize(100, 10);
const wxRect kValueLabel(165, 0, 30, 15);
// The receiver step mark sits between the value and the hide button.
const wxSize kStepMarkSize(7, 7);
constexpr int kStepMarkGap = 3;
constexpr int kStepMarkY = 4;
constexpr int kGaugeInitial = 30;
// Fills the colour arguments of the knob's constructor; AddKnob then sets the value and track
// colours the theme supplies.
const wxColour kKnobConstructionColour(255, 0, 0, 150);

// A value as text without a printf-style format: it is made for every module
// at every monitor report.
wxString DecimalText(int value)
{
    // Room enough for any 32-bit int, whose longest text, -2147483648, has 11 characters, so the
    // conversion cannot run out of space. std::to_chars writes no terminating zero, which is why
    // the length is passed on.
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return wxString::FromAscii(digits, static_cast<size_t>(end - digits));
}

}

bool KDGYModulePanel::CreateModulePanel(wxWindow* parent, ThemeRegistry* theme, int index,
                                        const ModulePanelFrame& frame)
{
    // On failure nothing below has run, so the caller must not go on to build the header or body.
    if (!Create(parent, wxID_ANY, wxDefaultPosition, frame.size, wxBORDER_NONE, "panel"))
        return false;
    // The best size alone decides how much room a sizer gives the panel.
    SetMinSize(wxDefaultSize);
    m_frame = frame;
    m_sizeExpanded = GetSize();
    m_sizeCollapsed = wxSize(m_sizeExpanded.x, kCollapsedHeight);
    // A new panel counts as collapsed, which is also why its body need not exist yet.
    m_sizeCurrent = m_sizeCollapsed;

    m_colours = ReadPanelColours(theme, FallbackPanelColours(*this, wxColour(0, 0, 0, 0)));
    m_panelFont = PanelTextFont(theme);
    // Without a theme both knob colours stay invalid, and AddKnob tests for that before using
    // them.
    if (theme) {
        m_knobValueColour = theme->GetColour("kd_color_2dknob_color1");
        m_knobTrackColour = theme->GetColour("kd_color_2dknob_color2");
    }
    m_bmpHideDefault = LoadThemeBitmap(theme, "button_hide_default");
    m_bmpHideSelected = LoadThemeBitmap(theme, "button_hide_selected");
    m_bmpEnabled = LoadThemeBitmap(theme, "button_enabled");
    m_bmpDisabled = LoadThemeBitmap(theme, "button_disabled");

    // The paint events paint the painter's picture behind the children. They
    // are not erase events: wx makes a whole device context for each of those,
    // and a live value in the header repaints the panel under it every time.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Both pictures are prepared here, so switching state only selects another one. BuildHeader
    // and BuildBody cut their backgrounds from the expanded picture and so have to come later.
    SetUpPainter(m_painterExpanded, theme, m_sizeExpanded, m_colours);
    SetUpPainter(m_painterCollapsed, theme, m_sizeCollapsed, m_colours);

    m_theme = theme;
    m_index = index;
    return true;
}

wxKDPanel* KDGYModulePanel::BuildHeader(const wxString& name)
{
    auto* header = new wxKDPanel(this, m_frame.headerId, m_frame.header.GetPosition(),
                                 m_frame.header.GetSize(), wxBORDER_NONE);
    // Set before any child is added, because Skinned cuts each child's piece from this bitmap.
    header->SetBackgroundBitmap(PieceUnder(m_painterExpanded.GetBitmap(), m_frame.header));

    AddLabel(header, m_frame.nameId, name, m_frame.name, wxALIGN_LEFT);

    // This pointer and m_outputValue are kept so that live values need no search by id;
    // vShowOutputValue does nothing until the gauge exists.
    m_outputGauge = AddGauge(header, m_frame.gaugeId, wxRect(kGaugePosition, kGaugeSize), 0,
                             m_frame.gaugeMax, kGaugeInitial);
    m_outputGauge->SetHorizontal(true);
    m_outputGauge->SetReadOnly(true);
    m_outputGauge->SetActive(false);

    m_outputValue = AddLabel(header, m_frame.valueId, "---", kValueLabel);

    // The mark's right edge ends 3 pixels before the hide button: with hideX = 200 it starts at
    // 200 - 3 - 7 = 190 and ends at 197.
    const wxRect markArea(wxPoint(m_frame.hideX - kStepMarkGap - kStepMarkSize.x, kStepMarkY), kStepMarkSize);
    Skinned(new KDGYReceiverStepMark(header, m_frame.stepMarkId, markArea, ThemeColour("kd_blue", *wxBLUE),
                                     ThemeColour("kd_gray", *wxBLACK)));

    auto* hide = new wxKDBitmapButton(header, m_frame.hideId, m_bmpHideDefault,
                                      wxPoint(m_frame.hideX, 0), wxSize(kButtonSize, kButtonSize));
    hide->SetBitmapPressed(m_bmpHideDefault);
    SkinButton(hide);

    // Starts with the disabled picture; vShowEnabled sets the one that fits the module.
    auto* enable = new wxKDBitmapButton(header, m_frame.enableId, m_bmpDisabled,
                                        wxPoint(m_frame.enableX, 0), wxSize(kButtonSize, kButtonSize));
    enable->SetBitmapPressed(m_bmpEnabled);
    SkinButton(enable);
    return header;
}

// HasBody searches for this id, so a vBuildBody that does not go through here would leave the body
// counted as missing.
wxKDPanel* KDGYModulePanel::BuildBody(long style)
{
    auto* body = new wxKDPanel(this, m_frame.bodyId, m_frame.body.GetPosition(),
                               m_frame.body.GetSize(), style | wxBORDER_NONE);
    body->SetBackgroundBitmap(PieceUnder(m_painterExpanded.GetBitmap(), m_frame.body));
    return body;
}

// Gives a control the part of its parent's picture that it covers. GetRect is relative to the
// parent, so it fits the parent's bitmap directly, and nested panels work as long as each parent
// is skinned before its children. Under a parent that is not a wxKDPanel the control is returned
// unchanged.
template <class Control>
Control* KDGYModulePanel::Skinned(Control* control)
{
    auto* parent = dynamic_cast<wxKDPanel*>(control->GetParent());
    if (parent)
        control->SetBackgroundBitmap(PieceUnder(parent->GetBackgroundBitmap(), control->GetRect()));
    return control;
}

void KDGYModulePanel::SkinButton(wxKDBitmapButton* button)
{
    Skinned(button);
}

wxKDPanel* KDGYModulePanel::AddSubPanel(wxWindow* parent, int id, const wxRect& area)
{
    return Skinned(new wxKDPanel(parent, id, area.GetPosition(), area.GetSize(), wxBORDER_NONE));
}

// Labels keep their boxes whatever their text, so centred labels stay centred.
wxKDStaticText* KDGYModulePanel::AddLabel(wxWindow* parent, int id, const wxString& text,
                                          const wxRect& area, long alignment)
{
    auto* label = new wxKDStaticText(parent, id, text, area.GetPosition(), area.GetSize(),
                                     wxST_NO_AUTORESIZE | alignment);
    label->SetFont(m_panelFont);
    label->SetForegroundColour(m_colours.text);
    return Skinned(label);
}

wxKDSpinCtrl* KDGYModulePanel::AddSpin(wxWindow* parent, int id, const wxRect& area, int min,
                                       int max, int initial, long extraStyle)
{
    auto* spin = new wxKDSpinCtrl(parent, id, area.GetPosition(), area.GetSize(),
                                  wxSP_ARROW_KEYS | extraStyle, min, max, initial);
    spin->SetFont(m_panelFont);
    // Set again after the font, so the control ends up with the requested area.
    spin->SetSize(area.GetSize());
    return spin;
}

wxKDChoice* KDGYModulePanel::AddChoice(wxWindow* parent, int id, const wxRect& area,
                                       const std::vector<wxString>& items)
{
    auto* choice = new wxKDChoice(parent, id, area.GetPosition(), area.GetSize());
    choice->SetFont(m_panelFont);
    choice->SetForegroundColour(m_colours.text);
    for (const wxString& item : items)
        choice->Append(item);
    // Index 0 has to exist, so `items` must not be empty.
    choice->SetSelection(0);
    return choice;
}

wxkdKnob* KDGYModulePanel::AddKnob(wxWindow* parent, int id, const wxRect& area, int min, int max)
{
    auto* knob = new wxkdKnob(parent, id, min, max, static_cast<std::uint32_t>(-1), 240.0, 300.0,
                              0, kKnobConstructionColour, false, false, min, max,
                              kKnobConstructionColour, m_colours.systemBackground,
                              area.GetPosition(), area.GetSize(), wxWANTS_CHARS);
    knob->SetDrawMode(wxkdKnob::DRAW_VECTOR);
    if (m_knobValueColour.IsOk())
        knob->SetValueColour(m_knobValueColour);
    if (m_knobTrackColour.IsOk())
        knob->SetTrackColour(m_knobTrackColour);
    knob->SetShowIndicator(false);
    return Skinned(knob);
}

wxkdGauge* KDGYModulePanel::AddGauge(wxWindow* parent, int id, const wxRect& area, int min,
                                     int max, int initial)
{
    auto* gauge = new wxkdGauge(parent, id, min, max, initial, area.GetPosition(), area.GetSize());
    // Reads m_theme, which CreateModulePanel stores near its end, so a gauge cannot be made before
    // that.
    SetGaugeColours(*gauge, m_theme);
    return gauge;
}

void KDGYModulePanel::vNotifyModuleChanged()
{
    vPostPanelEvent(m_frame.moduleChangedEvent, m_index);
}

void KDGYModulePanel::vPostPanelEvent(wxEventType type, int integer)
{
    // The panel was created with wxID_ANY, so its id is generated by wx and tells a receiver
    // little. The event object identifies the panel, and a module change also carries its index.
    wxCommandEvent event(type, GetId());
    event.SetEventObject(this);
    event.SetInt(integer);
    GetEventHandler()->ProcessEvent(event);
}

bool KDGYModulePanel::HasBody() const
{
    // The window itself is the record that the body was built; there is no flag to keep in step.
    // FindWindow also finds hidden children, so a collapsed body counts.
    return FindWindow(m_frame.bodyId) != nullptr;
}

void KDGYModulePanel::vBuildBodyIfMissing()
{
    // Keeps the present state: on a collapsed panel the body is built and then hidden.
    vBuildBodyIfMissing(IsExpanded());
}

// The body is built shown, so its native controls take their style while
// their window is on screen, and is hidden afterwards unless it is to show.
void KDGYModulePanel::vBuildBodyIfMissing(bool shown)
{
    if (HasBody())
        return;
    vBuildBody();
    // Relies on vBuildBody having created the window with this id; the result is not tested for
    // null.
    if (!shown)
        FindWindow(m_frame.bodyId)->Hide();
    // Comes last because new controls hold only their starting values until the module is copied
    // into them.
    vUpdateControls();
}

void KDGYModulePanel::vSetExpanded(bool expand, bool notify)
{
    // Passes true instead of asking IsExpanded, which still answers false here because
    // m_sizeCurrent changes only further down.
    if (expand)
        vBuildBodyIfMissing(true);
    auto* hide = Find<wxKDBitmapButton>(m_frame.hideId);
    wxWindow* body = FindWindow(m_frame.bodyId);
    // Collapsing a panel whose body was never built ends here: it is collapsed already, so nothing
    // changes and no event is posted.
    if (!hide || !body)
        return;
    hide->SetBitmapLabel(expand ? m_bmpHideSelected : m_bmpHideDefault);
    body->Show(expand);
    // Has to change before the best size is invalidated, since DoGetBestSize returns it and wx
    // caches the answer. vOnPaint chooses its picture by it too.
    m_sizeCurrent = expand ? m_sizeExpanded : m_sizeCollapsed;
    InvalidateBestSize();
    Layout();
    // Measures the shown children, so the body must have been shown or hidden by now.
    Fit();
    // Posted last, so a receiver that lays out its window at once meets the final size.
    if (notify)
        vPostPanelEvent(m_frame.resizedEvent, 0);
}

wxColour KDGYModulePanel::ThemeColour(const wxString& key, const wxColour& fallback) const
{
    // A missing theme gives an invalid colour, so the one test below covers both a missing theme
    // and a missing key.
    const wxColour themed = m_theme ? m_theme->GetColour(key) : wxColour();
    return themed.IsOk() ? themed : fallback;
}

void KDGYModulePanel::vShowReceiverStep(bool inStep)
{
    if (auto* mark = Find<KDGYReceiverStepMark>(m_frame.stepMarkId))
        mark->vShowInStep(inStep);
}

bool KDGYModulePanel::IsReceiverInStep() const
{
    const auto* mark = Find<KDGYReceiverStepMark>(m_frame.stepMarkId);
    // A panel without a mark counts as not in step.
    return mark && mark->IsInStep();
}

bool KDGYModulePanel::IsExpanded() const
{
    // The state is read from the sizes, so the frame's expanded height must differ from the
    // collapsed 40; otherwise the panel would count as expanded all the time.
    return m_sizeCurrent == m_sizeExpanded;
}

void KDGYModulePanel::vToggleExpanded()
{
    vSetExpanded(m_sizeCurrent == m_sizeCollapsed, true);
}

void KDGYModulePanel::vSetMonitor(bool active)
{
    if (auto* gauge = Find<wxkdGauge>(m_frame.gaugeId)) {
        gauge->SetActive(active);
        gauge->Refresh();
    }
    // Switching on leaves the label as it is; the text changes with the next new value that is
    // drawn.
    if (active)
        return;
    if (auto* value = Find<wxKDStaticText>(m_frame.valueId))
        value->SetLabel("---");
}

void KDGYModulePanel::vSetSpin(int id, int value)
{
    // A spin in a body or sub-panel that is not built yet is passed over; the module keeps the
    // value until the control exists.
    if (auto* spin = Find<wxKDSpinCtrl>(id))
        spin->SetValue(value);
}

void KDGYModulePanel::vShowEnabled(bool enabled)
{
    if (auto* enable = Find<wxKDBitmapButton>(m_frame.enableId))
        enable->SetBitmapLabel(enabled ? m_bmpEnabled : m_bmpDisabled);
}

void KDGYModulePanel::vShowOutputValue(int value, bool redraw)
{
    // The gauge doubles as the memory of the last value, so a repeated report costs one comparison
    // and no repaint.
    if (!m_outputGauge || value == m_outputGauge->GetValue())
        return;
    m_outputGauge->SetValue(value);
    if (!redraw)
        return;
    wxkdRepaintLive(m_paintPacer, *m_outputGauge);
    // The text is set without painting, so that the label's repaint goes through the pacer like
    // the gauge's.
    m_outputValue->SetLabelUnpainted(DecimalText(value));
    wxkdRepaintLive(m_paintPacer, *m_outputValue);
}


void KDGYModulePanel::Fit()
{
    SetSize(FittedSizeOfShownChildren(*this));
}

// The picture covers the whole panel.
void KDGYModulePanel::vOnPaint(wxPaintEvent&)
{
    PaintPanelPicture(*this, IsExpanded() ? m_painterExpanded.GetBitmap() : m_painterCollapsed.GetBitmap());
}

bool KDGYModulePanel::IsFromShownControl(const wxEvent& event) const
{
    // Climbs from the control to the panel and stops before testing the panel itself. An event
    // without a window as its object skips the loop and counts as shown.
    for (auto* window = wxDynamicCast(event.GetEventObject(), wxWindow); window && window != this;
         window = window->GetParent())
        if (!window->IsShown())
            return false;
    return true;
}
