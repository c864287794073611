#include "kdgyusb_frame.h"

#include "CKDGYDebugDialog.h"
#include "developer_files.h"
#include "user_dialogs.h"
#include "wxkdUSBConnection.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <cstdio>
#include <optional>

namespace {

enum class ButtonAction { SendCommand, SendCommandThenLetGo, DownloadHexFile, AskPresetNames };

struct DeveloperButton {
    int id;
    const char* label;
    ButtonAction action;
    UsbCommand command;  // for the two sending actions
};

// The row's buttons from left to right; a spacer stands before "Get Module".
constexpr DeveloperButton kDeveloperButtons[] = {
    {ID_PING_BUTTON, "Ping", ButtonAction::SendCommand, UsbCommand::Ping},
    {ID_BOOT_BUTTON, "Boot", ButtonAction::SendCommand, UsbCommand::Boot},
    {ID_PREPARE_DOWNLOAD_BUTTON, "Prepare Down.", ButtonAction::SendCommand,
     UsbCommand::PrepareForDownload},
    {ID_CHECKSUM_BUTTON, "Checksum", ButtonAction::SendCommand, UsbCommand::Checksum},
    {ID_ERASE_BUTTON, "Erase", ButtonAction::SendCommand, UsbCommand::Erase},
    {ID_DOWNLOAD_BUTTON, "Download...", ButtonAction::DownloadHexFile, {}},
    {ID_SOFT_RESET_BUTTON, "Soft Reset", ButtonAction::SendCommandThenLetGo,
     UsbCommand::SoftReset},
    {ID_REBOOT_BUTTON, "Reboot", ButtonAction::SendCommandThenLetGo, UsbCommand::Reset},
    {ID_GET_MODULE_BUTTON, "Get Module", ButtonAction::AskPresetNames, {}},
};

const DeveloperButton* FindDeveloperButton(int id)
{
    for (const DeveloperButton& button : kDeveloperButtons)
        if (button.id == id)
            return &button;
    return nullptr;
}

constexpr int kRowMinWidth = 800;
constexpr int kSpacerBeforeGetModule = 20;
// Room around a button's label beyond the exact fit.
constexpr int kButtonPadding = 14;

// The receiver takes a firmware image as file 1.
constexpr int kFirmwareFileId = 1;

// Slots whose names "Get Module" asks for.
constexpr unsigned char kProbedPresetSlots[] = {2, 5};

} // namespace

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
    for (const int id : {ID_ADVANCED, ID_CHECKSUM, ID_DUMP_PERFORMANCE})
        Bind(wxEVT_MENU, &KDGYUSB_frame::vOnMenu, this, id);
}

// The row of raw receiver commands above the editor area, hidden until
// "&Advanced" shows it. The buttons are sized to their labels with a little
// room: at the toolkit's usual button width the nine would be wider than the
// window.
void KDGYUSB_frame::vAddDeveloperRow(wxSizer* mainSizer)
{
    if (!m_developer)
        return;
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->SetMinSize(kRowMinWidth, -1);
    for (const DeveloperButton& button : kDeveloperButtons) {
        if (button.id == ID_GET_MODULE_BUTTON)
            row->AddSpacer(kSpacerBeforeGetModule);
        auto* control = new wxButton(this, button.id, button.label, wxDefaultPosition,
                                     wxDefaultSize, wxBU_EXACTFIT, wxDefaultValidator, "button");
        control->SetMinSize(control->GetBestSize() + wxSize(kButtonPadding, 0));
        control->Hide();
        row->Add(control, 0, wxALL, 2);
    }
    mainSizer->Add(row, 0, wxALL, 0);
    Bind(wxEVT_BUTTON, &KDGYUSB_frame::vOnDebugButton, this, ID_FIRST_DEVELOPER_BUTTON,
         ID_LAST_DEVELOPER_BUTTON);
}

// "&Buffers" shows the hidden debug dialog, and hides it again.
void KDGYUSB_frame::vToggleDebugDialog()
{
    CKDGYDebugDialog& dialog = DebugDialog();
    dialog.Show(!dialog.IsShown());
}

// "&Advanced": the developer buttons follow the item's check mark. They are
// looked for among this window's own children, so that a control of a panel
// with the same id is never touched.
void KDGYUSB_frame::vShowDeveloperButtons(bool show)
{
    for (const DeveloperButton& button : kDeveloperButtons)
        for (wxWindow* child : GetChildren())
            if (child->GetId() == button.id && child->GetName() == "button")
                child->Show(show);
    vRelayout();
}

void KDGYUSB_frame::vSendFirmwareChecksum()
{
    UsbLink& link = m_usb->Link();
    if (link.IsConnected())
        link.SendCommand(UsbCommand::Checksum);
}

void KDGYUSB_frame::vDumpPerformance()
{
    WritePerformanceDump(PerformanceDumpFileName(m_localClock()));
}

// The buttons that send need a connected receiver and do nothing otherwise;
// "Download..." hands its file to the link whether or not one is connected.
void KDGYUSB_frame::vOnDebugButton(wxCommandEvent& event)
{
    const DeveloperButton* button = FindDeveloperButton(event.GetId());
    if (!button)
        return;
    if (button->action == ButtonAction::DownloadHexFile) {
        vDownloadPickedHexFile();
        return;
    }
    if (button->action == ButtonAction::AskPresetNames)
        std::printf(" testing get preset name #2\n");
    UsbLink& link = m_usb->Link();
    if (!link.IsConnected())
        return;
    switch (button->action) {
    case ButtonAction::SendCommand:
        link.SendCommand(button->command);
        break;
    // The reset reaches the receiver before the link lets go of it: the
    // receiver leaves the bus while it restarts.
    case ButtonAction::SendCommandThenLetGo:
        link.SendCommand(button->command);
        link.RequestDelayedDisconnect();
        break;
    case ButtonAction::AskPresetNames:
        for (const unsigned char slot : kProbedPresetSlots)
            if (link.SendCommandWithData(UsbCommand::GetPresetName, ReportBytes{slot}))
                m_requested.Asked(kPresetNameAnswer);
        break;
    case ButtonAction::DownloadHexFile:
        break;
    }
}

// "Download...": a raw download of a HEX file's image, without the boot loader
// steps of a firmware update. The link sends it one report per tick while a
// receiver is open.
void KDGYUSB_frame::vDownloadPickedHexFile()
{
    FileDialogRequest request;
    request.parent = this;
    request.title = "Select .hex file";
    request.folder = m_libraryPath + "/" + m_updatesPath;
    request.wildcard = "Hex Firmware files (*.hex)|*.hex|All  files (*.*)|*.*";
    request.style = wxFD_OPEN;
    const std::optional<wxString> path = Dialogs().AskFilePath(request);
    if (!path)
        return;

    UsbLink& link = m_usb->Link();
    link.ClearQueues();
    const FirmwareImage image = ReadPickedHexFile(path->ToStdString(wxConvLibc));
    const int checksum = ImageChecksum(image, kFirmwareChecksumLength);
    Dialogs().ShowMessage(wxString::Format("File checksum: 0x%0X", checksum), "Checksum",
                          wxOK | wxICON_EXCLAMATION, this);
    link.SetDownloadFile(image);
    link.SetDownloadFileId(kFirmwareFileId);
    link.StartDownload(true);
}
