/*
 * Checks the window title built from a TitleState and the texts of the about box.
 */
#include "about_box.h"
#include "window_title.h"

#include <gtest/gtest.h>

namespace {

struct TitleCase {
    TitleState state;
    const char* expected;
};

TEST(WindowTitleTest, JoinsProductReceiverModifiedMarkFileAndSolo)
{
    // A missing receiver name leaves its place blank, while an empty one reads "unnamed". An empty
    // file name shows as "----". Solo is off at -1 and on from 0, so 0 must not be treated as
    // none.
    const TitleCase cases[] = {
        {{std::nullopt, false, "", -1}, "Kordane Gyrot USB -  : ----"},
        {{wxString(""), true, "three axis basic", 3},
         "Kordane Gyrot USB - unnamed : *three axis basic [SOLO] "},
        {{wxString("Stage left"), false, "gig.gys", -1}, "Kordane Gyrot USB - Stage left : gig.gys"},
        {{std::nullopt, true, "", 0}, "Kordane Gyrot USB -  : *---- [SOLO] "},
    };
    for (const TitleCase& c : cases)
        EXPECT_EQ(MakeWindowTitle(c.state), wxString(c.expected));
}

TEST(AboutBoxTest, ShowsVersionNameSiteAndMaker)
{
    EXPECT_EQ(AboutVersionText(), "1.0.47");
    EXPECT_EQ(SoftwareUpdateLabel(), "Check Software &Update (current: 1.2.3)");

    // The folder does not exist, so the texts checked below cannot depend on a file in it.
    const wxAboutDialogInfo info = MakeAboutInfo("/no such folder/");
    EXPECT_EQ(info.GetName(), "Gyrot USB Editor");
    EXPECT_EQ(info.GetVersion(), "1.0.47");
    EXPECT_TRUE(info.GetWebSiteURL().StartsWith("https://"));
    EXPECT_TRUE(info.GetCopyright().Contains("Kordane"));
}

} // namespace
