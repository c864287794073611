/*
 * Checks what happens before the main window can be used: finding a missing picture, creating
 * library folders and wording the notice about problems. The folder tests work on real files in a
 * temporary folder. The outcome of CreateMissingFolders, two texts with one line per folder, is
 * also what MakeStartupNotice takes together with the settings troubles.
 */
#include "startup_checks.h"
#include "wx_temporary_folder.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/ffile.h>
#include <wx/defs.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class TempFolder : public WxTemporaryFolder {
public:
    TempFolder() : WxTemporaryFolder("gy_startup") {}
};

// The order matters: it is the order in which the pictures are checked, and the first test relies
// on it to know which one is named.
const char* const kRequired[] = {
    "blue2.png",         "button_down_arrow.png",      "button_up_arrow.png",
    "button_gray_40x15_off.png", "button_orange_40x15_on.png", "button_disable.png",
    "button_enable.png", "kd_icon.png",
};

void Touch(const wxString& path)
{
    // Opening for writing is enough to create an empty file; the check looks for the file, not for
    // a valid picture.
    wxFFile(path, "w").Close();
}

TEST(FirstMissingResourceTest, NamesTheFirstMissingRequiredPictureInCheckOrder)
{
    for (size_t missing = 0; missing < std::size(kRequired); ++missing) {
        TempFolder folder;
        const wxString resources = folder.Path() + "/";
        for (size_t i = 0; i < std::size(kRequired); ++i)
            if (i < missing || i > missing + 1)
                Touch(resources + kRequired[i]);
        EXPECT_EQ(FirstMissingResource(resources), resources + kRequired[missing]);
    }
}

TEST(FirstMissingResourceTest, IgnoresThePicturesThatAreNotRequired)
{
    TempFolder folder;
    const wxString resources = folder.Path() + "/";
    for (const char* name : kRequired)
        Touch(resources + name);
    // An empty result means that nothing is missing; only the eight names in the list exist here,
    // so no other picture can be required.
    EXPECT_EQ(FirstMissingResource(resources), wxString());
}

TEST(CreateMissingFoldersTest, CreatesAndListsOnlyMissingFoldersInOrder)
{
    TempFolder folder;
    const wxString library = folder.Path() + "/kdlibrary";
    // The library folder exists beforehand, so it must not turn up in the list of created folders.
    ASSERT_TRUE(wxMkdir(library));
    const wxString presets = library + "/presets";
    const wxString updates = library + "/gyupdates";

    const FolderCreation first = CreateMissingFolders({library, presets, updates});
    EXPECT_EQ(first.created, presets + "\n" + updates + "\n");
    EXPECT_EQ(first.failed, wxString());
    EXPECT_TRUE(wxDirExists(presets));
    EXPECT_TRUE(wxDirExists(updates));

    // Running it again must be harmless: folders that exist are neither created nor failed.
    const FolderCreation second = CreateMissingFolders({library, presets, updates});
    EXPECT_EQ(second.created + second.failed, wxString());
}

TEST(CreateMissingFoldersTest, MakesTheMissingFoldersAboveALibrary)
{
    TempFolder folder;
    const wxString library = folder.Path() + "/.local/share/gyusb-editor/kdlibrary";
    // The folders above the library are created as well, but only the one that was asked for is
    // named.
    EXPECT_EQ(CreateMissingFolders({library}).created, library + "\n");
    EXPECT_TRUE(wxDirExists(library));
}

// Only what was really made is named as made; the rest is named with the
// reason the system gave.
TEST(CreateMissingFoldersTest, NamesAFolderThatCouldNotBeCreatedWithTheReason)
{
    TempFolder folder;
    const wxString blocked = folder.Path() + "/file";
    Touch(blocked);
    // A folder cannot be made below a regular file, which gives a dependable failure whatever
    // rights the user running the tests has. The folder after it must still be created.
    const wxString impossible = blocked + "/presets";
    const wxString possible = folder.Path() + "/gyupdates";

    const FolderCreation result = CreateMissingFolders({impossible, possible});
    EXPECT_EQ(result.created, possible + "\n");
    EXPECT_EQ(result.failed, impossible + ": Not a directory\n");
    // The reason is the system's own message, so the expected text above holds for English
    // messages.
    EXPECT_FALSE(wxDirExists(impossible));
}

// Folder news comes first and settings trouble after it. Created folders alone are mere
// information; a failed folder or any of the settings troubles here turns the caption and icon
// into a warning.
TEST(MakeStartupNoticeTest, TellsWhatWasMadeAndWhatFailed)
{
    const SettingsTrouble none;
    SettingsTrouble unwritten;
    unwritten.unwrittenFile = "/c/gyusb.ini";
    SettingsTrouble damaged;
    damaged.damagedFile = "/c/gyusb.ini";
    damaged.damagedCopy = "/c/gyusb.ini.damaged";
    SettingsTrouble damagedWithoutCopy = damaged;
    damagedWithoutCopy.damagedCopy.clear();
    SettingsTrouble emptyLibrary;
    // With libraryUsed set and no unusable folder named, the notice says that no library folder is
    // set. Naming one, as the next case does, changes the wording to say that it cannot be used.
    emptyLibrary.libraryUsed = "/d/kdlibrary";
    SettingsTrouble unusableLibrary = emptyLibrary;
    unusableLibrary.unusableLibrary = "/proc/lib";
    const struct {
        FolderCreation folders;
        SettingsTrouble settings;
        wxString text;
        wxString caption;
        long style;
    } cases[] = {
        {{}, none, "", "Information", wxOK | wxICON_INFORMATION},
        {{"/a\n/a/b\n", ""}, none,
         "One or more library folders were missing.\nThey have been created in your behalf\n/a\n/a/b\n",
         "Information", wxOK | wxICON_INFORMATION},
        {{"/a/b\n", "/x: Permission denied\n"}, none,
         "One or more library folders were missing.\nThey have been created in your behalf\n/a/b\n"
         "These could not be created:\n/x: Permission denied\n",
         "Warning", wxOK | wxICON_WARNING},
        {{"", "/x: Permission denied\n"}, unwritten,
         "One or more library folders were missing.\nThese could not be created:\n/x: Permission denied\n"
         "The settings could not be saved in /c/gyusb.ini\n",
         "Warning", wxOK | wxICON_WARNING},
        {{}, unwritten, "The settings could not be saved in /c/gyusb.ini\n", "Warning", wxOK | wxICON_WARNING},
        {{}, damaged,
         "The settings file /c/gyusb.ini was damaged: what could not be read is back to its default.\n"
         "The damaged file is kept as /c/gyusb.ini.damaged\n",
         "Warning", wxOK | wxICON_WARNING},
        {{}, damagedWithoutCopy,
         "The settings file /c/gyusb.ini was damaged: what could not be read is back to its default.\n"
         "No copy of the damaged file could be kept.\n",
         "Warning", wxOK | wxICON_WARNING},
        {{"/d/kdlibrary\n", ""}, emptyLibrary,
         "One or more library folders were missing.\nThey have been created in your behalf\n/d/kdlibrary\n"
         "No library folder is set; the library is in /d/kdlibrary instead.\n",
         "Warning", wxOK | wxICON_WARNING},
        {{}, unusableLibrary, "The library folder /proc/lib cannot be used; the library is in /d/kdlibrary instead.\n",
         "Warning", wxOK | wxICON_WARNING},
    };
    for (const auto& c : cases) {
        const StartupNotice notice = MakeStartupNotice(c.folders, c.settings);
        EXPECT_EQ(notice.text, c.text);
        // With no text there is nothing to tell, so the caption and style do not matter.
        if (c.text.empty())
            continue;
        EXPECT_EQ(notice.caption, c.caption) << c.text;
        EXPECT_EQ(notice.style, c.style) << c.text;
    }
}

} // namespace
