// The receiver box on the main window's toolbar: whether the main link is
// connected, a Scan button and the list of receivers the list manager found,
// "No Device" first; a receiver in its boot loader is marked as such. Choosing a row makes that receiver current and tells the
// parent with wxEVT_USB_CURRENT_CHOSEN, as the list manager does.
//
// While a refresh of the list runs the control is busy: a scan or a choice
// made meanwhile is queued and carried out when the refresh ends. A refresh
// started by the user locks the control as well (button "Busy..", list
// disabled); the main window's own refreshes leave it usable.
#pragma once

#include "panel_painter.h"
#include "wxkd_cached_attributes.h"

#include <wx/control.h>
#include <wx/font.h>

class ThemeRegistry;
class UsbLink;
class wxChoice;
class wxKDButton;
class wxKDStaticText;
class wxkdGYUSBList;
struct ReceiverEntry;

class KDGYInfo_Control : public wxkdCachedDefaultAttributes<wxControl>
{
public:
    enum {
        ID_PANEL = 890,
        ID_SCAN_BUTTON = 891,
        ID_LIST = 895,
        ID_STATUS_TEXT = 898,
    };

    KDGYInfo_Control() = default;
    // `usbList`, `mainLink` and `theme` are not owned; `usbList` and `theme` may be null.
    KDGYInfo_Control(wxWindow* parent, wxkdGYUSBList* usbList, UsbLink* mainLink,
                     ThemeRegistry* theme);
    bool Create(wxWindow* parent, wxkdGYUSBList* usbList, UsbLink* mainLink, ThemeRegistry* theme);

    // Rebuilds the rows from the list manager and selects its current receiver.
    void vRefreshList();
    // The whole text of the chosen row, as the tip of the list box.
    void vNameChosenRowInTip();
    // Enters or leaves the busy state; leaving it carries out a queued scan or,
    // failing that, a queued choice.
    void vSetScanBusy(bool busy, bool lock);
    void vSetConnected(bool connected);

    void vOnScan(wxCommandEvent& event);
    void vOnChoice(wxCommandEvent& event);

private:
    static wxString RowText(const ReceiverEntry& entry, int index);
    void vBuildLook();
    void vStartScan();
    void vChoose(int row);
    void vOnEraseBackground(wxEraseEvent& event);

    int m_busy = 0;
    unsigned char m_locked = 0;
    unsigned char m_queuedScan = 0;
    int m_queuedChoice = -1;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    UsbLink* m_mainLink = nullptr;
    ThemeRegistry* m_theme = nullptr;
    PanelPainter m_painter;
    wxKDButton* m_scanButton = nullptr;
    wxChoice* m_list = nullptr;
    wxKDStaticText* m_statusText = nullptr;
    wxFont m_font;
    wxkdGYUSBList* m_usbList = nullptr;

    wxDECLARE_DYNAMIC_CLASS(KDGYInfo_Control);
    wxDECLARE_EVENT_TABLE();
};
