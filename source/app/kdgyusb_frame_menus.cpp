#include "kdgyusb_frame.h"

#include "KDGYInfo_Control.h"
#include "about_box.h"
#include "kdgymidi_panel.h"
#include "kdgyprocess_panel.h"
#include "web_sites.h"
#include "wxkdUSBConnection.h"
#include "wxkd_spin_ctrl.h"

#include <wx/accel.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <cstring>

namespace {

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

// A check item's mark, whatever sent the command; false for other items.
bool IsChecked(const wxMenuBar* menuBar, int id)
{
    const wxMenuItem* item = menuBar ? menuBar->FindItem(id) : nullptr;
    return item && item->IsCheckable() && item->IsChecked();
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
    menuBar->Append(MakeOptionsMenu(m_settings.AutoFirmwareCheck()), "&Options");
    menuBar->Append(MakeHelpMenu(), "&Help");
    m_developer->AddMenu(menuBar);
    SetMenuBar(menuBar);
    m_document.RecentFiles().UseMenu(recentMenu);
    m_settings.LoadRecentFiles(m_document.RecentFiles());
    m_document.OnRecentFilesChanged([this](wxFileHistory& recent) { m_settings.SaveRecentFiles(recent); });
}

void KDGYUSB_frame::vUpdateEditMenu()
{
    wxMenuBar* menuBar = GetMenuBar();
    if (!menuBar)
        return;
    const std::string undo = m_document.UndoName();
    const std::string redo = m_document.RedoName();
    menuBar->SetLabel(wxID_UNDO, (undo.empty() ? wxString("&Undo") : "&Undo " + wxString::FromUTF8(undo)) + "\tCtrl+Z");
    menuBar->SetLabel(wxID_REDO,
                      (redo.empty() ? wxString("&Redo") : "&Redo " + wxString::FromUTF8(redo)) + "\tCtrl+Shift+Z");
    menuBar->Enable(wxID_UNDO, m_document.CanUndo());
    menuBar->Enable(wxID_REDO, m_document.CanRedo());
}

void KDGYUSB_frame::vCreateToolBar()
{
    auto* toolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxTB_HORIZONTAL | wxTB_NODIVIDER | wxBORDER_NONE, "toolbar");
    toolBar->SetFont(m_theme.GetFont("kd_font_verysmall"));
    toolBar->SetToolSeparation(10);
    toolBar->SetToolBitmapSize(kToolPictureSize);

    struct Tool {
        int id;
        const char* label;
        wxItemKind kind;
        wxBitmap picture;
        const char* shortHelp;
    };
    const Tool tools[] = {
        {ID_SEND_ALL, "Reload", wxITEM_NORMAL, LoadToolPicture("button_reload.png"), "Reload GYUsb Stick"},
        {ID_MONITOR, "Monitor", wxITEM_NORMAL, LoadToolPicture("button_bar_monitor_on.png"), "Monitor All Values"},
        {ID_COLLAPSE, "Collapse", wxITEM_NORMAL, LoadToolPicture("button_compress.png"), "Collapse All Modules"},
        {ID_EXPAND, "Expand", wxITEM_NORMAL, LoadToolPicture("button_expand.png"), "Expand Enabled Modules"},
        {ID_UNSOLO, "Un-Solo", wxITEM_NORMAL, LoadToolPicture("button_unsolo.png"), "Un-Solo all Modules"},
        {ID_MUTE, "Mute", wxITEM_CHECK, LoadToolPicture("button_mute.png"), "Mute Modules"},
        {ID_RADIO_RESET, "Radio Reset", wxITEM_NORMAL, LoadToolPicture("button_radio.png"), "Reset Radio Connection"},
        {ID_BURN, "Burn", wxITEM_NORMAL, LoadToolPicture("button_burn.png"), "Burn Preset to GYUSB stick"},
    };
    for (const Tool& tool : tools)
        toolBar->AddTool(tool.id, tool.label, tool.picture, wxNullBitmap, tool.kind, tool.shortHelp, wxEmptyString);
    for (int separator = 0; separator < kSeparatorsBeforeReceiverList; ++separator)
        toolBar->AddSeparator();
    m_receiverBox = new KDGYInfo_Control(toolBar, &m_session->List(), &m_session->Link(), &m_theme);
    m_session->SetReceiverBox(m_receiverBox);
    toolBar->AddControl(m_receiverBox, wxEmptyString);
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

void KDGYUSB_frame::vUpdateMonitorTool()
{
    const bool on = m_sync->IsMonitoring();
    GetToolBar()->SetToolNormalBitmap(ID_MONITOR,
                                      LoadToolPicture(on ? "button_bar_monitor_on.png" : "button_bar_monitor_off.png"));
    GetMenuBar()->Check(ID_MONITOR, on);
}

// Called at every tick: the menu is touched only when the state changed.
void KDGYUSB_frame::vShowConnectionInMenus(bool connected)
{
    wxMenuBar* menuBar = GetMenuBar();
    const wxString connectLabel = connected ? "&Disconnect" : "&Connect";
    if (menuBar->GetLabel(ID_CONNECT) != connectLabel)
        menuBar->SetLabel(ID_CONNECT, connectLabel);
    for (int id : {ID_READ_PRESET, ID_RENAME_RECEIVER, ID_IDENTIFY_RECEIVER, ID_ERASE_PRESET_MEMORY})
        if (menuBar->IsEnabled(id) != connected)
            menuBar->Enable(id, connected);
    const bool updatable = connected || m_session->CurrentInBootLoader();
    if (menuBar->IsEnabled(ID_FIRMWARE_UPDATE) != updatable)
        menuBar->Enable(ID_FIRMWARE_UPDATE, updatable);
}

// A menu item and a tool with the same id run the same command; anything
// else (the recent files) goes on to the handlers after this one.
void KDGYUSB_frame::vOnMenu(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (m_developer->RunCommand(id, IsChecked(GetMenuBar(), id)))
        return;
    switch (id) {
    case ID_LOAD:
        vLoadPresetCommand();
        break;
    case ID_SAVE_AS:
        SavePresetAs();
        break;
    case wxID_EXIT:
        Close(false);
        break;
    case wxID_UNDO:
    case wxID_REDO:
        vUndoRedo(id == wxID_REDO);
        break;
    case ID_MONITOR:
        m_sync->SetMonitoring(!m_sync->IsMonitoring());
        vUpdateMonitorTool();
        break;
    case ID_AUTOCONNECT:
        m_session->SetAutoConnect(IsChecked(GetMenuBar(), id));
        break;
    case ID_CONNECT:
        m_session->ToggleConnection();
        break;
    case ID_UNSOLO:
        m_sync->EndSolo();
        break;
    case ID_MUTE:
        vToggleMute();
        break;
    case ID_SEND_ALL:
        if (bReceiverConnectedOrSay("the modules were not sent."))
            m_sync->SendAllModules();
        break;
    case ID_BURN:
        vBurnPreset();
        break;
    case ID_RADIO_RESET:
        if (bReceiverConnectedOrSay("the radio was not reset."))
            m_session->Link().SendCommand(UsbCommand::RadioReset);
        break;
    case ID_READ_PRESET:
        vReadPresetFromReceiver();
        break;
    case ID_RENAME_RECEIVER:
        vRenameReceiver();
        break;
    case ID_IDENTIFY_RECEIVER:
        if (bReceiverConnectedOrSay("there is no receiver to identify."))
            m_session->Identify();
        break;
    case ID_ERASE_PRESET_MEMORY:
        vEraseAllPresets();
        break;
    case ID_RESET_ALL:
        m_session->ResetAll();
        break;
    case ID_COLLAPSE:
        m_area->CollapseModules();
        break;
    case ID_EXPAND:
        m_area->ExpandEnabledModules(m_document.GetPreset());
        break;
    case ID_FIRMWARE_UPDATE:
        m_firmware->RunUpdate(false);
        break;
    case ID_AUTO_FIRMWARE_CHECK:
        m_settings.SetAutoFirmwareCheck(IsChecked(GetMenuBar(), id), m_document.FileName(), m_document.FullPath());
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
        event.Skip();
        break;
    }
}

// The mute tool toggles itself; the sync says whether the modules are muted.
void KDGYUSB_frame::vToggleMute()
{
    m_sync->Mute(!m_sync->IsMuted());
    GetToolBar()->ToggleTool(ID_MUTE, m_sync->IsMuted());
}

// A number typed into a spin control waits for a pause before it is taken;
// it is taken first, as the edit it is, so that the undo reverts it rather
// than an older step, and a later look at the hidden control cannot write it
// into the layout the undo brings back. A solo or mute ends first, as before
// a save: the steps hold the enabled flags the user set.
void KDGYUSB_frame::vUndoRedo(bool redo)
{
    if (auto* typing = dynamic_cast<wxKDSpinCtrl*>(wxWindow::FindFocus()))
        typing->TakePendingTypedValue();
    if (redo ? !m_document.CanRedo() : !m_document.CanUndo())
        return;
    m_sync->EndSoloAndMute();
    GetToolBar()->ToggleTool(ID_MUTE, false);
    for (const ModuleRef& module : redo ? m_document.Redo() : m_document.Undo()) {
        m_area->ShowModule(module);
        Log(wxString::Format(module.list == ModuleList::Midi ? " Midi Send from module %d\n"
                                                             : " Process send from module %d\n",
                             static_cast<int>(module.index)));
        m_sync->SendModule(module);
    }
    vUpdateTitle();
    vUpdateEditMenu();
    vKeepFocusOnScreen();
}

// An undo can hide the control that had the focus (its layout or its panel's
// body); the keys would go nowhere then, so the editor area takes the focus.
void KDGYUSB_frame::vKeepFocusOnScreen()
{
    for (wxWindow* window = wxWindow::FindFocus(); window && window != this; window = window->GetParent())
        if (!window->IsShown()) {
            m_area->Window()->SetFocus();
            return;
        }
}

// Every edit made in a panel is a step of the Edit menu, marks the preset as
// changed, shows it in the title and goes to a connected receiver at once, so
// that the musician hears the change while turning the knob.
void KDGYUSB_frame::vOnModuleChanged(wxCommandEvent& event)
{
    const auto index = static_cast<std::size_t>(event.GetInt());
    if (event.GetEventType() == EVT_PROCESS_CALIBRATE) {
        vCalibrate(event.GetInt());
        return;
    }
    const bool midi = event.GetEventType() == EVT_MIDI_MODULE_CHANGED;
    const ModuleRef module{midi ? ModuleList::Midi : ModuleList::Process, index};
    m_document.RecordModuleEdit(module, m_sync->HoldsEnabledFlags());
    vUpdateTitle();
    vUpdateEditMenu();
    Log(wxString::Format(midi ? " Midi Send from module %d\n" : " Process send from module %d\n", event.GetInt()));
    m_sync->SendModule(module);
}

// "Center": the Process module takes the live value of the axis it listens to
// as its centre. Only a monitored axis has a live value; the module then goes
// to the receiver through its own module-changed event.
void KDGYUSB_frame::vCalibrate(int index)
{
    const auto position = static_cast<std::size_t>(index);
    ModuleProcess* process = index >= 0 ? m_document.GetPreset().GetProcess(position) : nullptr;
    const int input = process ? process->GetInput() : -1;
    if (input < 0 || !m_area->IsAxisMonitored(static_cast<std::size_t>(input))
        || position >= m_area->ModulePanels(ModuleList::Process).size()) {
        Log(wxString::Format(" Can't calibrate process module %d.\n  Maybe the Axis Monitor is off...\n", index));
        return;
    }
    process->SetCalibration(m_area->AxisValue(static_cast<std::size_t>(input)));
    m_area->ProcessPanel(position)->vUpdateControls();
    m_area->ProcessPanel(position)->vNotifyModuleChanged();
    Log(wxString::Format(" Calibration sent to Process Module %d\n", index));
}
