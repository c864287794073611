#include "kdgyusb_frame.h"

#include "editor_theme.h"
#include "new_preset.h"
#include "settings_file.h"
#include "startup_checks.h"
#include "user_dialogs.h"
#include "web_sites.h"
#include "window_title.h"
#include "wxkdUSBConnection.h"

#include <wx/filefn.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>

#include <utility>
#include <vector>

namespace {

// The editor area shows the three panel columns at this size at least; the
// window is fitted around it and keeps the resulting width.
const wxSize kEditorAreaSize(832, 580);

} // namespace

wxBEGIN_EVENT_TABLE(KDGYUSB_frame, wxFrame)
    EVT_CLOSE(KDGYUSB_frame::vOnClose)
    EVT_MENU(wxID_EXIT, KDGYUSB_frame::vOnExit)
    EVT_MENU(ID_MONITOR, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_AUTOCONNECT, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_CONNECT, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_SEND_ALL, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_BURN, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_RADIO_RESET, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_RENAME_RECEIVER, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_IDENTIFY_RECEIVER, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_ERASE_PRESET_MEMORY, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_RESET_ALL, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_BUFFERS, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_FIRMWARE_UPDATE, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_AUTO_FIRMWARE_CHECK, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_ONLINE_HELP, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_SOFTWARE_UPDATE, KDGYUSB_frame::vOnMenu)
    EVT_MENU(wxID_ABOUT, KDGYUSB_frame::vOnMenu)
wxEND_EVENT_TABLE()

KDGYUSB_frame::KDGYUSB_frame(wxWindow* parent, wxWindowID id, const wxString& title)
    : KDGYUSB_frame(parent, id, title, StandardResourcesFolder())
{
}

KDGYUSB_frame::KDGYUSB_frame(wxWindow* parent, wxWindowID id, const wxString& title,
                             const wxString& resourcesFolder)
    : wxFrame(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, "frame"),
      m_resourcesFolder(resourcesFolder),
      m_tickTimer(this, ID_TICK_TIMER)
{
    vLoadSettings(kSettingsFileName);
    vCreateReceiverLinks();
    m_preset = MakeNewPreset();

    RegisterThemeColoursAndFonts(m_theme);
    SetBackgroundColour(m_theme.GetColour("system_background"));
    RegisterThemeBitmapFiles(m_theme, m_resourcesFolder);

    if (!bCheckResources()) {
        Close(true);
        return;
    }
    vCreateLibraryFolders();

    vSetWindowIcon();
    vCreateMenuBar();
    vCreateToolBar();
    vBuildEditorArea();
    vFitWindow();

    Bind(wxEVT_USB_REPORT, &KDGYUSB_frame::vOnUsbReport, this);
    Bind(wxEVT_USB_CURRENT_CHOSEN, &KDGYUSB_frame::vOnListEvent, this);
    Bind(wxEVT_USB_LIST_REFRESHED, &KDGYUSB_frame::vOnListEvent, this);
    Bind(EVT_MAIN_NOTICE, &KDGYUSB_frame::vOnNotice, this);
    Bind(wxEVT_TIMER, &KDGYUSB_frame::vOnTick, this, ID_TICK_TIMER);
    Bind(wxEVT_SIZE, &KDGYUSB_frame::vOnSize, this);
    vUpdateTitle();
    vCreateDebugDialog();
    vStartReceiverConversation();
    vStartFirmwareCheck();
}

// The receiver is closed at once: nothing queued for it matters any more.
KDGYUSB_frame::~KDGYUSB_frame()
{
    if (m_usb)
        m_usb->Link().CloseNow();
}

std::vector<std::pair<const char*, wxString*>> KDGYUSB_frame::StringSettings()
{
    return {
        {"/GENERAL/LibraryPath", &m_libraryPath},
        {"/GENERAL/PresetPath", &m_presetPath},
        {"/GENERAL/UpdatesPath", &m_updatesPath},
        {"/GENERAL/DefaultPresetName", &m_defaultPresetName},
        {"/GENERAL/DefaultPresetLoad", &m_defaultPresetLoad},
        {"/GENERAL/WebUpdateURL", &m_webUpdateURL},
        {"/GENERAL/UpdateVersionFile", &m_updateVersionFile},
        {"/GENERAL/LastPresetFileName", &m_lastPresetFileName},
        {"/GENERAL/LastPresetFullPath", &m_lastPresetFullPath},
    };
}

void KDGYUSB_frame::vLoadSettings(const wxString& fileName)
{
    m_libraryPath = wxGetCwd() + "/" + "kdlibrary";
    m_presetPath = "presets";
    m_updatesPath = "gyupdates";
    m_defaultPresetName = "default.gys";
    m_defaultPresetLoad = "three axis basic.gys";
    m_webUpdateURL = kDefaultWebUpdateURL;
    m_updateVersionFile = "gylatest_version.txt";
    m_lastPresetFileName.clear();
    m_lastPresetFullPath.clear();
    m_autoFirmwareCheck = 1;
    m_developer = 0;

    bool allKeysPresent = true;
    {
        const auto config = OpenSettingsFile(fileName);
        for (const auto& [key, member] : StringSettings())
            allKeysPresent &= config->Read(key, member, *member);
        allKeysPresent &= config->Read("/GENERAL/AutoFirmwareCheck", &m_autoFirmwareCheck,
                                       m_autoFirmwareCheck);
        allKeysPresent &= config->Read("/GENERAL/Developer", &m_developer, m_developer);
    }
    if (!allKeysPresent)
        vSaveSettings(fileName);
}

// "/GENERAL/Developer" is left out on purpose: it is a switch a developer sets
// by hand, and a settings file made by the program must not carry it.
// A file that cannot be written is not reported: the editor goes on with the
// values it holds, so the library's complaints while writing are silenced.
void KDGYUSB_frame::vSaveSettings(const wxString& fileName)
{
    const wxLogNull quiet;
    const auto config = OpenSettingsFile(fileName);
    for (const auto& [key, member] : StringSettings())
        config->Write(key, *member);
    config->Write("/GENERAL/AutoFirmwareCheck", m_autoFirmwareCheck);
}

bool KDGYUSB_frame::bCheckResources()
{
    if (!wxDirExists(m_resourcesFolder)) {
        Dialogs().ShowMessage("Missing resources folder.\nExpected to be found at: " +
                                  m_resourcesFolder,
                              "Error", wxOK | wxICON_ERROR, nullptr);
        return false;
    }
    const wxString missing = FirstMissingResource(m_resourcesFolder);
    if (!missing.empty()) {
        Dialogs().ShowMessage("Missing resource file: " + missing, "Error", wxOK | wxICON_ERROR,
                              nullptr);
        return false;
    }
    return true;
}

void KDGYUSB_frame::vCreateLibraryFolders()
{
    const wxString created = CreateMissingFolders({
        m_libraryPath,
        m_libraryPath + "/" + m_presetPath,
        m_libraryPath + "/" + m_updatesPath,
    });
    if (created.empty())
        return;
    Dialogs().ShowMessage(
        "One or more library folders were missing.\nThey have been created in your behalf\n" +
            created,
        "Information", wxOK | wxICON_INFORMATION, nullptr);
}

void KDGYUSB_frame::vSetWindowIcon()
{
    wxImage image;
    if (!image.LoadFile(m_resourcesFolder + "kd_icon.png", wxBITMAP_TYPE_PNG))
        return;
    image.Rescale(16, 16, wxIMAGE_QUALITY_NORMAL);
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(image));
    SetIcon(icon);
}

// The three columns stay empty until the panels are placed in them: axis
// monitors, Process modules, MIDI modules, from left to right.
void KDGYUSB_frame::vBuildEditorArea()
{
    m_editor = new wxScrolledWindow(this, ID_EDITOR_AREA, wxDefaultPosition, wxSize(800, 200),
                                    wxVSCROLL, "panel");
    m_editor->SetScrollRate(0, 5);
    m_editor->SetVirtualSize(800, 1500);

    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* axisColumn = new wxBoxSizer(wxVERTICAL);
    auto* processColumn = new wxBoxSizer(wxVERTICAL);
    auto* midiColumn = new wxBoxSizer(wxVERTICAL);
    columns->Add(axisColumn, 0, wxALL | wxEXPAND, 2);
    columns->Add(processColumn, 0, wxALL | wxEXPAND, 2);
    columns->Add(midiColumn, 0, wxALL, 2);
    m_editor->SetSizer(columns);
}

// The editor area takes all the height below the toolbar, so every relayout
// keeps what the resize rule gave it.
void KDGYUSB_frame::vFitWindow()
{
    m_editor->SetMinSize(kEditorAreaSize);
    m_editor->SetSize(kEditorAreaSize);

    auto* mainSizer = new wxBoxSizer(wxVERTICAL);
    vAddDeveloperRow(mainSizer);
    mainSizer->Add(m_editor, 1, wxALL | wxEXPAND, 0);
    SetSizer(mainSizer);
    m_editor->Layout();
    mainSizer->Fit(this);
    mainSizer->Layout();
    mainSizer->SetSizeHints(this);

    const wxSize size = GetSize();
    m_width = size.x;
    m_height = size.y;
}

void KDGYUSB_frame::vUpdateTitle()
{
    TitleState state;
    if (m_usb && m_usb->Link().IsConnected())
        state.receiverName = wxString(m_current.friendlyName);
    state.modified = m_preset.IsModified() != 0;
    state.lastPresetFileName = m_lastPresetFileName;
    state.soloIndex = m_soloIndex;
    // The tick rebuilds the title with the connection state; an unchanged
    // title is not set again so the window manager is not bothered.
    const wxString title = MakeWindowTitle(state);
    if (title != GetTitle())
        SetTitle(title);
}

void KDGYUSB_frame::vRelayout()
{
    wxWindow* editor = FindWindow(ID_EDITOR_AREA);
    wxSize editorSize;
    if (editor) {
        editorSize = editor->GetSize();
        editor->Layout();
        editor->Refresh();
    }
    Layout();
    Refresh();
    if (editor) {
        // Growing and shrinking by one pixel makes the scrolled area recompute
        // its scroll bars for the new content.
        editor->Layout();
        editor->Refresh();
        editor->SetSize(editorSize.x, editorSize.y + 1);
        editor->SetSize(editorSize);
        editor->Refresh();
    }
    vUpdateTitle();
    vApplyResizeRule();
    Refresh();
}

void KDGYUSB_frame::vOnSize(wxSizeEvent&)
{
    vApplyResizeRule();
}

// The window keeps the width it had after construction; a change of height
// goes to the editor area.
void KDGYUSB_frame::vApplyResizeRule()
{
    const wxSize size = GetSize();
    const int grown = size.y - m_height;
    m_height = size.y;

    wxWindow* editor = FindWindow(ID_EDITOR_AREA);
    if (editor) {
        const wxSize editorSize = editor->GetSize();
        editor->SetSize(editorSize.x, editorSize.y + grown);
        editor->Layout();
        editor->Refresh();
    }
    if (size.x != m_width)
        SetSize(m_width, size.y);
}

void KDGYUSB_frame::vOnClose(wxCloseEvent& event)
{
    if (event.CanVeto() && m_preset.IsModified()) {
        const int answer = Dialogs().ShowMessage(
            "Your preset has been modified.\nDo you want to save the changes before exit?",
            "Please confirm", wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
        // Saving needs the Save As dialog, which this window does not have
        // yet: a Yes keeps the window open so the changes are not lost.
        if (answer != wxNO) {
            event.Veto();
            return;
        }
    }
    m_tickTimer.Stop();
    if (m_usb->Link().IsConnected())
        m_usb->Link().Disconnect();
    Destroy();
}

void KDGYUSB_frame::vOnExit(wxCommandEvent&)
{
    Close(false);
}
