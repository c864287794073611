// The editor's only main window. It owns the settings, the theme, the menus and
// toolbar and the editor area, and assembles the parts that edit the preset and
// talk to the receiver. Its implementation is split by concern:
//   kdgyusb_frame.cpp            construction, settings, layout, title, relayout, resize rule, closing
//   kdgyusb_frame_menus.cpp      menu bar, toolbar, vOnMenu, the Help and View commands
//   kdgyusb_frame_receiver.cpp   the receiver links, the tick, list events and the connection
//                                state shown in menus and tools
//   kdgyusb_frame_developer.cpp  the developer menu
#pragma once

#include "preset.h"
#include "receiver_entry.h"
#include "theme_registry.h"

#include <wx/bitmap.h>
#include <wx/filehistory.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <memory>
#include <utility>
#include <vector>

class CKDGYDebugDialog;
class KDGYMIDI_Panel;
class KDGYProcess_Panel;
class wxGYpanel_axis;
class wxkdGYUSBList;
class wxkdUSBConnection;
class wxMenu;
class wxMenuBar;
class wxPanel;
class wxScrolledWindow;
class wxSizer;

// Ids of the main window's children, menu items and tools; a menu item and a
// tool with the same id run the same command.
enum KDGYUSBFrameId {
    ID_EDITOR_AREA = 440,
    ID_USB_LIST = 443,
    ID_USB_CONNECTION = 444,
    ID_TICK_TIMER = 447,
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
    ID_ONLINE_HELP = 481,
    ID_SOFTWARE_UPDATE = 482,
    ID_FIRST_DEVELOPER_BUTTON = 485,
    ID_LAST_DEVELOPER_BUTTON = 493,
    ID_AXIS_PANEL = 10000,
};

class KDGYUSB_frame : public wxFrame {
public:
    // `resourcesFolder` (ending in "/") is where the theme pictures are looked
    // for; the program always passes the standard resources folder, tests may
    // pass a folder of their own.
    KDGYUSB_frame(wxWindow* parent, wxWindowID id, const wxString& title,
                  const wxString& resourcesFolder);
    KDGYUSB_frame(wxWindow* parent, wxWindowID id, const wxString& title);
    ~KDGYUSB_frame() override;

    void vLoadSettings(const wxString& fileName);
    void vSaveSettings(const wxString& fileName);

    void vUpdateTitle();
    void vRelayout();
    void vOnSize(wxSizeEvent& event);
    void vSetConnectedState(bool connected);
    void vUpdateMonitorTool();

private:
    std::vector<std::pair<const char*, wxString*>> StringSettings();
    bool bCheckResources();
    void vCreateLibraryFolders();
    void vSetWindowIcon();
    void vApplyResizeRule();
    void vBuildEditorArea();
    wxPanel* NewPanelWrapper(wxSizer* column, int flags);
    wxSizer* BuildAxisColumn();
    wxSizer* BuildProcessColumn();
    wxSizer* BuildMidiColumn();
    void vBindPanelEvents();
    void vFitWindow();
    void vCreateRecentFiles(wxMenu* recentMenu);
    void vCreateMenuBar();
    void vAddDeveloperMenu(wxMenuBar* menuBar);
    void vCreateToolBar();
    wxBitmap LoadToolPicture(const wxString& fileName) const;

    void vCreateReceiverLinks();
    void vCreateDebugDialog();
    void vStartReceiverConversation();
    void vOnTick(wxTimerEvent& event);
    void vOnModuleChanged(wxCommandEvent& event);
    void vOnListEvent(wxCommandEvent& event);
    void vResetAll();
    void vToggleDebugDialog();

    void vOnClose(wxCloseEvent& event);
    void vOnExit(wxCommandEvent& event);
    void vOnMenu(wxCommandEvent& event);
    void vCollapseModules();
    void vExpandEnabledModules();

    friend class KDGYUSBFrameTestAccess;

    wxString m_resourcesFolder;
    std::vector<wxGYpanel_axis*> m_axisPanels;
    std::vector<KDGYProcess_Panel*> m_processPanels;
    std::vector<KDGYMIDI_Panel*> m_midiPanels;
    Preset m_preset;
    std::unique_ptr<wxFileHistory> m_fileHistory;
    int m_soloIndex = -1;
    int m_monitor = 1;
    int m_autoConnect = 1;
    CKDGYDebugDialog* m_debugDialog = nullptr;
    wxkdGYUSBList* m_usbList = nullptr;
    wxkdUSBConnection* m_usb = nullptr;
    ReceiverEntry m_current;
    wxTimer m_tickTimer;
    int m_noResponseCount = 0;
    int m_tickCount = 0;
    ThemeRegistry m_theme;

    wxString m_libraryPath;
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

    wxDECLARE_EVENT_TABLE();
};
