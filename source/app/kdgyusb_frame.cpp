#include "kdgyusb_frame.h"

#include "editor_theme.h"
#include "kdgymidi_panel.h"
#include "kdgyprocess_panel.h"
#include "new_preset.h"
#include "settings_file.h"
#include "startup_checks.h"
#include "user_dialogs.h"
#include "web_sites.h"
#include "window_placement.h"
#include "window_size.h"
#include "window_title.h"
#include "wxgypanel_axis.h"
#include "wxkdUSBConnection.h"
#include "wxkd_idle_on_demand.h"

#include <wx/display.h>
#include <wx/filefn.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// The editor area shows the three panel columns at this size at least; the
// window is fitted around it and keeps the resulting width.
const wxSize kEditorAreaSize(832, 580);
const wxSize kAxisPanelSize(190, 40);
constexpr int kPanelBorder = 2;

} // namespace

wxBEGIN_EVENT_TABLE(KDGYUSB_frame, wxFrame)
    EVT_CLOSE(KDGYUSB_frame::vOnClose)
    EVT_MENU(wxID_EXIT, KDGYUSB_frame::vOnExit)
    EVT_MENU(ID_LOAD, KDGYUSB_frame::vOnMenu)
    EVT_MENU(wxID_UNDO, KDGYUSB_frame::vOnMenu)
    EVT_MENU(wxID_REDO, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_SAVE_AS, KDGYUSB_frame::vOnMenu)
    EVT_MENU_RANGE(wxID_FILE1, wxID_FILE9, KDGYUSB_frame::vOnRecentFile)
    EVT_MENU(ID_MONITOR, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_AUTOCONNECT, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_CONNECT, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_UNSOLO, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_MUTE, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_SEND_ALL, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_READ_PRESET, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_BURN, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_RADIO_RESET, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_RENAME_RECEIVER, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_IDENTIFY_RECEIVER, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_ERASE_PRESET_MEMORY, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_RESET_ALL, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_COLLAPSE, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_EXPAND, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_BUFFERS, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_FIRMWARE_UPDATE, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_AUTO_FIRMWARE_CHECK, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_ONLINE_HELP, KDGYUSB_frame::vOnMenu)
    EVT_MENU(ID_SOFTWARE_UPDATE, KDGYUSB_frame::vOnMenu)
    EVT_MENU(wxID_ABOUT, KDGYUSB_frame::vOnMenu)
wxEND_EVENT_TABLE()

KDGYUSB_frame::KDGYUSB_frame(wxWindow* parent, wxWindowID id, const wxString& title)
    : KDGYUSB_frame(parent, id, title, StandardResourcesFolder(),
                    ChooseUserFolders(wxGetCwd(), XdgEnvironment::FromProcess()))
{
}

// The editor area holds some two thousand windows, and by default every pass
// of the event loop that goes idle (a hundred a second and more while values
// stream in) sends each of them an idle and an update event. Nothing in the
// editor handles either, so they go only to windows that ask for them; the
// editor area also spares its windows the rest of the idle walk
// (wxkdIdleOnDemand).
void KDGYUSB_frame::vLimitIdleProcessing()
{
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
}

KDGYUSB_frame::KDGYUSB_frame(wxWindow* parent, wxWindowID id, const wxString& title,
                             const wxString& resourcesFolder, const UserFolders& folders)
    : wxkdCachedDefaultAttributes<wxFrame>(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, "frame"),
      m_resourcesFolder(resourcesFolder),
      m_userFolders(folders)
{
    static_assert(kLivePaintBurstGapMs > wxkdUSBConnection::kUsbTickMs,
                  "a stream's next burst of live values must come before the pacer's own repaint");
    m_tickTimer.SetOwner(this, ID_TICK_TIMER);
    vLimitIdleProcessing();
    vLoadSettings(m_userFolders.settingsFile);
    vCreateReceiverLinks();
    m_preset = MakeNewPreset();

    RegisterThemeColoursAndFonts(m_theme);
    SetBackgroundStyle(wxBG_STYLE_SYSTEM);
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
    vPlaceWindow();

    Bind(wxEVT_USB_REPORT, &KDGYUSB_frame::vOnUsbReport, this);
    vBindPanelEvents();
    Bind(wxEVT_USB_CURRENT_CHOSEN, &KDGYUSB_frame::vOnListEvent, this);
    Bind(wxEVT_USB_LIST_REFRESHED, &KDGYUSB_frame::vOnListEvent, this);
    Bind(wxEVT_USB_LINK_LOST, &KDGYUSB_frame::vOnLinkLost, this);
    Bind(EVT_MAIN_NOTICE, &KDGYUSB_frame::vOnNotice, this);
    Bind(wxEVT_TIMER, &KDGYUSB_frame::vOnTick, this, ID_TICK_TIMER);
    Bind(wxEVT_SIZE, &KDGYUSB_frame::vOnSize, this);
    vUpdateTitle();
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
        {"/GENERAL/LibraryPath", &m_libraryPathSetting},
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
    m_libraryPathSetting = m_userFolders.defaultLibrary;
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
        // The copy is made before this object's write replaces the file.
        if (config->WasDamaged()) {
            m_settingsTrouble.damagedFile = fileName;
            if (KeepDamagedSettingsCopy(fileName))
                m_settingsTrouble.damagedCopy = fileName + ".damaged";
        }
    }
    m_libraryPath = m_libraryPathSetting;
    // The file is written only when this changes what it holds.
    if (!allKeysPresent)
        vSaveSettings(fileName);
}

// "/GENERAL/Developer" is left out on purpose: it is a switch a developer sets
// by hand, and a settings file made by the program must not carry it.
// The editor goes on with the values it holds when the file cannot be
// written; the start-up notice tells the user, so the library's own
// complaints are silenced.
void KDGYUSB_frame::vSaveSettings(const wxString& fileName)
{
    const wxLogNull quiet;
    const bool folderMade = MakeSettingsFolder(fileName);
    const auto config = OpenSettingsFile(fileName);
    for (const auto& [key, member] : StringSettings())
        config->Write(key, *member);
    config->Write("/GENERAL/AutoFirmwareCheck", m_autoFirmwareCheck);
    m_settingsTrouble.unwrittenFile = folderMade && config->Flush() ? wxString() : fileName;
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

FolderCreation KDGYUSB_frame::CreateLibraryFolders() const
{
    return CreateMissingFolders({
        m_libraryPath,
        PresetFolder(),
        m_libraryPath + "/" + m_updatesPath,
    });
}

// One box tells what start-up made and what it could not make. An empty
// library path would put the library's folders at the root of the file
// system, and one that cannot be made holds no presets: the default library
// is used for this run then. The setting itself is not changed by this, so a
// library on a disk that is not mounted today is found again next time.
void KDGYUSB_frame::vCreateLibraryFolders()
{
    FolderCreation folders;
    if (!m_libraryPath.empty())
        folders = CreateLibraryFolders();
    if (!wxDirExists(m_libraryPath) && m_libraryPath != m_userFolders.defaultLibrary) {
        m_settingsTrouble.unusableLibrary = m_libraryPath;
        m_settingsTrouble.libraryUsed = m_userFolders.defaultLibrary;
        m_libraryPath = m_userFolders.defaultLibrary;
        folders = CreateLibraryFolders();
    }
    const StartupNotice notice = MakeStartupNotice(folders, m_settingsTrouble);
    if (notice.text.empty())
        return;
    std::printf("*%s: %s", notice.caption.utf8_str().data(), notice.text.utf8_str().data());
    Dialogs().ShowMessage(notice.text, notice.caption, notice.style, nullptr);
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

// Three columns of panels, each panel in a plain wrapper panel of its own: axis
// monitors, Process modules, MIDI modules, from left to right. The area and
// the wrappers take the window's white, the colour around the painted panels.
// The toolkit paints that colour: an erase event, which nothing here handles,
// would cost a device context in every paint of a live value under them.
void KDGYUSB_frame::vBuildEditorArea()
{
    m_editor = new wxkdIdleOnDemand<wxkdCachedDefaultAttributes<wxScrolledWindow>>(this, ID_EDITOR_AREA, wxDefaultPosition,
                                                      wxSize(800, 200), wxVSCROLL, "panel");
    m_editor->SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    m_editor->SetBackgroundColour(GetBackgroundColour());
    // Nor does the area draw anything of its own: unhandled, its paint event
    // would make a device context for the scrolled window's empty drawing.
    m_editor->Bind(wxEVT_PAINT, [](wxPaintEvent&) {});
    m_editor->SetScrollRate(0, 5);
    m_editor->SetVirtualSize(800, 1500);

    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    columns->Add(BuildAxisColumn(), 0, wxALL | wxEXPAND, kPanelBorder);
    columns->Add(BuildProcessColumn(), 0, wxALL | wxEXPAND, kPanelBorder);
    columns->Add(BuildMidiColumn(), 0, wxALL, kPanelBorder);
    m_editor->SetSizer(columns);
}

// A wrapper lays its one panel out at the panel's best size, so a module
// panel takes its expanded or collapsed size at every relayout.
wxPanel* KDGYUSB_frame::NewPanelWrapper(wxSizer* column, int flags)
{
    auto* wrapper = new wxkdCachedDefaultAttributes<wxPanel>(m_editor, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    wrapper->SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    wrapper->SetBackgroundColour(GetBackgroundColour());
    wrapper->SetSizer(new wxBoxSizer(wxVERTICAL));
    column->Add(wrapper, 0, flags, kPanelBorder);
    return wrapper;
}

wxSizer* KDGYUSB_frame::BuildAxisColumn()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    for (size_t i = 0; i < m_preset.GetAxisCount(); ++i) {
        wxPanel* wrapper = NewPanelWrapper(column, wxALL | wxEXPAND);
        auto* panel = new wxGYpanel_axis;
        panel->Create(wrapper, ID_AXIS_PANEL, wxDefaultPosition, kAxisPanelSize,
                      wxFULL_REPAINT_ON_RESIZE);
        panel->vSetup(m_preset.GetAxis(i), &m_theme);
        panel->SetPaintPacer(&m_livePaint);
        wrapper->GetSizer()->Add(panel);
        m_axisPanels.push_back(panel);
    }
    return column;
}

wxSizer* KDGYUSB_frame::BuildProcessColumn()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    for (size_t i = 0; i < m_preset.GetProcessCount(); ++i) {
        wxPanel* wrapper = NewPanelWrapper(column, wxALL | wxALIGN_CENTER_HORIZONTAL);
        auto* panel = new KDGYProcess_Panel(wrapper, m_preset.GetProcess(i), static_cast<int>(i),
                                            &m_theme);
        panel->SetPaintPacer(&m_livePaint);
        wrapper->GetSizer()->Add(panel);
        m_processPanels.push_back(panel);
    }
    m_processPanels[0]->vSetExpanded(true, true);
    return column;
}

wxSizer* KDGYUSB_frame::BuildMidiColumn()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    for (size_t i = 0; i < m_preset.GetMidiCount(); ++i) {
        wxPanel* wrapper = NewPanelWrapper(column, wxALL | wxEXPAND);
        auto* panel = new KDGYMIDI_Panel(wrapper, m_preset.GetMidi(i), static_cast<int>(i), &m_theme);
        panel->SetPaintPacer(&m_livePaint);
        wrapper->GetSizer()->Add(panel);
        m_midiPanels.push_back(panel);
    }
    m_midiPanels[0]->vSetExpanded(true, true);
    m_midiPanels[2]->vSetExpanded(true, true);
    return column;
}

// A panel that changed its size asks for a relayout of the columns; an edit
// marks the preset.
void KDGYUSB_frame::vBindPanelEvents()
{
    for (const auto& resized : {EVT_PROCESS_PANEL_RESIZED, EVT_MIDI_PANEL_RESIZED})
        Bind(resized, [this](wxCommandEvent&) { vRelayout(); });
    for (const auto& changed :
         {EVT_MIDI_MODULE_CHANGED, EVT_PROCESS_MODULE_CHANGED, EVT_PROCESS_CALIBRATE})
        Bind(changed, &KDGYUSB_frame::vOnModuleChanged, this);
    for (const auto& solo : {EVT_MIDI_SOLO_ON, EVT_MIDI_SOLO_OFF})
        Bind(solo, &KDGYUSB_frame::vOnSoloEvent, this);
}

// The editor area keeps its own height: the resize rule hands it every change
// of the window's height, and vRelayout restores it after laying the window out.
void KDGYUSB_frame::vFitWindow()
{
    m_editor->SetMinSize(kEditorAreaSize);
    m_editor->SetSize(kEditorAreaSize);

    auto* mainSizer = new wxBoxSizer(wxVERTICAL);
    vAddDeveloperRow(mainSizer);
    mainSizer->Add(m_editor, 1, wxEXPAND, 0);
    vCreateStepBar(mainSizer);
    SetSizer(mainSizer);
    m_editor->Layout();
    mainSizer->Fit(this);
    mainSizer->Layout();
    mainSizer->SetSizeHints(this);

    const wxSize size = GetSize();
    m_width = size.x;
    m_height = size.y;
}

namespace {

const char* const kWindowXKey = "/GENERAL/WindowX";
const char* const kWindowYKey = "/GENERAL/WindowY";
const char* const kWindowHeightKey = "/GENERAL/WindowHeight";

SavedWindowGeometry ReadWindowGeometry(const wxString& settingsFile)
{
    SavedWindowGeometry saved;
    const auto config = OpenSettingsFile(settingsFile);
    long x = 0;
    long y = 0;
    if (config->Read(kWindowXKey, &x) && config->Read(kWindowYKey, &y))
        saved.position = wxPoint(static_cast<int>(x), static_cast<int>(y));
    saved.height = static_cast<int>(config->ReadLong(kWindowHeightKey, 0));
    return saved;
}

std::vector<wxRect> ScreenWorkAreas()
{
    std::vector<wxRect> screens;
    for (unsigned int i = 0; i < wxDisplay::GetCount(); ++i)
        screens.push_back(wxDisplay(i).GetClientArea());
    return screens;
}

} // namespace

// The editor area takes every pixel the window grows by, as under the resize
// rule; the full column is the tallest column at its panels' sizes.
void KDGYUSB_frame::vPlaceWindow()
{
    const SavedWindowGeometry saved = ReadWindowGeometry(m_userFolders.settingsFile);
    const int display = wxDisplay::GetFromWindow(this);
    const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0 : display).GetClientArea();
    const int columns = m_editor->GetSizer()->GetMinSize().y;
    const int full = m_height + std::max(0, columns - m_editor->GetSize().y);
    const int height = StartHeight(saved, m_height, full, screen.height);

    // Sizing the window lays it out, which gives the editor area its minimum
    // height; the area takes the height the window grew by afterwards.
    const wxSize editorSize(m_editor->GetSize().x, m_editor->GetSize().y + height - m_height);
    SetSize(m_width, height);
    m_editor->SetSize(editorSize);
    m_height = height;
    if (saved.position)
        Move(PositionOnScreens(wxRect(*saved.position, GetSize()), ScreenWorkAreas()));
}

// A settings file that cannot be written is not reported: the window only
// starts where it did before next time.
void KDGYUSB_frame::vSaveWindowGeometry()
{
    if (IsIconized())
        return;
    const wxLogNull quiet;
    const auto config = OpenSettingsFile(m_userFolders.settingsFile);
    const wxPoint position = GetPosition();
    config->Write(kWindowXKey, position.x);
    config->Write(kWindowYKey, position.y);
    config->Write(kWindowHeightKey, GetSize().y);
}

void KDGYUSB_frame::vUpdateTitle()
{
    TitleState state;
    if (m_usb && m_usb->Link().IsConnected())
        state.receiverName = wxString(ShownReceiverName(m_current.friendlyName));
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
    if (size.x == m_width)
        return;
    // GTK passes on no request that repeats its last one, which the width
    // often does (always after a change of the width alone), so the window's
    // own width is put back first.
    ForceWindowClientWidth(*this, m_width - (size.x - GetClientSize().x));
    SetSize(m_width, size.y);
}

void KDGYUSB_frame::vOnClose(wxCloseEvent& event)
{
    if (event.CanVeto() && m_preset.IsModified()) {
        const int answer = Dialogs().ShowMessage(
            "Your preset has been modified.\nDo you want to save the changes before exit?",
            "Please confirm", wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
        // The window closes after a Yes only once the preset is on disk.
        if (answer == wxCANCEL || (answer == wxYES && !SavePresetAs())) {
            event.Veto();
            return;
        }
    }
    m_tickTimer.Stop();
    if (m_usb->Link().IsConnected())
        m_usb->Link().Disconnect();
    vSaveWindowGeometry();
    Destroy();
}

void KDGYUSB_frame::vOnExit(wxCommandEvent&)
{
    Close(false);
}
