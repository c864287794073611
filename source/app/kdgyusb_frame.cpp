#include "kdgyusb_frame.h"

#include "KDGYInfo_Control.h"
#include "editor_theme.h"
#include "kdgymidi_panel.h"
#include "kdgyprocess_panel.h"
#include "startup_checks.h"
#include "user_dialogs.h"
#include "window_placement.h"
#include "window_size.h"
#include "window_title.h"
#include "wxkdGYUSBList.h"
#include "wxkdUSBConnection.h"

#include <wx/display.h>
#include <wx/filefn.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/infobar.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cstdio>
#include <vector>

wxDEFINE_EVENT(EVT_MAIN_NOTICE, wxCommandEvent);

wxBEGIN_EVENT_TABLE(KDGYUSB_frame, wxFrame)
    EVT_CLOSE(KDGYUSB_frame::vOnClose)
    EVT_MENU_RANGE(wxID_FILE1, wxID_FILE9, KDGYUSB_frame::vOnRecentFile)
wxEND_EVENT_TABLE()

namespace {

std::vector<wxRect> ScreenWorkAreas()
{
    std::vector<wxRect> screens;
    for (unsigned int i = 0; i < wxDisplay::GetCount(); ++i)
        screens.push_back(wxDisplay(i).GetClientArea());
    return screens;
}

} // namespace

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

// The parts are made in the order they depend on each other; the receivers
// are looked for last, once the window can show what they say.
KDGYUSB_frame::KDGYUSB_frame(wxWindow* parent, wxWindowID id, const wxString& title, const wxString& resourcesFolder,
                             const UserFolders& folders, const SystemSeams& seams)
    : wxkdCachedDefaultAttributes<wxFrame>(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
                                           "frame"),
      m_resourcesFolder(resourcesFolder),
      m_seams(seams),
      m_settings(folders),
      m_document(wxID_FILE1)
{
    m_tickTimer.SetOwner(this, ID_TICK_TIMER);
    vLimitIdleProcessing();
    m_settings.Load();
    m_document.SetFile(m_settings.LastPresetFileName(), m_settings.LastPresetFullPath());
    m_session = std::make_unique<ReceiverSession>(this, ID_USB_CONNECTION, ID_USB_LIST,
                                                  static_cast<ReceiverSessionListener&>(*this));
    m_developer = std::make_unique<DeveloperTools>(this, *m_session, m_settings.Developer(), m_settings.UpdatesFolder(),
                                                   m_seams.localClock, [this] { vRelayout(); });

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
    m_area = std::make_unique<EditorArea>(this, m_document.GetPreset(), m_theme, [this] { vRelayout(); });
    m_sync = std::make_unique<ModuleSync>(m_session->Link(), m_document, static_cast<ModuleSyncView&>(*this));
    m_jobs = std::make_unique<ReceiverJobs>(m_session->Link(), this, kTickMs);
    m_firmware = std::make_unique<FirmwareOffer>(
        this, *m_session, *m_sync, m_settings, [this] { m_tickTimer.Stop(); },
        [this] { m_tickTimer.StartOnce(kTickMs); });
    vFitWindow();
    vPlaceWindow();
    vBindEvents();

    vUpdateTitle();
    vUpdateEditMenu();
    m_tickTimer.StartOnce(kTickMs);
    m_session->Start();
    m_firmware->ReadAvailableFirmware();
    m_firmware->CheckFirmware(m_settings.AutoFirmwareCheck());
}

void KDGYUSB_frame::vBindEvents()
{
    for (const auto& resized : {EVT_PROCESS_PANEL_RESIZED, EVT_MIDI_PANEL_RESIZED})
        Bind(resized, [this](wxCommandEvent&) { vRelayout(); });
    for (const auto& changed : {EVT_MIDI_MODULE_CHANGED, EVT_PROCESS_MODULE_CHANGED, EVT_PROCESS_CALIBRATE})
        Bind(changed, &KDGYUSB_frame::vOnModuleChanged, this);
    for (const auto& solo : {EVT_MIDI_SOLO_ON, EVT_MIDI_SOLO_OFF})
        Bind(solo, [this](wxCommandEvent& event) {
            m_sync->Solo(event.GetEventType() == EVT_MIDI_SOLO_ON, event.GetInt());
        });
    Bind(wxEVT_USB_REPORT, &KDGYUSB_frame::vOnUsbReport, this);
    Bind(EVT_MAIN_NOTICE, &KDGYUSB_frame::vOnNotice, this);
    Bind(wxEVT_TIMER, &KDGYUSB_frame::vOnTick, this, ID_TICK_TIMER);
    Bind(wxEVT_SIZE, &KDGYUSB_frame::vOnSize, this);
    Bind(wxEVT_MENU, &KDGYUSB_frame::vOnMenu, this);
}

bool KDGYUSB_frame::bCheckResources()
{
    if (!wxDirExists(m_resourcesFolder)) {
        Dialogs().ShowMessage("Missing resources folder.\nExpected to be found at: " + m_resourcesFolder, "Error",
                              wxOK | wxICON_ERROR, nullptr);
        return false;
    }
    const wxString missing = FirstMissingResource(m_resourcesFolder);
    if (!missing.empty()) {
        Dialogs().ShowMessage("Missing resource file: " + missing, "Error", wxOK | wxICON_ERROR, nullptr);
        return false;
    }
    return true;
}

// One box tells what start-up made and what it could not make.
void KDGYUSB_frame::vCreateLibraryFolders()
{
    const StartupNotice notice = m_settings.MakeLibraryFolders();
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

// The editor area keeps its own height: the resize rule hands it every change
// of the window's height, and vRelayout restores it after laying the window
// out. The step bar lies below it and takes its height from it.
void KDGYUSB_frame::vFitWindow()
{
    wxScrolledWindow* editor = m_area->Window();
    editor->SetMinSize(EditorArea::kMinSize);
    editor->SetSize(EditorArea::kMinSize);

    auto* mainSizer = new wxBoxSizer(wxVERTICAL);
    m_developer->AddRow(mainSizer);
    mainSizer->Add(editor, 1, wxEXPAND, 0);
    m_stepBar = new wxInfoBar(this, ID_STEP_BAR);
    m_stepBar->AddButton(ID_SEND_ALL, "Send Preset");
    m_stepBar->AddButton(ID_READ_PRESET, "Read from Receiver");
    m_stepBar->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
        wxCommandEvent command(wxEVT_MENU, event.GetId());
        ProcessWindowEvent(command);
    });
    mainSizer->Add(m_stepBar, 0, wxEXPAND, 0);
    SetSizer(mainSizer);
    editor->Layout();
    mainSizer->Fit(this);
    mainSizer->Layout();
    mainSizer->SetSizeHints(this);
    m_size = GetSize();
}

// The editor area takes every pixel the window grows by, as under the resize
// rule; the full column is the tallest column at its panels' sizes.
void KDGYUSB_frame::vPlaceWindow()
{
    const SavedWindowGeometry saved = m_settings.WindowGeometry();
    const int display = wxDisplay::GetFromWindow(this);
    const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0 : display).GetClientArea();
    wxScrolledWindow* editor = m_area->Window();
    const int columns = editor->GetSizer()->GetMinSize().y;
    const int full = m_size.y + std::max(0, columns - editor->GetSize().y);
    const int height = StartHeight(saved, m_size.y, full, screen.height);

    // Sizing the window lays it out, which gives the editor area its minimum
    // height; the area takes the height the window grew by afterwards.
    const wxSize editorSize(editor->GetSize().x, editor->GetSize().y + height - m_size.y);
    SetSize(m_size.x, height);
    editor->SetSize(editorSize);
    m_size.y = height;
    if (saved.position)
        Move(PositionOnScreens(wxRect(*saved.position, GetSize()), ScreenWorkAreas()));
}

// The timer is one-shot and started again at the end, after a question this
// tick asked has been answered, so ticks never overlap.
void KDGYUSB_frame::vOnTick(wxTimerEvent&)
{
    m_developer->ShowTraffic();
    m_sync->RetrySendsRefused();
    m_session->Tick();
    m_firmware->OfferBootLoaderRescue();
    m_jobs->Tick();
    vShowReceiverStep();
    m_tickTimer.StartOnce(kTickMs);
}

void KDGYUSB_frame::vUpdateTitle()
{
    TitleState state;
    if (m_session && m_session->IsConnected())
        state.receiverName = wxString(ShownReceiverName(m_session->Current().friendlyName));
    state.modified = m_document.IsModified();
    state.lastPresetFileName = m_document.FileName();
    state.soloIndex = m_sync ? m_sync->SoloIndex() : -1;
    // The tick rebuilds the title with the connection state; an unchanged
    // title is not set again so the window manager is not bothered.
    const wxString title = MakeWindowTitle(state);
    if (title != GetTitle())
        SetTitle(title);
}

void KDGYUSB_frame::vRelayout()
{
    wxWindow* editor = m_area ? m_area->Window() : nullptr;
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
    const int grown = size.y - m_size.y;
    m_size.y = size.y;

    if (m_area) {
        wxWindow* editor = m_area->Window();
        const wxSize editorSize = editor->GetSize();
        editor->SetSize(editorSize.x, editorSize.y + grown);
        editor->Layout();
        editor->Refresh();
    }
    if (size.x == m_size.x)
        return;
    // GTK passes on no request that repeats its last one, which the width
    // often does (always after a change of the width alone), so the window's
    // own width is put back first.
    ForceWindowClientWidth(*this, m_size.x - (size.x - GetClientSize().x));
    SetSize(m_size.x, size.y);
}

// A close that would lose unsaved changes asks first; the window closes after
// a Yes only once the preset is on disk.
void KDGYUSB_frame::vOnClose(wxCloseEvent& event)
{
    if (event.CanVeto() && m_document.IsModified()) {
        const int answer = Dialogs().ShowMessage("Your preset has been modified.\nDo you want to save the changes before exit?",
                                                 "Please confirm", wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
        if (answer == wxCANCEL || (answer == wxYES && !SavePresetAs())) {
            event.Veto();
            return;
        }
    }
    m_tickTimer.Stop();
    if (m_session && m_session->IsConnected())
        m_session->Link().Disconnect();
    if (!IsIconized())
        m_settings.SaveWindowGeometry(GetPosition(), GetSize().y);
    Destroy();
}
