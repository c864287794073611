#include "kdgyusb_frame.h"

#include "CKDGYDebugDialog.h"
#include "wxkdGYUSBList.h"
#include "wxkdUSBConnection.h"

#include <wx/menu.h>
#include <wx/toolbar.h>

#include <cstdio>

namespace {

constexpr int kTickMilliseconds = 200;

} // namespace

// The main link window talks to the current receiver; the list manager probes
// every receiver on a link of its own and is handed the main link so that it
// recognises, and can close, the receiver in use.
void KDGYUSB_frame::vCreateReceiverLinks()
{
    m_usb = new wxkdUSBConnection(this, ID_USB_CONNECTION);
    m_usb->Start();
    m_usbList = new wxkdGYUSBList(this, ID_USB_LIST, &m_usb->Link());
}

void KDGYUSB_frame::vCreateDebugDialog()
{
    m_debugDialog = new CKDGYDebugDialog(this, &m_usb->Link(), ID_DEBUG_DIALOG, "debug Dialog",
                                         wxDefaultPosition, wxSize(200, 200),
                                         wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
}

// The last steps of construction: the tick starts and the first look for
// receivers begins, making the first one that answers current.
void KDGYUSB_frame::vStartReceiverConversation()
{
    m_justConnected = 1;
    m_preset.SetModified(0);
    m_tickTimer.StartOnce(kTickMilliseconds);
    m_noResponseCount = 0;
    m_tickCount = 0;

    m_usb->Hide();
    m_usbList->Hide();
    m_usbList->Refresh(true, false);
}

void KDGYUSB_frame::vOnTick(wxTimerEvent&)
{
    m_debugDialog->vShowTraffic();
    vSetConnectedState(m_usb->Link().IsConnected());
    m_tickTimer.StartOnce(kTickMilliseconds);
}

void KDGYUSB_frame::vOnListEvent(wxCommandEvent& event)
{
    if (event.GetEventType() == wxEVT_USB_LIST_REFRESHED) {
        std::printf("*** got list refreshed event!\n");
        return;
    }
    std::printf("** got usb device changed to %d\n", event.GetId());
    m_usbList->GetCurrent(m_current);
}

// Starts over with the receivers: the main link is closed at once, every
// receiver is probed again and the first one that answers becomes current.
void KDGYUSB_frame::vResetAll()
{
    if (m_usbList)
        m_usbList->Refresh(true, true);
}

void KDGYUSB_frame::vSetConnectedState(bool connected)
{
    wxMenuBar* menuBar = GetMenuBar();
    menuBar->SetLabel(ID_CONNECT, connected ? "&Disconnect" : "&Connect");
    for (int id : {ID_RENAME_RECEIVER, ID_IDENTIFY_RECEIVER, ID_FIRMWARE_UPDATE,
                   ID_ERASE_PRESET_MEMORY})
        menuBar->Enable(id, connected);
}

void KDGYUSB_frame::vUpdateMonitorTool()
{
    GetToolBar()->SetToolNormalBitmap(ID_MONITOR, m_monitor ? m_bmpMonitorOn : m_bmpMonitorOff);
    GetMenuBar()->Check(ID_MONITOR, m_monitor != 0);
}

// Every edit made in a panel marks the preset as changed and shows it in the
// title.
void KDGYUSB_frame::vOnModuleChanged(wxCommandEvent&)
{
    m_preset.SetModified(1);
    vUpdateTitle();
}
