// The message for a receiver this user may not open.
#include "receiver_access.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

namespace {

TEST(ReceiverAccess, OnlyARefusalOfAccessCounts)
{
    EXPECT_TRUE(IsReceiverAccessRefused(EACCES));
    EXPECT_TRUE(IsReceiverAccessRefused(EPERM));
    for (int other : {0, ENOENT, EBUSY, ENODEV})
        EXPECT_FALSE(IsReceiverAccessRefused(other)) << other;
}

TEST(ReceiverAccess, TheRuleFileIsTheInstalledOneWhenThereIsOne)
{
    char pattern[] = "/tmp/gy_prefix_XXXXXX";
    const wxString prefix = mkdtemp(pattern);
    const wxString sourceRule = ReceiverRuleFile(prefix);
    EXPECT_TRUE(sourceRule.EndsWith("/packaging/70-gyusb-receiver.rules")) << sourceRule;
    EXPECT_TRUE(wxFileExists(sourceRule)) << sourceRule;

    const wxString folder = prefix + "/lib/udev/rules.d";
    ASSERT_TRUE(wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    wxFFile(folder + "/70-gyusb-receiver.rules", "w").Write("rule\n");
    EXPECT_EQ(ReceiverRuleFile(prefix), folder + "/70-gyusb-receiver.rules");
    wxFileName::Rmdir(prefix, wxPATH_RMDIR_RECURSIVE);
}

TEST(ReceiverAccess, TheMessageNamesTheReceiverTheRuleAndTheCommands)
{
    const wxString text = ReceiverAccessRefusedText("/dev/hidraw3", "/usr/lib/udev/rules.d/70-gyusb-receiver.rules");
    for (const char* part : {"/dev/hidraw3", "access to it was refused",
                             "sudo cp /usr/lib/udev/rules.d/70-gyusb-receiver.rules /etc/udev/rules.d/",
                             "sudo udevadm control --reload", "sudo udevadm trigger",
                             "plug the receiver in again"})
        EXPECT_TRUE(text.Contains(part)) << part << "\n" << text;
}

} // namespace
