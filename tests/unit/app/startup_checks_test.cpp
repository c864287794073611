#include "startup_checks.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/ffile.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/gy_startup_XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~TempFolder() { wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE); }
    wxString Path() const { return m_path; }

private:
    wxString m_path;
};

const char* const kRequired[] = {
    "blue2.png",         "button_down_arrow.png",      "button_up_arrow.png",
    "button_gray_40x15_off.png", "button_orange_40x15_on.png", "button_disable.png",
    "button_enable.png", "kd_icon.png",
};

void Touch(const wxString& path)
{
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
    EXPECT_EQ(FirstMissingResource(resources), wxString());
}

TEST(CreateMissingFoldersTest, CreatesAndListsOnlyMissingFoldersInOrder)
{
    TempFolder folder;
    const wxString library = folder.Path() + "/kdlibrary";
    ASSERT_TRUE(wxMkdir(library));
    const wxString presets = library + "/presets";
    const wxString updates = library + "/gyupdates";

    EXPECT_EQ(CreateMissingFolders({library, presets, updates}), presets + "\n" + updates + "\n");
    EXPECT_TRUE(wxDirExists(presets));
    EXPECT_TRUE(wxDirExists(updates));
    EXPECT_EQ(CreateMissingFolders({library, presets, updates}), wxString());
}

TEST(CreateMissingFoldersTest, ListsAFolderThatCouldNotBeCreated)
{
    TempFolder folder;
    const wxString blocked = folder.Path() + "/file";
    Touch(blocked);
    const wxString impossible = blocked + "/presets";
    EXPECT_EQ(CreateMissingFolders({impossible}), impossible + "\n");
    EXPECT_FALSE(wxDirExists(impossible));
}

} // namespace
