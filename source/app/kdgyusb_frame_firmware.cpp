#include "kdgyusb_frame.h"

#include "firmware_check.h"
#include "kdgyupdate_fame.h"
#include "user_dialogs.h"
#include "wxkdGYUSBList.h"
#include "wxkdUSBConnection.h"

#include <cstdio>

namespace {

constexpr int kTickMilliseconds = 200;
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

// The dialog's version-file reader keeps the firmware folder's rules in one place.
void KDGYUSB_frame::vFetchAvailableFirmware()
{
    CKDGYUpdateDialog* dialog = CreateUpdateDialog();
    wxString hexFileName;
    dialog->ReadLocalVersionFile(m_fwAvailable, m_fwAvailableMajor, m_fwAvailableMinor, hexFileName);
    dialog->Destroy();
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
        wxString(m_current.friendlyName), major, minor, m_fwAvailableMajor, m_fwAvailableMinor);
    if (Dialogs().ShowMessage(question, "Firmware Update Available", wxYES_NO | wxICON_QUESTION, this) == wxYES)
        vRunFirmwareUpdate(true);
}

// The dialog has the link to itself: the tick (and its keep-alive pings) and
// the link window stop until it closes, and the monitor streams are off.
void KDGYUSB_frame::vRunFirmwareUpdate(bool automatic)
{
    vSetAllMonitorStates(0);
    m_tickTimer.Stop();
    m_usb->Stop();

    CKDGYUpdateDialog* dialog = CreateUpdateDialog();
    dialog->ShowAvailableFirmware();
    dialog->SetAutoStart(automatic ? 1 : 0);
    dialog->ShowModal();
    dialog->Destroy();

    if (!m_usb->Link().IsConnected())
        vForgetCurrentFirmware();
    m_tickTimer.StartOnce(kTickMilliseconds);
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
