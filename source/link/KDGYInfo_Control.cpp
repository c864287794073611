#include "KDGYInfo_Control.h"

#include "theme_registry.h"
#include "wxkdGYUSBList.h"
#include "wxkdUSBConnection.h"
#include "wxkd_button.h"
#include "wxkd_panel.h"
#include "wxkd_static_text.h"

#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include <cstdio>

namespace {

const wxSize kControlSize(150, 50);
const wxSize kStatusTextSize(80, 16);
const wxColour kConnectedColour(20, 200, 20, 255);
const wxColour kDisconnectedColour(255, 0, 0);
const char* const kConnectedText = "Connected";
const char* const kDisconnectedText = "Disconnected";

// The status text's box: its own size, widened where its font needs more room
// for either state's words. The box never changes after that, so a new state
// only repaints the text: a text that fitted itself to "Disconnected" at the
// first tick made GTK lay out the whole window again, just after it first
// appeared.
wxSize StatusTextBox(const wxWindow& text)
{
    wxSize box = kStatusTextSize;
    for (const char* words : {kConnectedText, kDisconnectedText})
        box.IncTo(text.GetTextExtent(words));
    return box;
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(KDGYInfo_Control, wxControl);

wxBEGIN_EVENT_TABLE(KDGYInfo_Control, wxControl)
    EVT_ERASE_BACKGROUND(KDGYInfo_Control::vOnEraseBackground)
wxEND_EVENT_TABLE()

KDGYInfo_Control::KDGYInfo_Control(wxWindow* parent, wxkdGYUSBList* usbList, UsbLink* mainLink,
                                   ThemeRegistry* theme)
{
    Create(parent, usbList, mainLink, theme);
}

bool KDGYInfo_Control::Create(wxWindow* parent, wxkdGYUSBList* usbList, UsbLink* mainLink,
                              ThemeRegistry* theme)
{
    if (!wxControl::Create(parent, wxID_ANY, wxDefaultPosition, kControlSize, wxBORDER_NONE,
                           wxDefaultValidator, "control"))
        return false;
    m_usbList = usbList;
    m_mainLink = mainLink;
    m_theme = theme;
    GetClientSize(&m_clientWidth, &m_clientHeight);
    vBuildLook();
    vRefreshList();
    vSetScanBusy(false, false);
    Bind(wxEVT_BUTTON, &KDGYInfo_Control::vOnScan, this, ID_SCAN_BUTTON);
    Bind(wxEVT_CHOICE, &KDGYInfo_Control::vOnChoice, this, ID_LIST);
    return true;
}

// A plain box of the window's background colour carries the status text, the
// button and the list; each skinned child gets the piece of it under itself.
void KDGYInfo_Control::vBuildLook()
{
    wxColour background = GetBackgroundColour();
    wxColour shadow(0, 100, 100, 200);
    wxColour border(255, 255, 255, 0);
    m_font = *wxNORMAL_FONT;
    if (m_theme) {
        background = m_theme->GetColour("system_background");
        shadow = m_theme->GetColour("default_shadow");
        border = m_theme->GetColour("kd_color_panel_border");
        m_font = m_theme->GetFont("kd_font_normal");
    }

    m_painter.SetShape(0, 0, 0);
    m_painter.SetTileColour(background, m_clientWidth, m_clientHeight);
    m_painter.SetSize(m_clientWidth, m_clientHeight);
    m_painter.SetBackgroundColour(background);
    m_painter.SetShadowColour(shadow);
    m_painter.SetBorderColour(border);

    auto* panel = new wxKDPanel(this, ID_PANEL, wxPoint(0, 0), kControlSize, wxBORDER_NONE, "panel");
    const wxBitmap& painted = m_painter.GetBitmap();
    if (painted.IsOk())
        panel->SetBackgroundBitmap(painted.GetSubBitmap(wxRect(wxPoint(0, 0), kControlSize)));

    m_statusText = new wxKDStaticText(panel, ID_STATUS_TEXT, kConnectedText, wxPoint(5, 7),
                                      kStatusTextSize, wxST_NO_AUTORESIZE, "staticText");
    m_statusText->SetForegroundColour(wxColour(0, 255, 0));
    m_scanButton = new wxKDButton(panel, ID_SCAN_BUTTON, "Scan", wxPoint(85, 3), wxSize(60, 20), 0,
                                  wxDefaultValidator, "button");
    m_list = new wxChoice(panel, ID_LIST, wxPoint(5, 26), wxSize(140, 23), wxArrayString(), 0,
                          wxDefaultValidator, "choice");

    const wxBitmap& panelPicture = panel->GetBackgroundBitmap();
    if (panelPicture.IsOk()) {
        m_statusText->SetBackgroundBitmap(panelPicture.GetSubBitmap(m_statusText->GetRect()));
        m_scanButton->SetBackgroundBitmap(panelPicture.GetSubBitmap(m_scanButton->GetRect()));
    }
    for (wxWindow* child : {static_cast<wxWindow*>(m_statusText), static_cast<wxWindow*>(m_scanButton),
                            static_cast<wxWindow*>(m_list)})
        child->SetFont(m_font);
    m_statusText->SetSize(StatusTextBox(*m_statusText));
}

void KDGYInfo_Control::vOnEraseBackground(wxEraseEvent& event)
{
    const wxBitmap& painted = m_painter.GetBitmap();
    if (!painted.IsOk() || painted.GetWidth() <= 0 || painted.GetHeight() <= 0)
        return;
    if (wxDC* dc = event.GetDC()) {
        dc->DrawBitmap(painted, 0, 0);
        return;
    }
    wxClientDC dc(this);
    dc.DrawBitmap(painted, 0, 0);
}

// A receiver in its boot loader has no name to give: its row says what it is,
// first, since the closed list shows only the row's beginning.
wxString KDGYInfo_Control::RowText(const ReceiverEntry& entry, int index)
{
    if (entry.bootLoader)
        return wxString::Format("in boot loader: Gyrot USB %d", index + 1);
    const std::string name = ShownReceiverName(entry.friendlyName);
    if (name.empty())
        return wxString::Format("Gyrot USB %d", index + 1);
    return wxString::Format("Gyrot USB - %s", wxString(name));
}

void KDGYInfo_Control::vRefreshList()
{
    m_list->Clear();
    std::printf("---------refreshing list\n");
    if (!m_usbList)
        return;
    m_list->Append("No Device");
    const std::vector<ReceiverEntry>& entries = m_usbList->Entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        m_list->Append(RowText(entries[i], static_cast<int>(i)));
    m_list->SetSelection(m_usbList->GetCurrentIndex() + 1);
    vNameChosenRowInTip();
}

// The box is too narrow for most names; its tip tells the whole row.
void KDGYInfo_Control::vNameChosenRowInTip()
{
    m_list->SetToolTip(m_list->GetStringSelection());
}

// Queued work runs only when the busy state ends: a choice carried out while a
// refresh still runs would be overwritten by the list that refresh produces.
void KDGYInfo_Control::vSetScanBusy(bool busy, bool lock)
{
    m_busy = busy;
    if (busy && lock) {
        m_locked = 1;
        m_scanButton->Disable();
        m_scanButton->SetLabel("Busy..");
        m_list->Disable();
    } else if (!busy && m_locked) {
        m_locked = 0;
        m_scanButton->Enable();
        m_scanButton->SetLabel("Scan");
        m_list->Enable();
    }
    if (busy)
        return;
    if (m_queuedScan) {
        std::printf("**Executing queued up scan..\n");
        m_queuedScan = 0;
        vStartScan();
        return;
    }
    if (m_queuedChoice >= 0 && m_usbList) {
        const int choice = m_queuedChoice;
        std::printf("*********Executing queued up selection : %d\n", choice);
        m_queuedChoice = -1;
        vChoose(choice);
        vRefreshList();
    }
}

// The main window tells the state at every tick; the text is repainted only
// when it changes, so an idle editor draws nothing.
void KDGYInfo_Control::vSetConnected(bool connected)
{
    const wxColour colour = connected ? kConnectedColour : kDisconnectedColour;
    const wxString text = connected ? kConnectedText : kDisconnectedText;
    if (m_statusText->GetLabel() == text && m_statusText->GetForegroundColour() == colour)
        return;
    m_statusText->SetForegroundColour(colour);
    m_statusText->SetLabel(text);
    m_statusText->Refresh();
}

void KDGYInfo_Control::vOnScan(wxCommandEvent&)
{
    if (m_busy) {
        std::printf("*Can't scan yet, i'm busy...\n");
        m_queuedScan = 1;
        return;
    }
    vStartScan();
}

// A scan closes the main link at once; the user then chooses the receiver.
void KDGYInfo_Control::vStartScan()
{
    if (!m_usbList)
        return;
    vSetScanBusy(true, true);
    m_usbList->Refresh(false, true);
}

void KDGYInfo_Control::vOnChoice(wxCommandEvent& event)
{
    const int row = event.GetSelection();
    std::printf("choice made: %d\n", row);
    vNameChosenRowInTip();
    if (m_busy) {
        m_queuedChoice = row;
        std::printf("***** have to queue selection: %d\n", row);
        return;
    }
    if (m_usbList)
        vChoose(row);
}

// Row 0 is "No Device": the main window is then told -1 and has no receiver.
void KDGYInfo_Control::vChoose(int row)
{
    m_usbList->SetCurrentIndex(row - 1);
    wxkdUSBEvent chosen(wxEVT_USB_CURRENT_CHOSEN, row - 1);
    chosen.SetEventObject(this);
    if (GetParent())
        GetParent()->GetEventHandler()->ProcessEvent(chosen);
}
