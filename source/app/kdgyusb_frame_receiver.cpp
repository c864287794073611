#include "kdgyusb_frame.h"

#include <wx/menu.h>
#include <wx/toolbar.h>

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
