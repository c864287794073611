// The message for a receiver this user may not open.
#include "receiver_access.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>

namespace {

TEST(ReceiverAccess, OnlyARefusalOfAccessCounts)
{
    EXPECT_TRUE(IsReceiverAccessRefused(EACCES));
    EXPECT_TRUE(IsReceiverAccessRefused(EPERM));
    // These are no error, no such node, a busy one and a device that is gone. None is a matter of
    // permission, so the advice about access would mislead there.
    for (int other : {0, ENOENT, EBUSY, ENODEV})
        EXPECT_FALSE(IsReceiverAccessRefused(other)) << other;
}

TEST(ReceiverAccess, TheRuleFileIsTheInstalledOneWhenThereIsOne)
{
    // An array and not a pointer to a literal, because mkdtemp writes the finished name into it.
    char pattern[] = "/tmp/gy_prefix_XXXXXX";
    const wxString prefix = mkdtemp(pattern);
    // The prefix is still empty, so the answer falls back to the rule in the source tree. The file
    // must exist there, which ties this test to a machine that has the sources.
    const wxString sourceRule = ReceiverRuleFile(prefix);
    EXPECT_TRUE(sourceRule.EndsWith("/packaging/70-gyusb-receiver.rules")) << sourceRule;
    EXPECT_TRUE(wxFileExists(sourceRule)) << sourceRule;

    const wxString folder = prefix + "/lib/udev/rules.d";
    ASSERT_TRUE(wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    wxFFile(folder + "/70-gyusb-receiver.rules", "w").Write("rule\n");
    // The same prefix now gives another answer, so the folder has to be looked at on every call
    // and not remembered from the first.
    EXPECT_EQ(ReceiverRuleFile(prefix), folder + "/70-gyusb-receiver.rules");
    wxFileName::Rmdir(prefix, wxPATH_RMDIR_RECURSIVE);
}

// Each fact decides only when those before it leave the case open: a node
// that allows access needs no rule, no rule can apply without seats, and an
// installed rule does nothing for a user not at the seat.
TEST(ReceiverAccess, TheMissingStepFollowsFromWhatTheSystemShows)
{
    const std::string rule = "/usr/lib/udev/rules.d/70-gyusb-receiver.rules";
    // The facts stand in the order installed rule, seats kept, user active at the seat, node
    // allows the user; an empty rule means none is installed. With {"", false, false, false} both
    // the seats and the rule are missing, and NoSeats wins because installing a rule would not
    // help.
    const struct {
        const char* what;
        ReceiverAccessFacts facts;
        ReceiverAccessFix fix;
    } cases[] = {
        {"node allows access now", {rule, true, true, true}, ReceiverAccessFix::Replug},
        {"node allows, nothing else", {"", false, false, true}, ReceiverAccessFix::Replug},
        {"no seats, rule installed", {rule, false, false, false}, ReceiverAccessFix::NoSeats},
        {"no seats, no rule", {"", false, false, false}, ReceiverAccessFix::NoSeats},
        {"no rule, at the seat", {"", true, true, false}, ReceiverAccessFix::InstallRule},
        {"no rule, not at the seat", {"", true, false, false}, ReceiverAccessFix::InstallRule},
        {"rule, not at the seat", {rule, true, false, false}, ReceiverAccessFix::NotAtSeat},
        {"rule, at the seat, node closed", {rule, true, true, false}, ReceiverAccessFix::ReloadAndReplug},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseReceiverAccessFix(c.facts), c.fix) << c.what;
}

TEST(ReceiverAccess, TheMessageSaysWhatIsMissingAndHowToDoIt)
{
    const wxString refused = "A Gyrot USB receiver was found at /dev/hidraw3, but access to it was refused.\n\n";
    // Unlike the shipped path below, so a text that mixes up the two fails: the installed rule is
    // named where it is already in place, the shipped one only as the source of the cp command.
    const std::string rule = "/lib/udev/rules.d/70-gyusb-receiver.rules";
    const wxString shipped = "/opt/gy/lib/udev/rules.d/70-gyusb-receiver.rules";
    // One case for each kind of fix. The whole text is compared, so a change of wording has to be
    // made here as well.
    const struct {
        ReceiverAccessFacts facts;
        wxString text;
    } cases[] = {
        {{rule, true, true, true},
         "Its permissions allow you access by now. If it does not connect by itself, unplug the receiver "
         "and plug it in again."},
        {{rule, false, false, false},
         "The editor's udev rule gives access to the user at this computer's screen and keyboard, but this "
         "system keeps no seats (there is no /run/systemd/seats), so the rule cannot give it. Ask the "
         "administrator to give your user read and write access to /dev/hidraw3."},
        {{"", true, true, false},
         "The udev rule that gives the user at this computer access to it is not installed. Install it and "
         "let udev apply it:\n\n"
         "sudo cp /opt/gy/lib/udev/rules.d/70-gyusb-receiver.rules /etc/udev/rules.d/\n"
         "sudo udevadm control --reload\n"
         "sudo udevadm trigger\n\n"
         "Then plug the receiver in again."},
        {{rule, true, false, false},
         "The udev rule (/lib/udev/rules.d/70-gyusb-receiver.rules) gives access to the user of the active "
         "session at this computer's screen and keyboard, and this user is not that one: a remote login, for "
         "example, or another user's session in front. Start the editor in your own session at the computer."},
        {{rule, true, true, false},
         "The udev rule is installed (/lib/udev/rules.d/70-gyusb-receiver.rules) but udev has not applied it "
         "to this receiver yet. Reload the rules:\n\n"
         "sudo udevadm control --reload\n\n"
         "Then unplug the receiver and plug it in again."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReceiverAccessRefusedText("/dev/hidraw3", c.facts, shipped), refused + c.text);
}

// A made-up system under a temporary root: udev's folders, the seats of the
// login manager, and a node whose mode this user can or cannot use.
class SystemFolder : public ::testing::Test {
protected:
    // Runs before each test, so no test sees the rules or seats another one wrote. With this root
    // passed along, the machine's own udev folders and seats do not count.
    void SetUp() override
    {
        char pattern[] = "/tmp/gy_system_XXXXXX";
        m_root = mkdtemp(pattern);
    }
    void TearDown() override { wxFileName::Rmdir(m_root, wxPATH_RMDIR_RECURSIVE); }

    // Takes a path starting with '/' as the made-up system sees it and makes the missing folders
    // first. A failed ASSERT leaves only this helper; the calling test goes on.
    void Write(const std::string& path, const std::string& text)
    {
        ASSERT_TRUE(wxFileName::Mkdir(wxFileName(m_root + path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        ASSERT_TRUE(wxFFile(m_root + path, "w").Write(text));
    }

    std::string m_root;
};

TEST_F(SystemFolder, TheRuleIsLookedForInUdevsFoldersWithEtcFirst)
{
    EXPECT_EQ(SeeReceiverAccess("/nonexistent", m_root).installedRule, "");
    Write("/usr/local/lib/udev/rules.d/70-gyusb-receiver.rules", "rule\n");
    Write("/etc/udev/rules.d/69-other.rules", "rule\n");
    EXPECT_EQ(SeeReceiverAccess("/nonexistent", m_root).installedRule, "") << "udev reads neither";
    // From here each rule is added in a folder that ranks above the ones before, and none is
    // removed, so each answer shows the newcomer winning. The path comes back without the
    // temporary root.
    Write("/lib/udev/rules.d/70-gyusb-receiver.rules", "rule\n");
    EXPECT_EQ(SeeReceiverAccess("/nonexistent", m_root).installedRule, "/lib/udev/rules.d/70-gyusb-receiver.rules");
    Write("/usr/lib/udev/rules.d/70-gyusb-receiver.rules", "rule\n");
    EXPECT_EQ(SeeReceiverAccess("/nonexistent", m_root).installedRule,
              "/usr/lib/udev/rules.d/70-gyusb-receiver.rules");
    Write("/etc/udev/rules.d/70-gyusb-receiver.rules", "rule\n");
    EXPECT_EQ(SeeReceiverAccess("/nonexistent", m_root).installedRule, "/etc/udev/rules.d/70-gyusb-receiver.rules");
}

TEST_F(SystemFolder, ThisUserIsAtTheSeatOnlyAsTheActiveUserOfOne)
{
    const ReceiverAccessFacts none = SeeReceiverAccess("/nonexistent", m_root);
    EXPECT_FALSE(none.seatsKept);
    EXPECT_FALSE(none.activeAtSeat);

    const std::string me = std::to_string(getuid());
    // The active uid is this user's with a 7 added, for example 10007 for 1000, so comparing only
    // the beginning would match wrongly. The UIDS line holds the exact number, so searching the
    // whole file would be wrong too.
    Write("/run/systemd/seats/seat0", "ACTIVE=c2\nACTIVE_UID=" + me + "7\nUIDS=" + me + "\n");
    const ReceiverAccessFacts other = SeeReceiverAccess("/nonexistent", m_root);
    EXPECT_TRUE(other.seatsKept);
    EXPECT_FALSE(other.activeAtSeat) << "another user is in front, this one only has a session";

    // The first seat stays as it was, with the other user in front: being active at one seat is
    // enough. The uid now stands on the third line, so its position must not matter.
    Write("/run/systemd/seats/seat1", "IS_SEAT0=0\nACTIVE=c5\nACTIVE_UID=" + me + "\n");
    EXPECT_TRUE(SeeReceiverAccess("/nonexistent", m_root).activeAtSeat);
}

// Root reads and writes whatever the mode says, so the refused modes are
// looked at only when the tests run as another user.
TEST_F(SystemFolder, TheNodeAllowsThisUserWhenItCanBeReadAndWritten)
{
    // The node is passed with the temporary root already in front, unlike the rule and seat paths,
    // which are looked up under the root given as the second argument.
    const std::string node = m_root + "/hidraw3";
    EXPECT_FALSE(SeeReceiverAccess(node, m_root).nodeAllowsUser) << "no node";
    Write("/hidraw3", "");
    // Set outright, so that the umask of the test run plays no part.
    ASSERT_EQ(chmod(node.c_str(), 0600), 0);
    EXPECT_TRUE(SeeReceiverAccess(node, m_root).nodeAllowsUser);
    if (getuid() == 0)
        return;
    // Read only, then write only: either half alone must count as refused.
    for (mode_t refused : {0400, 0200}) {
        ASSERT_EQ(chmod(node.c_str(), refused), 0);
        EXPECT_FALSE(SeeReceiverAccess(node, m_root).nodeAllowsUser) << std::oct << refused;
    }
}

} // namespace
