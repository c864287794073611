#include "developer_tools.h"

#include "CKDGYDebugDialog.h"
#include "developer_files.h"
#include "main_window_ids.h"
#include "receiver_session.h"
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

DeveloperTools::DeveloperTools(wxWindow* window, ReceiverSession& session, bool developer, wxString updatesFolder,
                               std::function<wxDateTime()> localClock, std::function<void()> relayout)
    : m_window(window), m_session(session), m_developer(developer), m_updatesFolder(std::move(updatesFolder)),
      m_localClock(std::move(localClock)), m_relayout(std::move(relayout))
{
}

// The developer menu exists only when the settings file asks for it.
void DeveloperTools::AddMenu(wxMenuBar* menuBar) const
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

// The row of raw receiver commands above the editor area, hidden until
// "&Advanced" shows it. The buttons are sized to their labels with a little
// room: at the toolkit's usual button width the nine would be wider than the
// window.
void DeveloperTools::AddRow(wxSizer* mainSizer)
{
    if (!m_developer)
        return;
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->SetMinSize(kRowMinWidth, -1);
    for (const DeveloperButton& button : kDeveloperButtons) {
        if (button.id == ID_GET_MODULE_BUTTON)
            row->AddSpacer(kSpacerBeforeGetModule);
        auto* control = new wxButton(m_window, button.id, button.label, wxDefaultPosition, wxDefaultSize,
                                     wxBU_EXACTFIT, wxDefaultValidator, "button");
        control->SetMinSize(control->GetBestSize() + wxSize(kButtonPadding, 0));
        control->Hide();
        row->Add(control, 0, wxALL, 2);
    }
    mainSizer->Add(row, 0, wxALL, 0);
    m_window->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { OnButton(event.GetId()); },
                   ID_FIRST_DEVELOPER_BUTTON, ID_LAST_DEVELOPER_BUTTON);
}

bool DeveloperTools::RunCommand(int id, bool checked)
{
    switch (id) {
    case ID_BUFFERS:
        ToggleDebugDialog();
        return true;
    case ID_ADVANCED:
        ShowButtons(checked);
        return true;
    case ID_CHECKSUM:
        SendFirmwareChecksum();
        return true;
    case ID_DUMP_PERFORMANCE:
        DumpPerformance();
        return true;
    default:
        return false;
    }
}

void DeveloperTools::Log(const wxString& text)
{
    if (m_debugDialog)
        m_debugDialog->vAppendLog(text);
    else
        m_logWaiting += text;
}

void DeveloperTools::ShowTraffic()
{
    if (m_debugDialog)
        m_debugDialog->vShowTraffic();
}

// The lines logged until the dialog is made are waiting for it.
CKDGYDebugDialog& DeveloperTools::DebugDialog()
{
    if (!m_debugDialog) {
        m_debugDialog = new CKDGYDebugDialog(m_window, &m_session.Link(), ID_DEBUG_DIALOG, "debug Dialog",
                                             wxDefaultPosition, wxSize(200, 200),
                                             wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
        m_debugDialog->vAppendLog(m_logWaiting);
        m_logWaiting.clear();
    }
    return *m_debugDialog;
}

// "&Buffers" shows the hidden debug dialog, and hides it again.
void DeveloperTools::ToggleDebugDialog()
{
    CKDGYDebugDialog& dialog = DebugDialog();
    dialog.Show(!dialog.IsShown());
}

// "&Advanced": the developer buttons follow the item's check mark. They are
// looked for among the window's own children, so that a control of a panel
// with the same id is never touched.
void DeveloperTools::ShowButtons(bool show)
{
    for (const DeveloperButton& button : kDeveloperButtons)
        for (wxWindow* child : m_window->GetChildren())
            if (child->GetId() == button.id && child->GetName() == "button")
                child->Show(show);
    m_relayout();
}

void DeveloperTools::SendFirmwareChecksum()
{
    if (m_session.IsConnected())
        m_session.Link().SendCommand(UsbCommand::Checksum);
}

void DeveloperTools::DumpPerformance()
{
    WritePerformanceDump(PerformanceDumpFileName(m_localClock()));
}

// The buttons that send need a connected receiver and do nothing otherwise;
// "Download..." hands its file to the link whether or not one is connected.
void DeveloperTools::OnButton(int id)
{
    const DeveloperButton* button = FindDeveloperButton(id);
    if (!button)
        return;
    if (button->action == ButtonAction::DownloadHexFile) {
        DownloadPickedHexFile();
        return;
    }
    if (button->action == ButtonAction::AskPresetNames)
        std::printf(" testing get preset name #2\n");
    UsbLink& link = m_session.Link();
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
            m_session.AskPresetName(slot);
        break;
    case ButtonAction::DownloadHexFile:
        break;
    }
}

// "Download...": a raw download of a HEX file's image, without the boot loader
// steps of a firmware update. The link sends it one report per tick while a
// receiver is open.
void DeveloperTools::DownloadPickedHexFile()
{
    FileDialogRequest request;
    request.parent = m_window;
    request.title = "Select .hex file";
    request.folder = m_updatesFolder;
    request.wildcard = "Hex Firmware files (*.hex)|*.hex|All  files (*.*)|*.*";
    request.style = wxFD_OPEN;
    const std::optional<wxString> path = Dialogs().AskFilePath(request);
    if (!path)
        return;

    UsbLink& link = m_session.Link();
    link.ClearQueues();
    const FirmwareImage image = ReadPickedHexFile(path->ToStdString(wxConvLibc));
    const int checksum = ImageChecksum(image, kFirmwareChecksumLength);
    Dialogs().ShowMessage(wxString::Format("File checksum: 0x%0X", checksum), "Checksum", wxOK | wxICON_EXCLAMATION,
                          m_window);
    link.SetDownloadFile(image);
    link.SetDownloadFileId(kFirmwareFileId);
    link.StartDownload(true);
}
