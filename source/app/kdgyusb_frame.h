// The editor's only main window. It builds the window (menus, toolbar, title,
// the resize rule, its place on screen, closing) and runs the dialogs of its
// commands; everything else belongs to the parts it assembles, in this order:
//   EditorSettings   the settings and the settings file
//   PresetDocument   the preset, its edit history, its file, the recent files
//   ReceiverSession  the links, the list of receivers, connecting and keeping them
//   EditorArea       the panels, live values, the receiver's step marks
//   ModuleSync       what the receiver plays: sends, solo, mute, monitoring
//   ReceiverJobs     burn, erase and read-back behind progress dialogs
//   FirmwareOffer    the firmware check, the update dialog, the rescue
//   DeveloperTools   the developer menu, button row and debug dialog
// Its implementation is split by concern:
//   kdgyusb_frame.cpp           construction, the tick, title, relayout, resize rule, placement, closing
//   kdgyusb_frame_menus.cpp     menu bar, toolbar and the commands they run
//   kdgyusb_frame_files.cpp     loading and saving presets, the recent files
//   kdgyusb_frame_receiver.cpp  the receiver's commands and jobs with their dialogs
//   kdgyusb_frame_parts.cpp     what the parts report to the window
#pragma once

#include "developer_tools.h"
#include "editor_area.h"
#include "editor_settings.h"
#include "firmware_offer.h"
#include "main_window_ids.h"
#include "module_sync.h"
#include "preset_document.h"
#include "receiver_jobs.h"
#include "receiver_notices.h"
#include "receiver_session.h"
#include "theme_registry.h"
#include "user_folders.h"
#include "wxkd_cached_attributes.h"
#include "wxkd_quiet_timer.h"

#include <wx/bitmap.h>
#include <wx/datetime.h>
#include <wx/filefn.h>
#include <wx/frame.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class KDGYInfo_Control;
class wxFileName;
class wxInfoBar;
class wxMenu;
class wxMenuBar;
class wxkdUSBEvent;
struct FileDialogRequest;
struct ModuleReport;

// The main window's own notice, queued while a receiver report is handled so
// that its message box opens after the handler returned. The integer is the
// status code that caused it.
wxDECLARE_EVENT(EVT_MAIN_NOTICE, wxCommandEvent);

// What the window finds of the system it runs on; tests give made-up ones.
struct SystemSeams {
    // The root of the file system where the message about a receiver this
    // user may not open looks at udev's rules and the seats.
    std::string systemRoot = "/";
    // The local time that names a performance dump.
    std::function<wxDateTime()> localClock = [] { return wxDateTime::Now(); };
};

// The frame keeps its default attributes: it is painted, under every child
// that repaints, with each live value.
class KDGYUSB_frame : public wxkdCachedDefaultAttributes<wxFrame>,
                      private ReceiverSessionListener,
                      private ModuleSyncView {
public:
    // The period of the main window's tick.
    static constexpr int kTickMs = 200;

    // `resourcesFolder` (ending in "/") is where the theme pictures are looked
    // for; the program always passes the standard resources folder, tests may
    // pass a folder of their own. `folders` place the settings file and the
    // default library; tests keep both in the working directory.
    KDGYUSB_frame(wxWindow* parent, wxWindowID id, const wxString& title, const wxString& resourcesFolder,
                  const UserFolders& folders = PortableFolders(wxGetCwd()), const SystemSeams& seams = {});
    // The standard resources folder and the folders chosen for this user.
    KDGYUSB_frame(wxWindow* parent, wxWindowID id, const wxString& title);

    static void vLimitIdleProcessing();

    // The tick runs, but while the firmware update dialog holds the link.
    bool IsTicking() const { return m_tickTimer.IsRunning(); }

    // The parts, for whoever drives the window as its menus and panels do.
    EditorSettings& Settings() { return m_settings; }
    PresetDocument& Document() { return m_document; }
    ReceiverSession& Session() { return *m_session; }
    EditorArea& Area() { return *m_area; }
    ModuleSync& Sync() { return *m_sync; }
    FirmwareOffer& Firmware() { return *m_firmware; }
    DeveloperTools& Developer() { return *m_developer; }

    // Reads a preset file into the document, shows it with the file's panel
    // layout and sends every module to a connected receiver. True only when
    // the preset record was read; a file that fails changes nothing and its
    // fault is shown here.
    bool LoadPresetFile(const wxFileName& file, bool addToHistory);
    // Asks for a file and writes the preset there. True only when the file was
    // written; false when the dialog was cancelled or the write failed (shown
    // here), the preset then still modified.
    bool SavePresetAs();

private:
    // Construction.
    bool bCheckResources();
    void vCreateLibraryFolders();
    void vSetWindowIcon();
    void vCreateMenuBar();
    void vCreateToolBar();
    wxBitmap LoadToolPicture(const wxString& fileName) const;
    void vFitWindow();
    // The height and position the user left the window at in the last run, or
    // on the first start the height that shows the whole MIDI column, within
    // the screen.
    void vPlaceWindow();
    void vBindEvents();

    // The window.
    void vOnTick(wxTimerEvent& event);
    void vUpdateTitle();
    void vUpdateEditMenu();
    void vUpdateMonitorTool();
    void vShowConnectionInMenus(bool connected);
    void vRelayout();
    void vOnSize(wxSizeEvent& event);
    void vApplyResizeRule();
    void vOnClose(wxCloseEvent& event);
    void vOnMenu(wxCommandEvent& event);
    void vOnRecentFile(wxCommandEvent& event);

    // Edits from the panels and the Edit menu.
    void vOnModuleChanged(wxCommandEvent& event);
    void vCalibrate(int index);
    void vUndoRedo(bool redo);
    void vKeepFocusOnScreen();
    void vToggleMute();

    // Files.
    FileDialogRequest PresetFileDialog(const wxString& title, long style);
    bool bSaveChangesBeforeLoading();
    std::optional<wxString> AskPresetSavePath(const wxString& title);
    void vLoadPresetCommand();
    void vAskToDownloadPreset();
    bool SaveReceiverPresetAs(const Preset& received);

    // The receiver's commands.
    bool bReceiverConnectedOrSay(const wxString& consequence);
    void vBurnPreset();
    void vEndBurn(ConfirmationWait::Outcome outcome);
    void vEraseAllPresets();
    void vEndErase(ConfirmationWait::Outcome outcome);
    void vReadPresetFromReceiver();
    void vShowReadbackResult(const PresetReadback& readback);
    void vTakeReceiverPreset(const Preset& received);
    void vRenameReceiver();
    void vOnUsbReport(wxkdUSBEvent& event);
    void vLogUnaskedModule(const ModuleReport& module);
    void vQueueNotice(int code);
    void vOnNotice(wxCommandEvent& event);
    void vShowReceiverStep();

    // ReceiverSessionListener
    void ShowConnection(bool connected) override;
    void ReceiverConnected() override;
    void NewReceiverConnected() override;
    void ReceiverLeft() override;
    void ReceiverChosen() override;
    void ReceiverNamed() override;
    void RenameRefused() override;
    void AccessRefused(const std::string& path, int openError) override;

    // ModuleSyncView
    void ShowModuleInStep(ModuleRef module, bool inStep) override;
    Modules ModulesInStep() const override;
    void ForgetReceiverStep() override;
    void ShowMonitoring(int streamKind, bool on) override;
    void ShowModules() override;
    void Log(const wxString& line) override;

    wxString m_resourcesFolder;
    SystemSeams m_seams;
    ThemeRegistry m_theme;
    EditorSettings m_settings;
    PresetDocument m_document;
    std::unique_ptr<ReceiverSession> m_session;
    std::unique_ptr<EditorArea> m_area;
    std::unique_ptr<ModuleSync> m_sync;
    std::unique_ptr<ReceiverJobs> m_jobs;
    std::unique_ptr<FirmwareOffer> m_firmware;
    std::unique_ptr<DeveloperTools> m_developer;
    // The 200 ms tick wakes no idle pass: it is a walk over every window, and
    // whatever a tick changes that needs one queues an event, which wakes it.
    wxkdQuietTimer m_tickTimer;
    KDGYInfo_Control* m_receiverBox = nullptr;
    wxInfoBar* m_stepBar = nullptr;
    // The width the window keeps, and its height at the last resize.
    wxSize m_size;
    ReceiverNotices m_notices;
    // The count of modules in step last said, -1 while not connected, -2 before the first.
    int m_shownModulesInStep = -2;

    wxDECLARE_EVENT_TABLE();
};
