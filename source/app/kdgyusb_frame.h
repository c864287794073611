// The editor's only main window. It owns the settings, the theme, the menus and
// toolbar and the editor area, and assembles the parts that edit the preset and
// talk to the receiver. Its implementation is split by concern:
//   kdgyusb_frame.cpp            construction, settings, layout, title, relayout, resize rule, closing
//   kdgyusb_frame_menus.cpp      menu bar, toolbar, vOnMenu, the Help and View commands
//   kdgyusb_frame_receiver.cpp   the receiver links, the tick with auto-connect and keep-alive,
//                                list events, incoming reports, sends, burn, erase, rename and
//                                the connection state shown in menus, tools and the title
//   kdgyusb_frame_modules.cpp    the preset's modules in the panels and on the receiver: sends,
//                                monitoring, solo, mute, panel refresh
//   kdgyusb_frame_documents.cpp  preset files: load, Save As, recent files, the default preset
//   kdgyusb_frame_readback.cpp   reading the preset back from the receiver and comparing it
//   kdgyusb_frame_developer.cpp  the developer menu and button row
//   kdgyusb_frame_firmware.cpp   the firmware version check and the update dialog
#pragma once

#include "device_watch.h"
#include "edit_history.h"
#include "preset.h"
#include "preset_compare.h"
#include "preset_readback.h"
#include "progress_job_runner.h"
#include "receiver_entry.h"
#include "receiver_notices.h"
#include "requested_answers.h"
#include "startup_checks.h"
#include "theme_registry.h"
#include "user_folders.h"
#include "user_dialogs.h"
#include "window_layout.h"
#include "wxkd_cached_attributes.h"
#include "wxkd_paint_pacer.h"
#include "wxkd_quiet_timer.h"

#include <wx/bitmap.h>
#include <wx/datetime.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/filefn.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

enum class FlashOutcome;
class CKDGYDebugDialog;
class CKDGYUpdateDialog;
class KDGYInfo_Control;
class UsbLink;
class KDGYMIDI_Panel;
class KDGYProcess_Panel;
class wxGYpanel_axis;
class wxkdGYUSBList;
class wxkdUSBConnection;
class wxkdUSBEvent;
class wxMenu;
class wxInfoBar;
class wxMenuBar;
class wxPanel;
class wxScrolledWindow;
class wxSizer;
struct MidiModuleSend;
struct ModuleReport;
struct MonitorReport;
struct StatusReport;

// The main window's own notice, queued while a receiver report is handled so
// that its message box opens after the handler returned. The integer is the
// status code that caused it.
wxDECLARE_EVENT(EVT_MAIN_NOTICE, wxCommandEvent);

// Ids of the main window's children, menu items and tools; a menu item and a
// tool with the same id run the same command.
enum KDGYUSBFrameId {
    ID_EDITOR_AREA = 440,
    ID_USB_LIST = 443,
    ID_USB_CONNECTION = 444,
    ID_TICK_TIMER = 447,
    ID_STEP_BAR = 448,
    ID_DEBUG_DIALOG = 449,
    ID_RECENT_FILES = 450,
    ID_LOAD = 451,
    ID_SAVE_AS = 452,
    ID_MONITOR = 456,
    ID_UNSOLO = 458,
    ID_MUTE = 459,
    ID_BUFFERS = 460,
    ID_COLLAPSE = 461,
    ID_EXPAND = 463,
    ID_ADVANCED = 464,
    ID_AUTOCONNECT = 465,
    ID_CONNECT = 466,
    ID_SEND_ALL = 467,
    ID_CHECKSUM = 468,
    ID_BURN = 469,
    ID_RADIO_RESET = 470,
    ID_RENAME_RECEIVER = 471,
    ID_IDENTIFY_RECEIVER = 472,
    ID_RESET_ALL = 473,
    ID_FIRMWARE_UPDATE = 474,
    ID_AUTO_FIRMWARE_CHECK = 475,
    ID_DUMP_PERFORMANCE = 476,
    ID_ERASE_PRESET_MEMORY = 478,
    ID_READ_PRESET = 479,
    ID_ONLINE_HELP = 481,
    ID_SOFTWARE_UPDATE = 482,
    ID_PING_BUTTON = 485,
    ID_BOOT_BUTTON = 486,
    ID_PREPARE_DOWNLOAD_BUTTON = 487,
    ID_CHECKSUM_BUTTON = 488,
    ID_ERASE_BUTTON = 489,
    ID_DOWNLOAD_BUTTON = 490,
    ID_REBOOT_BUTTON = 491,
    ID_SOFT_RESET_BUTTON = 492,
    ID_GET_MODULE_BUTTON = 493,
    ID_FIRST_DEVELOPER_BUTTON = ID_PING_BUTTON,
    ID_LAST_DEVELOPER_BUTTON = ID_GET_MODULE_BUTTON,
    ID_AXIS_PANEL = 10000,
};

// The frame keeps its default attributes: it is painted, under every child
// that repaints, with each live value.
class KDGYUSB_frame : public wxkdCachedDefaultAttributes<wxFrame> {
public:
    // `resourcesFolder` (ending in "/") is where the theme pictures are looked
    // for; the program always passes the standard resources folder, tests may
    // pass a folder of their own. `folders` place the settings file and the
    // default library; tests keep both in the working directory.
    KDGYUSB_frame(wxWindow* parent, wxWindowID id, const wxString& title,
                  const wxString& resourcesFolder,
                  const UserFolders& folders = PortableFolders(wxGetCwd()));
    // The standard resources folder and the folders chosen for this user.
    KDGYUSB_frame(wxWindow* parent, wxWindowID id, const wxString& title);
    ~KDGYUSB_frame() override;

    // The period of the main window's tick.
    static constexpr int kTickMs = 200;

    static void vLimitIdleProcessing();
    void vLoadSettings(const wxString& fileName);
    void vSaveSettings(const wxString& fileName);

    void vUpdateTitle();
    void vRelayout();
    void vOnSize(wxSizeEvent& event);
    void vSetConnectedState(bool connected);
    void vUpdateMonitorTool();

    // Reads the newest firmware known from the local version file.
    void vFetchAvailableFirmware();
    // Offers the update when the connected receiver's firmware is older than
    // the newest known; does nothing while "Auto Firmware Check" is off.
    void vCheckFirmware();
    // Runs the update dialog modally with the link to itself; `automatic`
    // flashes the latest local firmware without asking for a file.
    void vRunFirmwareUpdate(bool automatic);
    // Switches one monitor stream (1 axis, 2 Process, 3 MIDI) on or off.
    void vSetMonitorState(int kind, int on);
    // The same for all three streams.
    void vSetAllMonitorStates(int on);
    // Sends every Process and MIDI module of the preset; nothing when not connected.
    void vSendAllModules();
    // Pads the preset to the panels' counts and binds every panel to its record again.
    void vRefreshPanels();
    // Starts (`on`) or ends the solo of MIDI module `index`.
    void vSolo(bool on, int index);
    // Mutes every MIDI module, or gives them back the enabled flags they had.
    void vMuteAll(bool on);
    // Reads a preset file into the window's preset, binds the panels to it,
    // applies the file's panel layout and sends every module to a connected
    // receiver. True only when the preset record was read; a file that fails
    // changes nothing and its fault is shown here.
    bool LoadPresetFile(const wxFileName& file, bool addToHistory);
    // Asks for a file and writes the preset there. True only when the file was
    // written; false when the dialog was cancelled or the write failed (shown
    // here), the preset then still modified.
    bool SavePresetAs();
    // Records, as one step of the Edit menu named `name`, every module the
    // caller has just replaced in the preset (a preset taken from the
    // receiver, say); marks the preset changed. The caller shows and sends the
    // modules.
    void vRecordReplacedModules(const std::string& name);
    // The preset file to offer a newly connected receiver, or empty.
    wxString FindDefaultPreset();
    // Loads the preset offered to a newly connected receiver, which sends it.
    // Loads `path` and sends it to the receiver, after offering to save
    // unsaved changes.
    void vDownloadPreset(const wxString& path);

private:
    std::vector<std::pair<const char*, wxString*>> StringSettings();
    bool bCheckResources();
    void vCreateLibraryFolders();
    FolderCreation CreateLibraryFolders() const;
    void vSetWindowIcon();
    void vApplyResizeRule();
    void vBuildEditorArea();
    wxPanel* NewPanelWrapper(wxSizer* column, int flags);
    wxSizer* BuildAxisColumn();
    wxSizer* BuildProcessColumn();
    wxSizer* BuildMidiColumn();
    void vBindPanelEvents();
    void vFitWindow();
    // The height and position the user left the window at in the last run, or
    // on the first start the height that shows the whole MIDI column, within
    // the screen.
    void vPlaceWindow();
    void vSaveWindowGeometry();
    void vCreateRecentFiles(wxMenu* recentMenu);
    void vCreateMenuBar();
    void vAddDeveloperMenu(wxMenuBar* menuBar);
    void vAddDeveloperRow(wxSizer* mainSizer);
    void vShowDeveloperButtons(bool show);
    void vSendFirmwareChecksum();
    void vDumpPerformance();
    void vOnDebugButton(wxCommandEvent& event);
    void vDownloadPickedHexFile();
    void vCreateToolBar();
    wxBitmap LoadToolPicture(const wxString& fileName) const;

    void vCreateReceiverLinks();
    CKDGYDebugDialog& DebugDialog();
    void vStartReceiverConversation();
    UsbLink& Link();
    void vLog(const wxString& text);

    void vOnTick(wxTimerEvent& event);
    void vOnLinkLost(wxCommandEvent& event);
    void vNoticeConnectionEnd();
    void vProbeLostReceiver();
    void vEmptyGauges();
    void vTickConnected();
    void vTickDisconnected();
    void vAskOncePerReceiver();
    void vAskWhatIsUnknown();
    void vAskReceiverName();
    void vAskToDownloadPreset();
    void vRefreshReceiverList(bool pickFirst, bool disconnectMain);
    void vFollowDeviceChanges();
    void vConnectArrivedReceiver();
    bool bConnectCurrent();
    void vReportAccessRefused(const std::string& path, int openError);

    void vOnModuleChanged(wxCommandEvent& event);
    void vRecordModuleEdit(ModuleRef module);
    void vStartHistory();
    void vAfterHistoryChange();
    void vUpdateEditMenu();
    void vUndoRedo(bool redo);
    void vKeepFocusOnScreen();
    void vShowAndSendModule(ModuleRef module);
    bool bModuleForm(int kind, int index, DataVector& form) const;
    bool bSendModule(int kind, int index);
    // The mark of module `index` of `kind` tells whether the receiver is known
    // to hold it as the editor does.
    void vShowModuleInStep(int kind, int index, bool inStep);
    // A new or ended connection: what the receiver holds is not known.
    void vForgetReceiverStep();
    // After a read: the modules the receiver holds as the editor does are in step.
    void vShowReadbackStep(const std::vector<FieldDifference>& differences);
    void vRetryUnsentModules();
    void vCreateStepBar(wxSizer* mainSizer);
    void vOweModule(int kind, int index);
    void vOweModulesInStep();
    void vResumeReceiver();
    int ModulesInStep() const;
    void vShowReceiverStep();
    void vShowStepBar(int modulesInStep);
    void vCalibrate(int index);
    void vOnSoloEvent(wxCommandEvent& event);
    void vUnSolo();
    void vToggleMute();
    void vSendMidiModules(const std::vector<MidiModuleSend>& sends);
    void vOnListEvent(wxCommandEvent& event);
    void vOnListRefreshed();
    void vTakeOverWithAnsweringReceiver();
    void vOnCurrentChosen(int index, bool byUser);
    void vProbeSilentReceiver();
    void vResetAll();
    void vToggleDebugDialog();

    void vStartFirmwareCheck();
    CKDGYUpdateDialog* CreateUpdateDialog();
    void vForgetCurrentFirmware();
    // The list's current receiver sits in its boot loader (and so is not connected).
    bool CurrentInBootLoader() const;
    // Tells the user, once per receiver, that the current receiver is in its
    // boot loader and offers the firmware update that brings it back.
    void vOfferBootLoaderRescue();
    void vAfterBootLoaderRescue(FlashOutcome outcome);
    void vOnUsbReport(wxkdUSBEvent& event);
    bool bStatusWasAskedFor(const StatusReport& status);
    void vOnStatusReport(const StatusReport& status);
    void vOnMonitorReport(const MonitorReport& monitor);
    void vOnModuleReport(const ModuleReport& module);
    void vQueueNotice(int code);
    void vPostNoticeEvent(int code);
    void vOnNotice(wxCommandEvent& event);
    void vShowNotice(int code);

    void vToggleConnection();
    void vToggleMonitor();
    void vSendModuleLogged(int kind, int index, const wxString& logFormat);
    // True when a receiver is connected; otherwise a box says that
    // `consequence` follows ("nothing was burnt.").
    bool bReceiverConnectedOrSay(const wxString& consequence);
    void vBurnPreset();
    void vEndBurn(const ConfirmationWait& wait);
    void vReportBurnNotSent();
    void vEraseAllPresets();
    void vEndErase(const ConfirmationWait& wait);
    void vReadPresetFromReceiver();
    void vEndReadback(const PresetReadback& readback);
    void vShowReadbackResult(const PresetReadback& readback);
    void vTakeReceiverPreset(const Preset& received);
    bool SaveReceiverPresetAs(const Preset& received);
    void vRenameReceiver();
    void vIdentifyReceiver();
    void vResetRadio();

    class LayoutTarget;
    wxString PresetFolder() const;
    FileDialogRequest PresetFileDialog(const wxString& title, long style);
    bool bSaveChangesBeforeLoading();
    // A path to save a preset to, chosen in the file dialog; a file that is
    // there already is replaced only after a Yes. Nothing when cancelled.
    std::optional<wxString> AskPresetSavePath(const wxString& title);
    void vLoadPresetCommand();
    void vOnRecentFile(wxCommandEvent& event);
    void vTakeLoadedPreset(Preset&& loaded);
    void vApplyWindowLayout(const WindowLayout& layout);
    WindowLayout CurrentWindowLayout() const;
    std::string PresetFileBytes() const;
    void vEndSoloAndMute();
    void vAddToRecentFiles(const wxString& path);
    void vForgetRecentFile(const wxString& path);
    void vSaveRecentFiles();

    void vOnClose(wxCloseEvent& event);
    void vOnExit(wxCommandEvent& event);
    void vOnMenu(wxCommandEvent& event);
    void vCollapseModules();
    void vExpandEnabledModules();

    friend class KDGYUSBFrameTestAccess;

    wxString m_resourcesFolder;
    UserFolders m_userFolders;
    std::vector<wxGYpanel_axis*> m_axisPanels;
    std::vector<KDGYProcess_Panel*> m_processPanels;
    std::vector<KDGYMIDI_Panel*> m_midiPanels;
    Preset m_preset;
    EditHistory m_history;
    std::unique_ptr<wxFileHistory> m_fileHistory;
    int m_soloIndex = -1;
    int m_muted = 0;
    // Enabled flags of the MIDI modules when the solo began and when Mute was
    // switched on; they grow with a preset that holds more MIDI modules.
    std::vector<int> m_enabledBeforeSolo = std::vector<int>(10, 0);
    std::vector<int> m_enabledBeforeMute = std::vector<int>(10, 0);
    int m_monitor = 1;
    // Live values are repainted at most about 30 times a second, all in one
    // pass: a faster stream would only cost more passes the eye cannot follow.
    // A stream's values come at the link's 10 ms ticks, so a pass comes right
    // after the first tick past the period that brought values (every third
    // tick when every tick brings some); the pacer's own timer waits a little
    // longer than one tick past the period, for the values of a stream that
    // ended.
    static constexpr int kLivePaintPeriodMs = 30;
    static constexpr int kLivePaintBurstGapMs = 12;
    wxkdPaintPacer m_livePaint{kLivePaintPeriodMs, kLivePaintBurstGapMs};
    int m_autoConnect = 1;
    CKDGYDebugDialog* m_debugDialog = nullptr;
    wxString m_debugLogWaiting;
    wxkdGYUSBList* m_usbList = nullptr;
    wxkdUSBConnection* m_usb = nullptr;
    KDGYInfo_Control* m_infoControl = nullptr;
    ReceiverEntry m_current;
    // The 200 ms tick wakes no idle pass: it is a walk over every window, and
    // whatever a tick changes that needs one queues an event, which wakes it.
    wxkdQuietTimer m_tickTimer;
    int m_noResponseCount = 0;
    int m_tickCount = 0;
    ThemeRegistry m_theme;

    // What start-up met in the settings, told in the start-up box.
    SettingsTrouble m_settingsTrouble;
    // The library in use, and the library the settings name: they differ for a
    // run where the named one could not be used, and only the latter is saved.
    wxString m_libraryPath;
    wxString m_libraryPathSetting;
    wxString m_presetPath;
    wxString m_updatesPath;
    wxString m_defaultPresetName;
    wxString m_defaultPresetLoad;
    wxString m_webUpdateURL;
    wxString m_updateVersionFile;
    wxString m_lastPresetFileName;
    wxString m_lastPresetFullPath;
    int m_autoFirmwareCheck = 1;
    int m_developer = 0;

    wxBitmap m_bmpMonitorOn;
    wxBitmap m_bmpMonitorOff;
    wxScrolledWindow* m_editor = nullptr;
    int m_height = 0;
    int m_width = 0;
    int m_justConnected = 1;
    // The local time that names a performance dump; tests fix it.
    std::function<wxDateTime()> m_localClock = [] { return wxDateTime::Now(); };
    int m_fwAvailable = 0;
    int m_fwAvailableMajor = 0;
    int m_fwAvailableMinor = 0;
    // Burn, erase and read-back, one at a time behind a progress dialog.
    ProgressJobRunner m_jobs{kTickMs};
    // The waits for the receiver's confirmation of a burn and of an erase,
    // while one runs.
    std::shared_ptr<ConfirmationWait> m_burnWait;
    std::shared_ptr<ConfirmationWait> m_eraseWait;
    // The latest read of the receiver's preset, kept after it ended so that its
    // late answers are not taken for news.
    std::shared_ptr<PresetReadback> m_readback;
    // Names, labels and refusals the receiver was asked for.
    RequestedAnswers m_requested;
    // The user disconnected or chose "No Device": auto-connect waits until the
    // user connects a receiver again.
    bool m_userHold = false;
    // The receiver the keep-alive closed; it is connected again only once the
    // list manager's probe hears it answer.
    std::string m_silentKey;
    // The system's device announcements; null where it has none, and then the
    // periodic refresh finds receivers that come and go.
    std::unique_ptr<DeviceWatch> m_deviceWatch;
    // A device arrived or left and the list has not been refreshed since.
    bool m_busChanged = false;
    // Paths of the devices that arrived since the last refresh started.
    std::vector<std::string> m_arrivedKeys;
    // The receiver whose connection question was asked last.
    std::string m_askedKey;
    // The receiver in its boot loader the user was last offered the update for.
    std::string m_rescueOfferedKey;
    // The link was open at the last tick.
    bool m_linkWasConnected = false;
    // The receiver went away while still listed; no refresh has looked for it since.
    bool m_probeLost = false;
    // The message about a receiver this user may not open is shown once a run.
    bool m_accessRefusedShown = false;
    // Where that message looks at udev's rules and the seats: the running
    // system; tests point it at a made-up one.
    std::string m_systemRoot;
    ReceiverNotices m_notices;
    // Modules (kind, index) the link's full out-queue refused, sent again at the next tick.
    std::set<std::pair<int, int>> m_unsentModules;
    // The receiver the panels' step marks tell about; the receiver owed
    // modules, and those modules (kind, index), sent when it comes back.
    std::string m_stepKey;
    std::string m_owedKey;
    std::set<std::pair<int, int>> m_owedModules;
    // The count of modules in step last said, -1 while not connected, -2 before the first.
    int m_shownModulesInStep = -2;
    wxInfoBar* m_stepBar = nullptr;

    wxDECLARE_EVENT_TABLE();
};
