#include "firmware_offer.h"

#include "editor_settings.h"
#include "firmware_check.h"
#include "kdgyupdate_fame.h"
#include "module_sync.h"
#include "receiver_session.h"
#include "user_dialogs.h"
#include "window_title.h"
#include "wxkdUSBConnection.h"

#include <cstdio>

namespace {

const wxSize kUpdateDialogSize(200, 400);
constexpr long kUpdateDialogStyle = wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER;

} // namespace

FirmwareOffer::FirmwareOffer(wxWindow* window, ReceiverSession& session, ModuleSync& sync,
                             const EditorSettings& settings, std::function<void()> pauseTicks,
                             std::function<void()> resumeTicks)
    : m_window(window), m_session(session), m_sync(sync), m_settings(settings), m_pauseTicks(std::move(pauseTicks)),
      m_resumeTicks(std::move(resumeTicks))
{
}

// The update dialog reads the same folder and file with the same reader.
void FirmwareOffer::ReadAvailableFirmware()
{
    wxString hexFileName;
    ReadFirmwareFolderVersion(m_settings.UpdatesFolder(), m_settings.UpdateVersionFile(), m_available[0],
                              m_available[1], m_available[2], hexFileName);
}

void FirmwareOffer::CheckFirmware(bool autoFirmwareCheck)
{
    if (!autoFirmwareCheck || !m_session.IsConnected())
        return;
    const ReceiverEntry current = m_session.Current();
    const int major = current.FirmwareMajor();
    const int minor = current.FirmwareMinor();
    if (!IsFirmwareOutdated(major, minor, m_available[1], m_available[2]))
        return;
    std::printf("*** Firmware can be updated!\n");
    std::printf("  current firmware: %d.%d\n", major, minor);
    std::printf("  Available firmware: %d.%d\n", m_available[1], m_available[2]);
    const wxString question = wxString::Format(
        "Gyrot USB : %s firmware is outdated with version: %d.%02d\n\nDo you want to update now to version %d.%02d?",
        wxString(ShownReceiverName(current.friendlyName)), major, minor, m_available[1], m_available[2]);
    if (Dialogs().ShowMessage(question, "Firmware Update Available", wxYES_NO | wxICON_QUESTION, m_window) == wxYES)
        RunUpdate(true);
}

CKDGYUpdateDialog* FirmwareOffer::CreateUpdateDialog()
{
    auto* dialog = new CKDGYUpdateDialog(m_window, &m_session.Link(), wxID_ANY, "Firmware Update", wxDefaultPosition,
                                         kUpdateDialogSize, kUpdateDialogStyle);
    dialog->SetSettings(m_settings.LibraryPath(), m_settings.UpdatesPath(), m_settings.WebUpdateURL(),
                        m_settings.UpdateVersionFile());
    return dialog;
}

// The dialog has the link to itself: the tick (and its keep-alive pings) and
// the link window stop until it closes, and the monitor streams are off. The
// whole update runs inside the dialog's own calls, so nothing else can end it
// meanwhile. A receiver in its boot loader is opened for the dialog only,
// after the dialog was made, so that the dialog does not wait for the ping it
// cannot answer.
void FirmwareOffer::RunUpdate(bool automatic)
{
    m_sync.PauseMonitoring();
    m_pauseTicks();
    m_session.LinkWindow().Stop();

    const bool rescue = !m_session.IsConnected() && m_session.CurrentInBootLoader();
    CKDGYUpdateDialog* dialog = CreateUpdateDialog();
    if (rescue) {
        dialog->SetReceiverInBootLoader(true);
        m_session.Link().Connect(m_session.Current().key);
    }
    dialog->ShowAvailableFirmware();
    dialog->SetAutoStart(automatic ? 1 : 0);
    dialog->ShowModal();
    const FlashOutcome outcome = dialog->LastFlashOutcome();
    dialog->Destroy();

    if (rescue)
        m_session.RescueEnded(outcome == FlashOutcome::Flashed);
    if (!m_session.IsConnected())
        m_session.ForgetFirmware();
    m_resumeTicks();
    m_session.LinkWindow().Start();
    if (m_sync.IsMonitoring())
        m_sync.ResendMonitoring();
}

// Asked from the tick, whatever "Auto Firmware Check" says: without its
// firmware the receiver is of no use, and the user may not know why.
void FirmwareOffer::OfferBootLoaderRescue()
{
    if (!m_session.OfferRescueOnce())
        return;
    const wxString question =
        "A Gyrot USB stick is in its boot loader: its last firmware update did not finish, so it has no "
        "firmware and cannot run presets until a firmware is installed again.\n\n"
        "Do you want to install the firmware now?\n"
        "(You can do it later with Options > Firmware Update..)";
    if (Dialogs().ShowMessage(question, "Firmware Update", wxYES_NO | wxICON_QUESTION, m_window) == wxYES)
        RunUpdate(m_available[1] > 0);
}
