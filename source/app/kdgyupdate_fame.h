// The modal dialog in which the user replaces the connected receiver's
// firmware. It shows the receiver's version, the firmware waiting in the local
// firmware folder and the link's status, and flashes a HEX file the user picks
// (or, opened for an automatic update, the latest local one) with the boot
// loader sequence of the firmware library. The dialog only presents: the
// sequence decides, and tells the dialog what to show through FlashReporter.
//
// "Check Web for Latest Firmware" runs the web check of the firmware library:
// its questions and boxes go through the dialog seam, its lines to the wx log,
// and each transfer shows a progress dialog whose Cancel stops it.
//
// The main window stops its own link window while this dialog is open and
// lends it its link, which the dialog drives directly.
#pragma once

#include "boot_loader_sequence.h"
#include "web_download.h"

#include <wx/dialog.h>
#include <wx/timer.h>

class UsbLink;

// The local firmware folder: the library folder, "/", the updates folder.
wxString FirmwareFolderOf(const wxString& libraryPath, const wxString& updatesPath);
// The version file `versionFile` of `firmwareFolder`; false, with 0, 0, 0 and
// an empty name, when it is missing or holds fewer than four tokens.
bool ReadFirmwareFolderVersion(const wxString& firmwareFolder, const wxString& versionFile, int& first,
                               int& second, int& third, wxString& fileName);

class CKDGYUpdateDialog : public wxDialog {
public:
    enum {
        ID_CURRENT_FIRMWARE = 100,
        ID_AVAILABLE_FIRMWARE = 101,
        ID_CHECK_WEB = 102,
        ID_SELECT_AND_UPDATE = 104,
        ID_STATUS_LINE = 110,
        ID_STATUS_TIMER = 111,
        ID_AUTO_START_TIMER = 113,
    };
    static constexpr int kStatusTimerMs = 250;
    static constexpr int kAutoStartMs = 400;

    CKDGYUpdateDialog();
    // `link` is borrowed and may be null.
    CKDGYUpdateDialog(wxWindow* parent, UsbLink* link, wxWindowID id = wxID_ANY,
                      const wxString& caption = "Firmware Update",
                      const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      long style = wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER);
    ~CKDGYUpdateDialog() override;

    bool Create(wxWindow* parent, UsbLink* link, wxWindowID id, const wxString& caption,
                const wxPoint& position, const wxSize& size, long style);

    // Starts the automatic update shortly after showing when the auto start was set.
    int ShowModal() override;
    bool Show(bool show = true) override;

    // Set by the opener before ShowModal; ShowModal consumes it.
    void SetAutoStart(int autoStart) { m_autoStart = autoStart; }
    // The receiver runs only its boot loader: it has no version to show and
    // answers no ping, so none is sent.
    void SetReceiverInBootLoader(bool inBootLoader) { m_receiverInBootLoader = inBootLoader; }
    // How the last flash ended; NotStarted when none ran.
    FlashOutcome LastFlashOutcome() const { return m_lastFlashOutcome; }
    // The opener's settings: the library folder, the updates folder inside it,
    // the update server's base URL and the version file's name.
    void SetSettings(const wxString& libraryPath, const wxString& updatesPath,
                     const wxString& webUpdateURL, const wxString& updateVersionFile);
    // The wait between polls of the receiver; tests replace it with the
    // simulated receiver's clock.
    void SetPollSleep(BootLoaderSequence::Sleep sleep) { m_sleep = std::move(sleep); }
    // Timeouts and trust of the web transfers; tests trust a certificate
    // authority of their own and shorten the timeouts.
    void SetWebOptions(const WebOptions& options) { m_webOptions = options; }

    // The library folder, "/", the updates folder.
    wxString LocalFirmwareFolder() const;
    // ReadFirmwareFolderVersion of this dialog's folder and version file.
    bool ReadLocalVersionFile(int& first, int& second, int& third, wxString& fileName) const;

    void ShowAvailableFirmware();
    void ShowCurrentFirmware();
    void SelectAndFlash();
    // Runs the boot loader sequence with a progress dialog; the dialog closes
    // itself when the receiver was reset at the end (flashed, or given up).
    void FlashFirmware(const wxString& hexPath);
    void ResetHardware();
    // The automatic update: flashes the HEX file the local version file names.
    void vDownloadLatestHex();
    // Asks the update server for a newer firmware and downloads it when the user wants it.
    void vCheckWeb();

private:
    class Reporter;
    class WebReporter;

    void CreateControls();
    void vOnButton(wxCommandEvent& event);
    void vOnStatusTimer(wxTimerEvent& event);
    void vOnAutoStartTimer(wxTimerEvent& event);
    void vOnShowEvent(wxShowEvent& event);
    void vShowStatus(const wxString& statusText);

    UsbLink* m_link = nullptr;
    wxTimer m_statusTimer;
    wxTimer m_autoStartTimer;
    int m_autoStart = 0;
    bool m_receiverInBootLoader = false;
    FlashOutcome m_lastFlashOutcome = FlashOutcome::NotStarted;
    wxString m_libraryPath;
    wxString m_updatesPath;
    wxString m_webUpdateURL;
    wxString m_updateVersionFile;
    BootLoaderSequence::Sleep m_sleep = SleepMilliseconds;
    WebOptions m_webOptions;

    wxDECLARE_DYNAMIC_CLASS(CKDGYUpdateDialog);
    wxDECLARE_NO_COPY_CLASS(CKDGYUpdateDialog);
};
