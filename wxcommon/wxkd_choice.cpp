/*
 * Keeps a list of strings and one selected index, and draws the selected string in a box with an
 * arrow. The popup menu and the stepping keys both end in ChooseByUser, which changes the index
 * and sends the event; SetSelection changes the same index silently. m_selection is either
 * wxNOT_FOUND or a valid index into m_items, and since items are only ever appended, a valid index
 * stays valid.
 */
#include "wxkd_choice.h"

#include "wxkd_wheel.h"

#include <algorithm>
#include <wx/dcbuffer.h>
#include <wx/settings.h>

wxIMPLEMENT_DYNAMIC_CLASS(wxKDChoice, wxControl);

wxBEGIN_EVENT_TABLE(wxKDChoice, wxControl)
    EVT_PAINT(wxKDChoice::OnPaint)
    EVT_ERASE_BACKGROUND(wxKDChoice::OnEraseBackground)
    EVT_LEFT_DOWN(wxKDChoice::OnLeftDown)
    EVT_MOUSEWHEEL(wxKDChoice::OnWheel)
    EVT_KEY_DOWN(wxKDChoice::OnKeyDown)
    EVT_SET_FOCUS(wxKDChoice::OnFocus)
    EVT_KILL_FOCUS(wxKDChoice::OnFocus)
wxEND_EVENT_TABLE()

namespace {

constexpr int kTextMargin = 5;
constexpr int kArrowWidth = 7;
constexpr int kArrowMargin = 5;
constexpr int kCornerRadius = 3;
const wxColour kBoxColour(255, 255, 255);
const wxColour kBorderColour(160, 166, 172);
const wxColour kArrowColour(62, 67, 71);

}

wxKDChoice::wxKDChoice(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                       long style, const wxValidator& validator, const wxString& name)
{
    Create(parent, id, pos, size, style, validator, name);
}

bool wxKDChoice::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                        long style, const wxValidator& validator, const wxString& name)
{
    // wxAutoBufferedPaintDC in OnPaint requires this style. The system then erases nothing, so
    // Draw has to cover the whole client area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE | wxWANTS_CHARS, validator,
                           name))
        return false;
    // The commands of the popup menu arrive at this window; the bound ids cover items 0 to 999.
    Bind(wxEVT_MENU, &wxKDChoice::OnMenu, this, kFirstMenuId, kLastMenuId);
    SetInitialSize(size);
    return true;
}

int wxKDChoice::Append(const wxString& item)
{
    m_items.Add(item);
    // wxWidgets caches the best size, and a longer item may widen it.
    InvalidateBestSize();
    Refresh();
    return static_cast<int>(m_items.size()) - 1;
}

wxString wxKDChoice::GetString(unsigned int n) const
{
    return n < m_items.size() ? m_items[n] : wxString();
}

wxString wxKDChoice::GetStringSelection() const
{
    return m_selection == wxNOT_FOUND ? wxString() : m_items[m_selection];
}

void wxKDChoice::SetSelection(int n)
{
    // With three items, 0 to 2 are kept, while 3 or -5 become wxNOT_FOUND.
    const int selection = n >= 0 && n < static_cast<int>(m_items.size()) ? n : wxNOT_FOUND;
    if (selection == m_selection)
        return;
    m_selection = selection;
    Refresh();
}

std::unique_ptr<wxMenu> wxKDChoice::CreatePopupMenu() const
{
    auto menu = std::make_unique<wxMenu>();
    for (size_t n = 0; n < m_items.size(); ++n) {
        menu->AppendCheckItem(MenuId(static_cast<int>(n)), m_items[n]);
        menu->Check(MenuId(static_cast<int>(n)), static_cast<int>(n) == m_selection);
    }
    return menu;
}

void wxKDChoice::Draw(wxDC& dc)
{
    const wxSize size = GetClientSize();
    // Without a background picture the corners outside the rounded box would keep stale pixels, so
    // they take the parent's colour.
    if (!DrawBackgroundBitmap(dc)) {
        dc.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour()
                                             : GetBackgroundColour()));
        dc.Clear();
    }
    const bool focused = HasFocus();
    dc.SetPen(wxPen(focused ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT) : kBorderColour));
    dc.SetBrush(wxBrush(kBoxColour));
    dc.DrawRoundedRectangle(0, 0, size.x, size.y, kCornerRadius);

    // At 80 x 23 pixels arrowLeft is 80 - 5 - 7 = 68 and middle is 11, giving a triangle with
    // corners (68, 9), (75, 9) and (71, 13).
    const int arrowLeft = size.x - kArrowMargin - kArrowWidth;
    const int middle = size.y / 2;
    dc.SetPen(wxPen(kArrowColour));
    dc.SetBrush(wxBrush(kArrowColour));
    const wxPoint arrow[] = {wxPoint(arrowLeft, middle - 2), wxPoint(arrowLeft + kArrowWidth, middle - 2),
                             wxPoint(arrowLeft + kArrowWidth / 2, middle + 2)};
    dc.DrawPolygon(3, arrow);

    if (m_selection != wxNOT_FOUND) {
        dc.SetFont(GetFont());
        dc.SetTextForeground(GetForegroundColour());
        // Two pixels stay free before the arrow: at a width of 80 the text gets 68 - 5 - 2 = 61
        // pixels, and a longer one ends in an ellipsis.
        const int textWidth = arrowLeft - kTextMargin - 2;
        const wxString text =
            wxControl::Ellipsize(m_items[m_selection], dc, wxELLIPSIZE_END, textWidth);
        const wxSize extent = dc.GetTextExtent(text);
        dc.DrawText(text, kTextMargin, (size.y - extent.y) / 2);
        dc.SetFont(wxNullFont);
    }
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
}

wxSize wxKDChoice::DoGetBestClientSize() const
{
    int widest = 0;
    int height = GetCharHeight();
    for (const wxString& item : m_items) {
        const wxSize extent = GetTextExtent(item);
        widest = std::max(widest, extent.x);
        height = std::max(height, extent.y);
    }
    // Uses the same spacing as Draw, so the widest item fits uncut: a text of 50 pixels gives a
    // width of 69, from which Draw works back to 50.
    return wxSize(kTextMargin + widest + 2 + kArrowWidth + kArrowMargin, height + 6);
}

void wxKDChoice::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void wxKDChoice::OnEraseBackground(wxEraseEvent&)
{
}

void wxKDChoice::OnLeftDown(wxMouseEvent&)
{
    // The event is not skipped, so the focus has to be taken here for the keys to work once the
    // menu has closed.
    SetFocus();
    ShowPopup();
}

// The wheel never changes a choice: a choice scrolled past by accident would
// switch a module's mode. It scrolls the area around the choice instead.
void wxKDChoice::OnWheel(wxMouseEvent& event)
{
    if (!wxkdScrollAncestor(this, event))
        event.Skip();
}

// Up and down step through the items, as on the system's choices; Tab still
// moves the focus on.
void wxKDChoice::OnKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_UP:
        Step(-1);
        break;
    case WXK_DOWN:
        Step(+1);
        break;
    case WXK_SPACE:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_F4:
        ShowPopup();
        break;
    default:
        event.Skip();
        break;
    }
}

void wxKDChoice::OnMenu(wxCommandEvent& event)
{
    ChooseByUser(event.GetId() - kFirstMenuId);
}

void wxKDChoice::OnFocus(wxFocusEvent& event)
{
    // The border colour depends on the focus, so gaining and losing it both repaint. Skipping the
    // event leaves wxWidgets its own focus handling.
    Refresh();
    event.Skip();
}

void wxKDChoice::ShowPopup()
{
    if (m_items.empty())
        return;
    const std::unique_ptr<wxMenu> menu = CreatePopupMenu();
    // PopupMenu does not take ownership; the local pointer keeps the menu alive during the call
    // and frees it afterwards. The menu opens at the lower edge of the control.
    PopupMenu(menu.get(), 0, GetClientSize().y);
}

void wxKDChoice::Step(int by)
{
    if (m_items.empty())
        return;
    const int last = static_cast<int>(m_items.size()) - 1;
    // With nothing selected the step starts just outside the list: among three items, down goes
    // from -1 to 0 and up from 3 to 2. At either end the clamp returns the current index, which
    // ChooseByUser ignores.
    const int from = m_selection == wxNOT_FOUND ? (by > 0 ? -1 : last + 1) : m_selection;
    const int to = std::clamp(from + by, 0, last);
    ChooseByUser(to);
}

void wxKDChoice::ChooseByUser(int n)
{
    if (n < 0 || n >= static_cast<int>(m_items.size()) || n == m_selection)
        return;
    // Set before the event goes out, so a handler that calls GetSelection sees the new choice.
    m_selection = n;
    Refresh();
    wxCommandEvent event(wxEVT_CHOICE, GetId());
    event.SetEventObject(this);
    event.SetInt(n);
    event.SetString(m_items[n]);
    ProcessWindowEvent(event);
}
