/*
 * Presents a firmware update: labels, two action buttons and a status line, with the work handed
 * to BootLoaderSequence and RunWebCheck. Those two call back into small reporter classes, which
 * turn each event into label text, a message box or a progress bar. Create builds the controls and
 * pings the receiver at once; SetSettings must then supply the folder and file names before
 * anything reads the local firmware. ShowModal may arm a one-shot timer that starts the automatic
 * flash, while a repeating timer refreshes the status and the buttons. Both flash paths meet in
 * FlashFirmware, which records the outcome for the opener.
 */
#include "kdgyupdate_fame.h"

#include "user_dialogs.h"
#include "version_file.h"
#include "web_check.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdio>

// Lets wx create the dialog by class name, which is why a default constructor must exist.
wxIMPLEMENT_DYNAMIC_CLASS(CKDGYUpdateDialog, wxDialog);

namespace {

const char* const kHexWildcard = "Hex Firmware files (*.hex)|*.hex|All  files (*.*)|*.*";
// Both bars count in percent, and the updates below are held to 99 at most.
constexpr int kTransferProgressMaximum = 100;
constexpr int kFlashProgressMaximum = 100;
// The flash goes on by itself after each step, so its progress dialog hides
// itself rather than waiting with "Done." should it reach its end.
constexpr long kFlashProgressStyle = wxPD_APP_MODAL | wxPD_AUTO_HIDE;
// Only a transfer gets a Cancel button; the flash style above leaves wxPD_CAN_ABORT out, so its
// bar offers no way to stop halfway.
constexpr long kTransferProgressStyle = wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE;

// Every icon other than Error is shown as an exclamation mark.
long MessageIconStyle(FlashReporter::Icon icon)
{
    return icon == FlashReporter::Icon::Error ? wxICON_ERROR : wxICON_EXCLAMATION;
}

// Shown as it is: a file name may hold '&', which a label would take for a mnemonic.
void SetTextOf(wxWindow* parent, int id, const wxString& text)
{
    // The cast and the pointer are unchecked, so `id` must name a control that CreateControls has
    // already made.
    static_cast<wxControl*>(parent->FindWindow(id))->SetLabelText(text);
}

// Text of the web check is UTF-8, as the server sends it; bytes that are not
// are shown one character each rather than lost.
wxString FromCheckText(const std::string& text)
{
    const wxString decoded = wxString::FromUTF8(text.data(), text.size());
    // FromUTF8 answers invalid input with an empty string, so an empty result from non-empty text
    // means the bytes were not UTF-8. The single byte E9, for example, fails there and comes out
    // as "é" through ISO 8859-1.
    if (decoded.empty() && !text.empty())
        return wxString(text.data(), wxConvISO8859_1, text.size());
    return decoded;
}

// A web transfer in a progress dialog: the bar follows the bytes when the
// server announced the size and pulses otherwise; Cancel stops the transfer.
class TransferDisplay : public TransferProgress {
public:
    explicit TransferDisplay(std::unique_ptr<ProgressDisplay> display) : m_display(std::move(display)) {}

    bool Update(std::uint64_t received, std::uint64_t total) override
    {
        // A total of 0 means the size is unknown; leaving here also keeps the division below from
        // dividing by zero.
        if (total == 0)
            return m_display->Pulse("");
        // The bar stays below its end until the transfer is over.
        const std::uint64_t percent = std::min<std::uint64_t>(received * 100 / total, kTransferProgressMaximum - 1);
        // 512 of 2048 bytes give 25; 2048 of 2048 give 100, held to 99 so that wxPD_AUTO_HIDE does
        // not hide the dialog yet. The display's answer is passed back to the transfer.
        return m_display->Update(static_cast<int>(percent), "");
    }

private:
    // Owned, so the progress dialog goes away together with this object when the transfer drops
    // it.
    std::unique_ptr<ProgressDisplay> m_display;
};

} // namespace

// Shows what the boot loader sequence reports: the status line, the progress
// dialog (when one is open) and the message boxes and questions of the seam.
class CKDGYUpdateDialog::Reporter : public FlashReporter {
public:
    Reporter(CKDGYUpdateDialog& dialog, ProgressDisplay* progress) : m_dialog(dialog), m_progress(progress) {}

    void Status(const std::string& text) override { m_dialog.vShowStatus(text); }

    // The bar stays short of its end until the sequence is over: at its end a
    // progress dialog hides itself, and a second attempt would show nothing.
    void Progress(int percent, const std::string& message) override
    {
        // A reported 100 becomes 99; lower values pass unchanged.
        if (m_progress)
            m_progress->Update(std::min(percent, kFlashProgressMaximum - 1), message);
    }

    // The progress dialog's pulse lets the windows repaint and take clicks.
    void Waiting() override
    {
        // Without a progress dialog, as in ShowCurrentFirmware and ResetHardware, the dialog only
        // repaints what is due and handles no clicks.
        if (m_progress)
            m_progress->Pulse("");
        else
            m_dialog.Update();
    }

    void Message(const std::string& text, const std::string& caption, Icon icon) override
    {
        Dialogs().ShowMessage(text, caption, wxOK | MessageIconStyle(icon), &m_dialog);
    }

    bool Ask(const std::string& text, const std::string& caption) override
    {
        // Only an explicit Yes counts as consent; any other result is a no.
        return Dialogs().ShowMessage(text, caption, wxYES_NO | wxICON_QUESTION, &m_dialog) == wxYES;
    }

private:
    CKDGYUpdateDialog& m_dialog;
    // Borrowed and may be null; a display passed in must outlive the reporter.
    ProgressDisplay* m_progress;
};

// Shows what the web check reports: its log lines through the wx log, its
// boxes and questions through the seam, a progress dialog for each transfer.
class CKDGYUpdateDialog::WebReporter : public WebCheckReporter {
public:
    explicit WebReporter(CKDGYUpdateDialog& dialog) : m_dialog(dialog) {}

    // The text goes in as an argument, not as the format, so a '%' in it is printed as it stands.
    void Log(const std::string& line) override { wxLogMessage("%s", FromCheckText(line)); }

    void Message(const std::string& text, const std::string& caption) override
    {
        Dialogs().ShowMessage(FromCheckText(text), FromCheckText(caption), wxOK | wxICON_EXCLAMATION, &m_dialog);
    }

    bool Ask(const std::string& text, const std::string& caption) override
    {
        return Dialogs().ShowMessage(FromCheckText(text), FromCheckText(caption),
                                     wxYES_NO | wxICON_QUESTION | wxCENTRE, &m_dialog) == wxYES;
    }

    std::unique_ptr<TransferProgress> ShowTransfer(const std::string& fileName) override
    {
        return std::make_unique<TransferDisplay>(
            Dialogs().ShowProgress("Firmware Update", "Downloading " + FromCheckText(fileName) + "...",
                                   kTransferProgressMaximum, &m_dialog, kTransferProgressStyle));
    }

    // This refreshes both version labels, so it also pings the receiver unless that is in its boot
    // loader.
    void VersionFileReplaced() override { m_dialog.ShowAvailableFirmware(); }

private:
    CKDGYUpdateDialog& m_dialog;
};

// Makes no window or controls; Create must follow before a method that touches the labels is
// called.
CKDGYUpdateDialog::CKDGYUpdateDialog() = default;

CKDGYUpdateDialog::CKDGYUpdateDialog(wxWindow* parent, UsbLink* link, wxWindowID id,
                                     const wxString& caption, const wxPoint& position,
                                     const wxSize& size, long style)
{
    Create(parent, link, id, caption, position, size, style);
}

CKDGYUpdateDialog::~CKDGYUpdateDialog()
{
    // Stopped first, so that no tick is sent to a dialog being taken apart.
    m_statusTimer.Stop();
    m_autoStartTimer.Stop();
}

bool CKDGYUpdateDialog::Create(wxWindow* parent, UsbLink* link, wxWindowID id, const wxString& caption,
                               const wxPoint& position, const wxSize& size, long style)
{
    // The context help style takes effect only when set before the window is created.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS | wxDIALOG_EX_CONTEXTHELP);
    if (!wxDialog::Create(parent, id, caption, position, size, style, "dialog"))
        return false;
    // Must come before CreateControls, whose last step pings the receiver over this link.
    m_link = link;
    CreateControls();
    m_autoStart = 0;
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    return true;
}

void CKDGYUpdateDialog::CreateControls()
{
    auto* outer = new wxBoxSizer(wxVERTICAL);
    SetSizer(outer);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    outer->Add(inner, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);

    // 300 wide; as tall as the font needs, since at 15 pixels GTK cuts off the
    // underscores that firmware file names are full of.
    const wxSize versionLabelSize(300, wxDefaultCoord);
    inner->Add(new wxStaticText(this, ID_CURRENT_FIRMWARE, "Gyrot USB Current Firmware: -.-",
                                wxDefaultPosition, versionLabelSize),
               0, wxALL, 5);
    // This placeholder stays until ShowAvailableFirmware is called, since the settings are not
    // known yet here.
    inner->Add(new wxStaticText(this, ID_AVAILABLE_FIRMWARE, "Latest Web Firmware: --", wxDefaultPosition,
                                versionLabelSize),
               0, wxALL, 5);
    inner->Add(new wxButton(this, ID_CHECK_WEB, "Check Web for Latest Firmware"), 0, wxALL, 5);
    inner->Add(new wxButton(this, ID_SELECT_AND_UPDATE, "Select firmware and update..."), 0, wxALL, 5);
    inner->Add(new wxStaticText(this, ID_STATUS_LINE, "", wxDefaultPosition, wxSize(300, 20)), 0, wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    inner->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 5);
    // wxDialog itself ends the dialog on wxID_OK, so this button needs no Bind.
    buttons->Add(new wxButton(this, wxID_OK, "&Done"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);

    // Both timers send their events to this dialog; the ids are what lets the Binds below tell
    // them apart.
    m_statusTimer.SetOwner(this, ID_STATUS_TIMER);
    m_autoStartTimer.SetOwner(this, ID_AUTO_START_TIMER);
    m_statusTimer.Start(kStatusTimerMs);
    Bind(wxEVT_BUTTON, &CKDGYUpdateDialog::vOnButton, this, ID_CHECK_WEB);
    Bind(wxEVT_BUTTON, &CKDGYUpdateDialog::vOnButton, this, ID_SELECT_AND_UPDATE);
    Bind(wxEVT_TIMER, &CKDGYUpdateDialog::vOnStatusTimer, this, ID_STATUS_TIMER);
    Bind(wxEVT_TIMER, &CKDGYUpdateDialog::vOnAutoStartTimer, this, ID_AUTO_START_TIMER);
    Bind(wxEVT_SHOW, &CKDGYUpdateDialog::vOnShowEvent, this);

    // Runs before the opener can call SetReceiverInBootLoader, so a ping is tried here in either
    // case.
    ShowCurrentFirmware();
}

int CKDGYUpdateDialog::ShowModal()
{
    std::printf(" ********** Show Modal!\n");
    if (m_autoStart) {
        // Cleared before showing, so that a second ShowModal does not flash again.
        m_autoStart = 0;
        // Armed before the call below, which returns only when the dialog closes; the event
        // arrives inside the modal loop, 400 ms later.
        m_autoStartTimer.StartOnce(kAutoStartMs);
    }
    return wxDialog::ShowModal();
}

bool CKDGYUpdateDialog::Show(bool show)
{
    std::printf(" ********** Show!\n");
    return wxDialog::Show(show);
}

void CKDGYUpdateDialog::vOnShowEvent(wxShowEvent& event)
{
    std::printf(" **********showing update dialog!\n");
    event.Skip();
}

void CKDGYUpdateDialog::SetSettings(const wxString& libraryPath, const wxString& updatesPath,
                                    const wxString& webUpdateURL, const wxString& updateVersionFile)
{
    // Only stores the values and refreshes no label. Until this has run the strings are empty and
    // LocalFirmwareFolder gives just "/".
    m_libraryPath = libraryPath;
    m_updatesPath = updatesPath;
    m_webUpdateURL = webUpdateURL;
    m_updateVersionFile = updateVersionFile;
}

wxString FirmwareFolderOf(const wxString& libraryPath, const wxString& updatesPath)
{
    return libraryPath + "/" + updatesPath;
}

bool ReadFirmwareFolderVersion(const wxString& firmwareFolder, const wxString& versionFile, int& first,
                               int& second, int& third, wxString& fileName)
{
    const wxString path = firmwareFolder + "/" + versionFile;
    FirmwareVersionInfo info;
    // The firmware library's reader, not the dialog's method of the same name. Its result is
    // returned only after all the outputs are set, so callers get values on failure too.
    const bool read = ::ReadLocalVersionFile(std::string(path.fn_str()), info);
    first = info.first;
    second = info.second;
    third = info.third;
    fileName = wxString(info.hexFileName.c_str(), wxConvLibc);
    return read;
}

wxString CKDGYUpdateDialog::LocalFirmwareFolder() const
{
    return FirmwareFolderOf(m_libraryPath, m_updatesPath);
}

bool CKDGYUpdateDialog::ReadLocalVersionFile(int& first, int& second, int& third, wxString& fileName) const
{
    return ReadFirmwareFolderVersion(LocalFirmwareFolder(), m_updateVersionFile, first, second, third,
                                     fileName);
}

void CKDGYUpdateDialog::ShowAvailableFirmware()
{
    int first = 0;
    int second = 0;
    int third = 0;
    wxString fileName;
    wxString text = "Error reading local firmware file/info";
    if (ReadLocalVersionFile(first, second, third, fileName))
        text = wxString::Format("Available firmware: %d.%02d [", second, third) + fileName + "]";
    SetTextOf(this, ID_AVAILABLE_FIRMWARE, text);
    ShowCurrentFirmware();
}

void CKDGYUpdateDialog::ShowCurrentFirmware()
{
    // Returns before any ping, which a receiver in its boot loader would not answer.
    if (m_receiverInBootLoader) {
        SetTextOf(this, ID_CURRENT_FIRMWARE, "Gyrot USB Current Firmware: none, in boot loader");
        return;
    }
    Reporter reporter(*this, nullptr);
    ReportBytes report;
    int major = 0;
    int minor = 0;
    // The version sits in bytes 5 and 6, so a report needs at least 7 bytes. Bytes 2 and 7 there
    // show as "2.07"; no answer or a shorter report shows "0.00".
    if (BootLoaderSequence(m_link, reporter, m_sleep).PingAndWait(report) && report.size() >= 7) {
        major = report[5];
        minor = report[6];
    }
    SetTextOf(this, ID_CURRENT_FIRMWARE, wxString::Format("Gyrot USB Current Firmware: %d.%02d", major, minor));
}

void CKDGYUpdateDialog::vOnButton(wxCommandEvent& event)
{
    if (event.GetId() == ID_CHECK_WEB)
        vCheckWeb();
    else if (event.GetId() == ID_SELECT_AND_UPDATE)
        SelectAndFlash();
}

void CKDGYUpdateDialog::vCheckWeb()
{
    WebCheckSettings settings;
    // The address and the version file's name are passed as UTF-8, the local folder in the file
    // system's encoding.
    settings.baseUrl = m_webUpdateURL.utf8_str();
    settings.versionFileName = m_updateVersionFile.utf8_str();
    settings.localFolder = LocalFirmwareFolder().fn_str();
    settings.options = m_webOptions;
    WebReporter reporter(*this);
    RunWebCheck(settings, reporter, m_link);
}

void CKDGYUpdateDialog::SelectAndFlash()
{
    FileDialogRequest request;
    request.parent = this;
    request.title = "Select .hex file";
    request.folder = LocalFirmwareFolder();
    request.wildcard = kHexWildcard;
    request.style = wxFD_OPEN;
    request.windowName = "filedlg";
    // Empty when the user cancels; nothing has been touched by then, not even the link's queues.
    const std::optional<wxString> path = Dialogs().AskFilePath(request);
    if (!path)
        return;
    if (m_link)
        m_link->ClearQueues();
    // A notice, not a question: its result is ignored and the flash follows once the box closes.
    Dialogs().ShowMessage("Downloading will take some time to complete.\nDownloading hex file:" + *path,
                          "Firmware Update message!", wxOK | wxICON_EXCLAMATION, this);
    FlashFirmware(*path);
}

void CKDGYUpdateDialog::FlashFirmware(const wxString& hexPath)
{
    FlashResult result;
    {
        // The inner block destroys the progress dialog before the outcome is handled. The reporter
        // is declared after it and so goes first, never holding a dangling pointer.
        const std::unique_ptr<ProgressDisplay> progress = Dialogs().ShowProgress(
            "GYUsb firmware Update", "Sending BOOT Command...", kFlashProgressMaximum, this, kFlashProgressStyle);
        Reporter reporter(*this, progress.get());
        result = BootLoaderSequence(m_link, reporter, m_sleep).Flash(std::string(hexPath.fn_str()));
    }
    // Stored before Close, because the opener reads it once ShowModal has returned. When the
    // result is not Done the dialog stays open and the user can try again.
    m_lastFlashOutcome = result.outcome;
    if (result.Done())
        Close(true);
}

void CKDGYUpdateDialog::ResetHardware()
{
    // No progress dialog here, so progress reports are dropped while status text and boxes still
    // appear.
    Reporter reporter(*this, nullptr);
    BootLoaderSequence(m_link, reporter, m_sleep).ResetHardware();
}

void CKDGYUpdateDialog::vDownloadLatestHex()
{
    int first = 0;
    int second = 0;
    int third = 0;
    wxString fileName;
    // Only the file name is used below; the numbers are not compared with the receiver's version,
    // so this flashes even the same or an older firmware.
    if (!ReadLocalVersionFile(first, second, third, fileName)) {
        wxLogError("couldn't find latest firmware update in hard drive.\nNo update was performed");
        return;
    }
    const wxString hexPath = LocalFirmwareFolder() + "/" + fileName;
    // The version file can name a HEX file that is not in the folder; then a box says so and
    // nothing is flashed.
    if (wxFileExists(hexPath)) {
        std::printf("File exists!\n");
        FlashFirmware(hexPath);
        return;
    }
    Dialogs().ShowMessage("Couldn't find the latest HEX file for automatic update: " + hexPath +
                              "\nPlease find the latest HEX file on your computer",
                          "Warning", wxOK | wxICON_EXCLAMATION, this);
    std::printf("File doesn't exist!\n");
}

void CKDGYUpdateDialog::vOnStatusTimer(wxTimerEvent&)
{
    // Without a link the status line keeps its last text.
    if (m_link)
        vShowStatus(m_link->GetStatusText());
}

void CKDGYUpdateDialog::vOnAutoStartTimer(wxTimerEvent&)
{
    std::printf("***Auto start!!!\n");
    vDownloadLatestHex();
}

// The two actions wait while the link is busy with a transfer.
void CKDGYUpdateDialog::vShowStatus(const wxString& statusText)
{
    SetTextOf(this, ID_STATUS_LINE, "USB Status: " + statusText);
    // No link counts as idle, which leaves both buttons enabled. Reporter::Status comes through
    // here too, so the buttons also follow the link during a flash, not only on the 250 ms tick.
    const bool idle = !m_link || !m_link->IsBusy();
    FindWindow(ID_CHECK_WEB)->Enable(idle);
    FindWindow(ID_SELECT_AND_UPDATE)->Enable(idle);
}
