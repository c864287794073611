#include "kdgyusb_frame.h"

#include "firmware_check.h"
#include "KDGYInfo_Control.h"
#include "kdgyupdate_fame.h"
#include "user_dialogs.h"
#include "wxkdGYUSBList.h"
#include "wxkdUSBConnection.h"

#include <cstdio>

namespace {

const wxSize kUpdateDialogSize(200, 400);
constexpr long kUpdateDialogStyle = wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER;

} // namespace

// The last step of construction: the newest firmware known is read once per
// run, and a receiver connected already is offered it.
void KDGYUSB_frame::vStartFirmwareCheck()
{
    m_fwAvailable = 0;
    m_fwAvailableMajor = 0;
    m_fwAvailableMinor = 0;
    vFetchAvailableFirmware();
    vCheckFirmware();
}

CKDGYUpdateDialog* KDGYUSB_frame::CreateUpdateDialog()
{
    auto* dialog = new CKDGYUpdateDialog(this, &m_usb->Link(), wxID_ANY, "Firmware Update", wxDefaultPosition,
                                         kUpdateDialogSize, kUpdateDialogStyle);
    dialog->SetSettings(m_libraryPath, m_updatesPath, m_webUpdateURL, m_updateVersionFile);
    return dialog;
}

// The update dialog reads the same folder and file with the same reader.
void KDGYUSB_frame::vFetchAvailableFirmware()
{
    wxString hexFileName;
    ReadFirmwareFolderVersion(FirmwareFolderOf(m_libraryPath, m_updatesPath), m_updateVersionFile,
                              m_fwAvailable, m_fwAvailableMajor, m_fwAvailableMinor, hexFileName);
}

// Every caller may call this: it does nothing while the check is switched off.
void KDGYUSB_frame::vCheckFirmware()
{
    if (!m_autoFirmwareCheck || !m_usb->Link().IsConnected())
        return;
    const int major = m_current.FirmwareMajor();
    const int minor = m_current.FirmwareMinor();
    if (!IsFirmwareOutdated(major, minor, m_fwAvailableMajor, m_fwAvailableMinor))
        return;
    std::printf("*** Firmware can be updated!\n");
    std::printf("  current firmware: %d.%d\n", major, minor);
    std::printf("  Available firmware: %d.%d\n", m_fwAvailableMajor, m_fwAvailableMinor);
    const wxString question = wxString::Format(
        "Gyrot USB : %s firmware is outdated with version: %d.%02d\n\nDo you want to update now to version %d.%02d?",
        wxString(ShownReceiverName(m_current.friendlyName)), major, minor, m_fwAvailableMajor, m_fwAvailableMinor);
    if (Dialogs().ShowMessage(question, "Firmware Update Available", wxYES_NO | wxICON_QUESTION, this) == wxYES)
        vRunFirmwareUpdate(true);
}

// The dialog has the link to itself: the tick (and its keep-alive pings) and
// the link window stop until it closes, and the monitor streams are off. A
// receiver in its boot loader is opened for the dialog only, after the dialog
// was made, so that the dialog does not wait for the ping it cannot answer.
void KDGYUSB_frame::vRunFirmwareUpdate(bool automatic)
{
    vSetAllMonitorStates(0);
    m_tickTimer.Stop();
    m_usb->Stop();

    const bool rescue = !Link().IsConnected() && CurrentInBootLoader();
    CKDGYUpdateDialog* dialog = CreateUpdateDialog();
    if (rescue) {
        ReceiverEntry current;
        m_usbList->GetCurrent(current);
        dialog->SetReceiverInBootLoader(true);
        Link().Connect(current.key);
    }
    dialog->ShowAvailableFirmware();
    dialog->SetAutoStart(automatic ? 1 : 0);
    dialog->ShowModal();
    const FlashOutcome outcome = dialog->LastFlashOutcome();
    dialog->Destroy();

    if (rescue)
        vAfterBootLoaderRescue(outcome);
    if (!m_usb->Link().IsConnected())
        vForgetCurrentFirmware();
    m_tickTimer.StartOnce(kTickMs);
    m_usb->Start();
    if (m_monitor)
        vSetAllMonitorStates(1);
}

// A receiver reset by the update reports its version again when it comes back.
void KDGYUSB_frame::vForgetCurrentFirmware()
{
    m_current.ClearFirmware();
    m_current.current = 0;
    m_usbList->UpdateCurrent(m_current);
}

bool KDGYUSB_frame::CurrentInBootLoader() const
{
    if (!m_usbList)
        return false;
    ReceiverEntry current;
    m_usbList->GetCurrent(current);
    return current.bootLoader != 0;
}

// Asked from the tick, whatever "Auto Firmware Check" says: without its
// firmware the receiver is of no use, and the user may not know why.
void KDGYUSB_frame::vOfferBootLoaderRescue()
{
    if (Link().IsConnected() || !m_usbList || m_usbList->IsRefreshing() || !CurrentInBootLoader())
        return;
    ReceiverEntry current;
    m_usbList->GetCurrent(current);
    if (current.key == m_rescueOfferedKey)
        return;
    m_rescueOfferedKey = current.key;
    const wxString question =
        "A Gyrot USB stick is in its boot loader: its last firmware update did not finish, so it has no "
        "firmware and cannot run presets until a firmware is installed again.\n\n"
        "Do you want to install the firmware now?\n"
        "(You can do it later with Options > Firmware Update..)";
    if (Dialogs().ShowMessage(question, "Firmware Update", wxYES_NO | wxICON_QUESTION, this) == wxYES)
        vRunFirmwareUpdate(m_fwAvailableMajor > 0);
}

// A flashed receiver was reset and comes back running its new firmware: the
// tick connects it as any other. Otherwise it is still in its boot loader,
// and the main window does not keep it open.
void KDGYUSB_frame::vAfterBootLoaderRescue(FlashOutcome outcome)
{
    if (outcome == FlashOutcome::Flashed) {
        m_usbList->MarkCurrentRunning();
        m_usbList->GetCurrent(m_current);
    } else if (Link().IsConnected()) {
        Link().Disconnect();
    }
    if (m_infoControl)
        m_infoControl->vRefreshList();
}
