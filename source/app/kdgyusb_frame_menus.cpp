#include "kdgyusb_frame.h"

#include "KDGYInfo_Control.h"
#include "about_box.h"
#include "kdgymidi_panel.h"
#include "kdgyprocess_panel.h"
#include "settings_file.h"
#include "web_sites.h"
#include "wxkdUSBConnection.h"

#include <wx/accel.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <cstring>

namespace {

constexpr int kRecentFileCount = 9;
constexpr int kSeparatorsBeforeReceiverList = 6;
const wxSize kToolPictureSize(32, 32);

wxMenu* MakeFileMenu(wxMenu* recentMenu)
{
    auto* menu = new wxMenu;
    menu->Append(ID_SAVE_AS, "&Save As..", "Save Preset to file");
    menu->AppendSeparator();
    menu->Append(ID_LOAD, "&Load..", "Load Preset from file");
    menu->Append(ID_RECENT_FILES, "Recent files", recentMenu, "quick access to recent files");
    menu->AppendSeparator();
    menu->Append(wxID_EXIT, "E&xit\tAlt-X", "Quit Gyrot USB Manager");
    return menu;
}

// The labels name the step; vUpdateEditMenu fills them in.
wxMenu* MakeEditMenu()
{
    auto* menu = new wxMenu;
    menu->Append(wxID_UNDO, "&Undo\tCtrl+Z", "Undo the last change of the preset");
    wxMenuItem* redo = menu->Append(wxID_REDO, "&Redo\tCtrl+Shift+Z", "Redo the change undone last");
    // The other key many programs redo with. As a key of the menu item it
    // works wherever the focus is, even on a control an undo has just hidden.
    redo->AddExtraAccel(wxAcceleratorEntry(wxACCEL_CTRL, 'Y'));
    return menu;
}

// The connect item reads "----" until the connection state is first shown.
wxMenu* MakeUsbMenu()
{
    auto* menu = new wxMenu;
    menu->AppendCheckItem(ID_AUTOCONNECT, "&AutoConnect", "AutoConnect");
    menu->Check(ID_AUTOCONNECT, true);
    menu->Append(ID_CONNECT, "----", "Connect to Gyrot");
    menu->AppendSeparator();
    menu->Append(ID_READ_PRESET, "Read Preset from Receiver",
                 "Compare the preset on the receiver with the editor's");
    menu->Append(ID_RENAME_RECEIVER, "Rename Receiver", "Rename Gyrot USB");
    menu->Append(ID_IDENTIFY_RECEIVER, "Identify Receiver", "Makes current Receiver to blink");
    menu->Append(ID_RESET_ALL, "Reset All", "Resets USB devices and connections");
    return menu;
}

wxMenu* MakeViewMenu()
{
    auto* menu = new wxMenu;
    menu->Append(ID_COLLAPSE, "&Collapse Modules", "Collapse all modules");
    menu->Append(ID_EXPAND, "&Expand Enabled", "Expand Enabled modules");
    menu->AppendCheckItem(ID_MONITOR, "&Monitor", "Toggle Monitors");
    return menu;
}

wxMenu* MakeOptionsMenu(bool autoFirmwareCheck)
{
    auto* menu = new wxMenu;
    menu->Append(ID_FIRMWARE_UPDATE, "&Firmware Update..", "Firmware Update");
    menu->AppendCheckItem(ID_AUTO_FIRMWARE_CHECK, "&Auto Firmware Check",
                          "Check firmware version automatically");
    menu->Check(ID_AUTO_FIRMWARE_CHECK, autoFirmwareCheck);
    menu->AppendSeparator();
    menu->Append(ID_ERASE_PRESET_MEMORY, "Erase Preset Memory", "Erase all presets from memory");
    return menu;
}

wxMenu* MakeHelpMenu()
{
    auto* menu = new wxMenu;
    menu->Append(wxID_ABOUT, "&About", "About this software");
    menu->Append(ID_ONLINE_HELP, "&Online Help", "Open online help in browser");
    menu->Append(ID_SOFTWARE_UPDATE, SoftwareUpdateLabel(), "Open online software update site");
    return menu;
}

// A fully transparent picture, for a tool whose picture file is missing:
// only the eight pictures the panels need are required to start.
wxBitmap BlankToolPicture()
{
    wxImage blank(kToolPictureSize, true);
    blank.InitAlpha();
    std::memset(blank.GetAlpha(), 0, kToolPictureSize.x * kToolPictureSize.y);
    return wxBitmap(blank);
}

} // namespace

void KDGYUSB_frame::vCreateMenuBar()
{
    auto* recentMenu = new wxMenu;
    auto* menuBar = new wxMenuBar;
    menuBar->Append(MakeFileMenu(recentMenu), "&File");
    menuBar->Append(MakeEditMenu(), "&Edit");
    menuBar->Append(MakeUsbMenu(), "&USB");
    menuBar->Append(MakeViewMenu(), "&View");
    menuBar->Append(MakeOptionsMenu(m_autoFirmwareCheck == 1), "&Options");
    menuBar->Append(MakeHelpMenu(), "&Help");
    vAddDeveloperMenu(menuBar);
    SetMenuBar(menuBar);
    vCreateRecentFiles(recentMenu);
    vUpdateEditMenu();
}

void KDGYUSB_frame::vUpdateEditMenu()
{
    wxMenuBar* menuBar = GetMenuBar();
    if (!menuBar)
        return;
    const std::string undo = m_history.UndoName();
    const std::string redo = m_history.RedoName();
    menuBar->SetLabel(wxID_UNDO, (undo.empty() ? wxString("&Undo") : "&Undo " + wxString::FromUTF8(undo)) + "\tCtrl+Z");
    menuBar->SetLabel(wxID_REDO,
                      (redo.empty() ? wxString("&Redo") : "&Redo " + wxString::FromUTF8(redo)) + "\tCtrl+Shift+Z");
    menuBar->Enable(wxID_UNDO, m_history.CanUndo());
    menuBar->Enable(wxID_REDO, m_history.CanRedo());
}

void KDGYUSB_frame::vCreateRecentFiles(wxMenu* recentMenu)
{
    m_fileHistory = std::make_unique<wxFileHistory>(kRecentFileCount, wxID_FILE1);
    m_fileHistory->UseMenu(recentMenu);
    const auto config = OpenSettingsFile(m_userFolders.settingsFile);
    m_fileHistory->Load(*config);
}

void KDGYUSB_frame::vCreateToolBar()
{
    auto* toolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxTB_HORIZONTAL | wxTB_NODIVIDER | wxBORDER_NONE, "toolbar");
    toolBar->SetFont(m_theme.GetFont("kd_font_verysmall"));
    toolBar->SetToolSeparation(10);
    toolBar->SetToolBitmapSize(kToolPictureSize);

    m_bmpMonitorOn = LoadToolPicture("button_bar_monitor_on.png");
    m_bmpMonitorOff = LoadToolPicture("button_bar_monitor_off.png");

    struct Tool {
        int id;
        const char* label;
        wxItemKind kind;
        wxBitmap picture;
        const char* shortHelp;
    };
    const Tool tools[] = {
        {ID_SEND_ALL, "Reload", wxITEM_NORMAL, LoadToolPicture("button_reload.png"),
         "Reload GYUsb Stick"},
        {ID_MONITOR, "Monitor", wxITEM_NORMAL, m_bmpMonitorOn, "Monitor All Values"},
        {ID_COLLAPSE, "Collapse", wxITEM_NORMAL, LoadToolPicture("button_compress.png"),
         "Collapse All Modules"},
        {ID_EXPAND, "Expand", wxITEM_NORMAL, LoadToolPicture("button_expand.png"),
         "Expand Enabled Modules"},
        {ID_UNSOLO, "Un-Solo", wxITEM_NORMAL, LoadToolPicture("button_unsolo.png"),
         "Un-Solo all Modules"},
        {ID_MUTE, "Mute", wxITEM_CHECK, LoadToolPicture("button_mute.png"), "Mute Modules"},
        {ID_RADIO_RESET, "Radio Reset", wxITEM_NORMAL, LoadToolPicture("button_radio.png"),
         "Reset Radio Connection"},
        {ID_BURN, "Burn", wxITEM_NORMAL, LoadToolPicture("button_burn.png"),
         "Burn Preset to GYUSB stick"},
    };
    for (const Tool& tool : tools)
        toolBar->AddTool(tool.id, tool.label, tool.picture, wxNullBitmap, tool.kind,
                         tool.shortHelp, wxEmptyString);
    for (int separator = 0; separator < kSeparatorsBeforeReceiverList; ++separator)
        toolBar->AddSeparator();
    m_infoControl = new KDGYInfo_Control(toolBar, m_usbList, &m_usb->Link(), &m_theme);
    toolBar->AddControl(m_infoControl, wxEmptyString);
    toolBar->Realize();
    SetToolBar(toolBar);
}

wxBitmap KDGYUSB_frame::LoadToolPicture(const wxString& fileName) const
{
    const wxString path = m_resourcesFolder + fileName;
    wxImage image;
    if (!wxFileExists(path) || !image.LoadFile(path, wxBITMAP_TYPE_PNG))
        return BlankToolPicture();
    image.Rescale(kToolPictureSize.x, kToolPictureSize.y, wxIMAGE_QUALITY_NORMAL);
    return wxBitmap(image);
}

void KDGYUSB_frame::vOnMenu(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_LOAD:
        vLoadPresetCommand();
        break;
    case ID_SAVE_AS:
        SavePresetAs();
        break;
    case wxID_UNDO:
        vUndoRedo(false);
        break;
    case wxID_REDO:
        vUndoRedo(true);
        break;
    case ID_MONITOR:
        vToggleMonitor();
        break;
    case ID_AUTOCONNECT:
        m_autoConnect = GetMenuBar()->IsChecked(ID_AUTOCONNECT) ? 1 : 0;
        break;
    case ID_CONNECT:
        vToggleConnection();
        break;
    case ID_UNSOLO:
        vUnSolo();
        break;
    case ID_MUTE:
        vToggleMute();
        break;
    case ID_SEND_ALL:
        if (bReceiverConnectedOrSay("the modules were not sent."))
            vSendAllModules();
        break;
    case ID_BURN:
        vBurnPreset();
        break;
    case ID_RADIO_RESET:
        vResetRadio();
        break;
    case ID_READ_PRESET:
        vReadPresetFromReceiver();
        break;
    case ID_RENAME_RECEIVER:
        vRenameReceiver();
        break;
    case ID_IDENTIFY_RECEIVER:
        vIdentifyReceiver();
        break;
    case ID_ERASE_PRESET_MEMORY:
        vEraseAllPresets();
        break;
    case ID_RESET_ALL:
        vResetAll();
        break;
    case ID_COLLAPSE:
        vCollapseModules();
        break;
    case ID_EXPAND:
        vExpandEnabledModules();
        break;
    case ID_BUFFERS:
        vToggleDebugDialog();
        break;
    case ID_ADVANCED:
        vShowDeveloperButtons(GetMenuBar()->IsChecked(ID_ADVANCED));
        break;
    case ID_CHECKSUM:
        vSendFirmwareChecksum();
        break;
    case ID_DUMP_PERFORMANCE:
        vDumpPerformance();
        break;
    case ID_FIRMWARE_UPDATE:
        vRunFirmwareUpdate(false);
        break;
    case ID_AUTO_FIRMWARE_CHECK:
        m_autoFirmwareCheck = GetMenuBar()->IsChecked(ID_AUTO_FIRMWARE_CHECK) ? 1 : 0;
        vSaveSettings(m_userFolders.settingsFile);
        break;
    case ID_ONLINE_HELP:
        wxLaunchDefaultBrowser(wxString(kMakerWebSite) + "/products/documentation/gy_usb_guide.php");
        break;
    case ID_SOFTWARE_UPDATE:
        wxLaunchDefaultBrowser(wxString(kMakerWebSite) + "/products/downloads/");
        break;
    case wxID_ABOUT:
        wxAboutBox(MakeAboutInfo(m_resourcesFolder), nullptr);
        break;
    default:
        break;
    }
}

void KDGYUSB_frame::vCollapseModules()
{
    for (KDGYMIDI_Panel* panel : m_midiPanels)
        panel->vSetExpanded(false, false);
    for (KDGYProcess_Panel* panel : m_processPanels)
        panel->vSetExpanded(false, false);
    vRelayout();
}

// The panels of disabled modules keep their state.
void KDGYUSB_frame::vExpandEnabledModules()
{
    for (size_t i = 0; i < m_midiPanels.size(); ++i) {
        const ModuleMidi* module = m_preset.GetMidi(i);
        if (module && module->GetEnabled())
            m_midiPanels[i]->vSetExpanded(true, false);
    }
    for (size_t i = 0; i < m_processPanels.size(); ++i) {
        const ModuleProcess* module = m_preset.GetProcess(i);
        if (module && module->GetEnabled())
            m_processPanels[i]->vSetExpanded(true, false);
    }
    vRelayout();
}
