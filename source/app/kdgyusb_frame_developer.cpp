#include "kdgyusb_frame.h"

#include "CKDGYDebugDialog.h"

#include <wx/menu.h>

// The developer menu exists only when the settings file asks for it.
void KDGYUSB_frame::vAddDeveloperMenu(wxMenuBar* menuBar)
{
    if (!m_developer)
        return;
    auto* menu = new wxMenu;
    menu->AppendCheckItem(ID_BUFFERS, "&Buffers", "See usb buffers");
    menu->Append(ID_DUMP_PERFORMANCE, "&Dump Performance", "Dump Performance to File");
    menu->Append(ID_SEND_ALL, "&send all", "Send all modules");
    menu->Append(ID_CHECKSUM, "&Checksum", "Firmware Checksum");
    menu->AppendCheckItem(ID_ADVANCED, "&Advanced", "Show Advanced Functions");
    menuBar->Append(menu, "&Developer");
}

// "&Buffers" shows the hidden debug dialog, and hides it again.
void KDGYUSB_frame::vToggleDebugDialog()
{
    m_debugDialog->Show(!m_debugDialog->IsShown());
}
