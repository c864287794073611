/*
 * Checks where the settings file, the default library and the lock folder are placed. The
 * environment is passed in as a struct, so the cases do not depend on the variables of the machine
 * running them. A regular file gyusb.ini in the working folder selects the portable layout;
 * otherwise the base directories decide.
 */
#include "user_folders.h"
#include "wx_temporary_folder.h"

#include <wx/ffile.h>
#include <wx/filename.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class TempFolder : public WxTemporaryFolder {
public:
    TempFolder() : WxTemporaryFolder("gy_user_folders") {}
};

TEST(ChooseUserFoldersTest, FollowsTheBaseDirectoriesOutsideAPortableFolder)
{
    TempFolder work;
    const struct {
        XdgEnvironment environment;
        wxString settingsFile;
        wxString library;
        // With a usable runtime directory the lock folder is that directory itself, without a
        // subfolder; otherwise it is the settings folder.
        wxString lockFolder;
    } cases[] = {
        {{"/home/u", "", "", ""},
         "/home/u/.config/gyusb-editor/gyusb.ini",
         "/home/u/.local/share/gyusb-editor/kdlibrary",
         "/home/u/.config/gyusb-editor"},
        {{"/home/u", "/cfg", "/data", "/run/user/7"},
         "/cfg/gyusb-editor/gyusb.ini",
         "/data/gyusb-editor/kdlibrary",
         "/run/user/7"},
        // Relative values are not base directories.
        {{"/home/u", "cfg", "data", "run"},
         "/home/u/.config/gyusb-editor/gyusb.ini",
         "/home/u/.local/share/gyusb-editor/kdlibrary",
         "/home/u/.config/gyusb-editor"},
    };
    for (const auto& c : cases) {
        const UserFolders folders = ChooseUserFolders(work.Path(), c.environment);
        EXPECT_EQ(folders.settingsFile, c.settingsFile);
        EXPECT_EQ(folders.defaultLibrary, c.library);
        EXPECT_EQ(LockFolder(c.environment), c.lockFolder);
    }
}

TEST(ChooseUserFoldersTest, AWorkingFolderHoldingTheSettingsFileStaysPortable)
{
    TempFolder work;
    // Opening for writing creates an empty file, so its presence alone makes the folder portable,
    // even with every base directory set.
    wxFFile(work.Path() + "/gyusb.ini", "w").Close();
    const UserFolders folders = ChooseUserFolders(work.Path(), {"/home/u", "/cfg", "/data", "/run"});
    EXPECT_EQ(folders.settingsFile, "gyusb.ini");
    EXPECT_EQ(folders.defaultLibrary, work.Path() + "/kdlibrary");
}

TEST(ChooseUserFoldersTest, AFolderNamedLikeTheSettingsFileIsNoSettingsFile)
{
    TempFolder work;
    ASSERT_TRUE(wxFileName::Mkdir(work.Path() + "/gyusb.ini"));
    EXPECT_EQ(ChooseUserFolders(work.Path(), {"/home/u", "", "", ""}).settingsFile,
              "/home/u/.config/gyusb-editor/gyusb.ini");
}

} // namespace
