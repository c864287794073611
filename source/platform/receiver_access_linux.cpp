#include "receiver_access.h"

#include <wx/filefn.h>

#include <cerrno>

namespace {

constexpr const char* kRuleName = "70-gyusb-receiver.rules";

} // namespace

bool IsReceiverAccessRefused(int openError)
{
    return openError == EACCES || openError == EPERM;
}

wxString ReceiverRuleFile(const wxString& installPrefix)
{
    const wxString installed = installPrefix + "/lib/udev/rules.d/" + kRuleName;
    if (wxFileExists(installed))
        return installed;
    return wxString(GY_SOURCE_PACKAGING_DIR "/") + kRuleName;
}

wxString ReceiverAccessRefusedText(const wxString& receiverPath, const wxString& ruleFile)
{
    return wxString::Format(
        "A Gyrot USB receiver was found at %s, but access to it was refused.\n\n"
        "To allow it, install the udev rule that comes with the editor and let udev apply it:\n\n"
        "sudo cp %s /etc/udev/rules.d/\n"
        "sudo udevadm control --reload\n"
        "sudo udevadm trigger\n\n"
        "Then plug the receiver in again.",
        receiverPath, ruleFile);
}
