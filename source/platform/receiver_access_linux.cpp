/*
 * Finds out why a receiver's node cannot be opened and words the way out. SeeReceiverAccess
 * gathers the facts from the file system, ChooseReceiverAccessFix picks a single step from them by
 * a fixed order of tests, and ReceiverAccessRefusedText turns that step into the message. The
 * choice reads nothing but the facts handed to it, so it can be made for any combination of them.
 */
#include "receiver_access.h"

#include <wx/filefn.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace {

constexpr const char* kRuleName = "70-gyusb-receiver.rules";
constexpr const char* kSeatsFolder = "/run/systemd/seats";

// udev's rule folders, in the order a rule of the same name overrides another.
constexpr const char* kRuleFolders[] = {"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/lib/udev/rules.d",
                                        "/lib/udev/rules.d"};

// Gives the path without `root`, as the message should name it: with root "/tmp/r" and the file in
// /tmp/r/run/udev/rules.d, the result starts with /run/udev/rules.d. The first folder holding the
// file wins.
std::string InstalledRule(const std::string& root)
{
    // With an error code passed in, a folder that is missing or unreadable counts as not holding
    // the rule instead of throwing.
    std::error_code ignored;
    for (const char* folder : kRuleFolders) {
        const std::string rule = std::string(folder) + "/" + kRuleName;
        if (std::filesystem::is_regular_file(root + rule, ignored))
            return rule;
    }
    return {};
}

// A seat file of the login manager names the user of its active session in a
// line "ACTIVE_UID=<uid>".
bool SeatHasActiveUser(const std::filesystem::path& seatFile, uid_t user)
{
    std::ifstream seat(seatFile);
    const std::string wanted = "ACTIVE_UID=" + std::to_string(user);
    std::string line;
    // The whole line must match, so user 100 is not taken for the user in "ACTIVE_UID=1000". A
    // file that cannot be opened yields no lines and so the answer false.
    while (std::getline(seat, line))
        if (line == wanted)
            return true;
    return false;
}

bool UserActiveAtSeat(const std::string& seatsFolder, uid_t user)
{
    std::error_code error;
    // One seat with this user active is enough. A folder that cannot be opened gives the end
    // iterator, so the loop does not run and the answer is false.
    for (const auto& entry : std::filesystem::directory_iterator(seatsFolder, error))
        if (entry.is_regular_file(error) && SeatHasActiveUser(entry.path(), user))
            return true;
    return false;
}

wxString InstallRuleText(const wxString& shippedRule)
{
    return wxString::Format(
        "The udev rule that gives the user at this computer access to it is not installed. "
        "Install it and let udev apply it:\n\n"
        "sudo cp %s /etc/udev/rules.d/\n"
        "sudo udevadm control --reload\n"
        "sudo udevadm trigger\n\n"
        "Then plug the receiver in again.",
        shippedRule);
}

wxString ReloadAndReplugText(const std::string& installedRule)
{
    return wxString::Format(
        "The udev rule is installed (%s) but udev has not applied it to this receiver yet. "
        "Reload the rules:\n\n"
        "sudo udevadm control --reload\n\n"
        "Then unplug the receiver and plug it in again.",
        wxString(installedRule));
}

wxString NotAtSeatText(const std::string& installedRule)
{
    return wxString::Format(
        "The udev rule (%s) gives access to the user of the active session at this computer's "
        "screen and keyboard, and this user is not that one: a remote login, for example, or "
        "another user's session in front. Start the editor in your own session at the computer.",
        wxString(installedRule));
}

wxString NoSeatsText(const wxString& receiverPath)
{
    return wxString::Format(
        "The editor's udev rule gives access to the user at this computer's screen and keyboard, "
        "but this system keeps no seats (there is no %s), so the rule cannot give it. "
        "Ask the administrator to give your user read and write access to %s.",
        kSeatsFolder, receiverPath);
}

wxString ReplugText()
{
    return "Its permissions allow you access by now. If it does not connect by itself, unplug the "
           "receiver and plug it in again.";
}

} // namespace

bool IsReceiverAccessRefused(int openError)
{
    // Other errors, such as ENOENT for a node that has gone, are not a matter of rights and get
    // the answer false.
    return openError == EACCES || openError == EPERM;
}

wxString ReceiverRuleFile(const wxString& installPrefix)
{
    const wxString installed = installPrefix + "/lib/udev/rules.d/" + kRuleName;
    if (wxFileExists(installed))
        return installed;
    // The macro must be a string literal, since it is joined to "/" at compile time. This path is
    // returned without a look at whether the file exists.
    return wxString(GY_SOURCE_PACKAGING_DIR "/") + kRuleName;
}

// `root` goes in front of the rule folders and the seats folder only; `nodePath` is used exactly
// as given.
ReceiverAccessFacts SeeReceiverAccess(const std::string& nodePath, const std::string& root)
{
    ReceiverAccessFacts facts;
    facts.installedRule = InstalledRule(root);
    std::error_code ignored;
    const std::string seats = root + kSeatsFolder;
    facts.seatsKept = std::filesystem::is_directory(seats, ignored);
    facts.activeAtSeat = facts.seatsKept && UserActiveAtSeat(seats, getuid());
    // access() judges by the real user ID, the same one getuid() gives for the seat test above.
    facts.nodeAllowsUser = access(nodePath.c_str(), R_OK | W_OK) == 0;
    return facts;
}

// The order of the tests matters, as several facts can be missing at once. Access that works now
// outranks everything else. With neither seats nor a rule the answer is NoSeats, because
// installing the rule would change nothing there.
ReceiverAccessFix ChooseReceiverAccessFix(const ReceiverAccessFacts& facts)
{
    if (facts.nodeAllowsUser)
        return ReceiverAccessFix::Replug;
    if (!facts.seatsKept)
        return ReceiverAccessFix::NoSeats;
    if (facts.installedRule.empty())
        return ReceiverAccessFix::InstallRule;
    // From here on installedRule is not empty, which the texts for the two remaining steps need,
    // as they name that file.
    if (!facts.activeAtSeat)
        return ReceiverAccessFix::NotAtSeat;
    return ReceiverAccessFix::ReloadAndReplug;
}

wxString ReceiverAccessRefusedText(const wxString& receiverPath, const ReceiverAccessFacts& facts,
                                   const wxString& shippedRule)
{
    const wxString refused =
        wxString::Format("A Gyrot USB receiver was found at %s, but access to it was refused.\n\n", receiverPath);
    switch (ChooseReceiverAccessFix(facts)) {
    case ReceiverAccessFix::Replug: return refused + ReplugText();
    case ReceiverAccessFix::NoSeats: return refused + NoSeatsText(receiverPath);
    case ReceiverAccessFix::InstallRule: return refused + InstallRuleText(shippedRule);
    case ReceiverAccessFix::NotAtSeat: return refused + NotAtSeatText(facts.installedRule);
    case ReceiverAccessFix::ReloadAndReplug: return refused + ReloadAndReplugText(facts.installedRule);
    }
    // Reached only by a value that is none of the enumerators. The switch has no default, so a
    // compiler can warn when a new enumerator is not handled.
    return refused;
}
