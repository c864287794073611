/*
 * Checks which colours, fonts and bitmap paths registration leaves in a ThemeRegistry. The fixture
 * runs both registration functions on its own registry before every test, so a test may change
 * entries without affecting the next. The tests then read values back by key and compare them with
 * tables. A lookup is not a pure read: asking for an unknown key adds an entry, so the tests that
 * count entries depend on the order of their lookups.
 */
#include "editor_theme.h"
#include "theme_registry.h"

#include <gtest/gtest.h>

namespace {

class EditorThemeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterThemeColoursAndFonts(m_theme);
        // The trailing slash matters: the bitmap test expects this string followed directly by the
        // file name.
        RegisterThemeBitmapFiles(m_theme, "/opt/editor/share/gyusb-editor/");
    }
    ThemeRegistry m_theme;
};

struct ColourCase {
    const char* key;
    unsigned char red, green, blue;
};

TEST_F(EditorThemeTest, ColoursAreRegisteredOpaqueUnderTheirKeys)
{
    const ColourCase cases[] = {
        {"system_background", 255, 255, 255},   {"default_shadow", 226, 226, 226},
        {"default_background", 255, 255, 255},  {"kd_orange", 255, 153, 0},
        {"kd_gray", 62, 67, 71},                {"kd_blue", 0, 108, 255},
        {"kd_color_2dknob_color1", 255, 153, 0}, {"kd_color_2dknob_color2", 0, 108, 255},
        {"kd_color_panel_border", 176, 199, 226}, {"kd_color_button_font1", 100, 226, 52},
        {"kd_color_text", 46, 52, 54},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.key);
        const wxColour colour = m_theme.GetColour(c.key);
        // Stops the test at the first key without a valid colour, because the alpha of an invalid
        // wxColour must not be read.
        ASSERT_TRUE(colour.IsOk());
        EXPECT_EQ(colour, wxColour(c.red, c.green, c.blue, wxALPHA_OPAQUE));
        EXPECT_EQ(colour.Alpha(), wxALPHA_OPAQUE);
    }
}

TEST_F(EditorThemeTest, KeysAreCaseSensitiveAndUnknownKeysGetDefaultEntries)
{
    // The baseline is taken after SetUp and before the first lookup, so the checks below hold
    // however many entries registration makes.
    const std::size_t registered = m_theme.EntryCount();
    EXPECT_FALSE(m_theme.GetColour("kd_Orange").IsOk());
    EXPECT_EQ(m_theme.EntryCount(), registered + 1) << "the lookup added the key";
    // The second miss finds the invalid colour which the first one stored, so the count stays at
    // one more than registered.
    EXPECT_FALSE(m_theme.GetColour("kd_Orange").IsOk());
    EXPECT_EQ(m_theme.GetColour("kd_orange"), wxColour(255, 153, 0));
    EXPECT_EQ(m_theme.EntryCount(), registered + 1) << "found keys add nothing";
    EXPECT_FALSE(m_theme.GetFont("kd_font_huge").IsOk());
    EXPECT_EQ(m_theme.GetBitmapFile("toolbar_monitor_on"), wxString());
    // The three additions are kd_Orange, kd_font_huge and toolbar_monitor_on: colours, fonts and
    // bitmap files count towards the same total.
    EXPECT_EQ(m_theme.EntryCount(), registered + 3);
}

TEST_F(EditorThemeTest, SetReplacesAnEntryAndALookupCreatedOne)
{
    // This lookup leaves an invalid colour stored under the key, so the SetColour that follows has
    // to overwrite it. An insert that keeps existing entries would fail here.
    EXPECT_FALSE(m_theme.GetColour("panel_highlight").IsOk());
    m_theme.SetColour(wxColour(1, 2, 3), "panel_highlight");
    EXPECT_EQ(m_theme.GetColour("panel_highlight"), wxColour(1, 2, 3));
    m_theme.SetColour(wxColour(4, 5, 6), "kd_orange");
    EXPECT_EQ(m_theme.GetColour("kd_orange"), wxColour(4, 5, 6));
}

TEST_F(EditorThemeTest, BitmapFilesAreTheResourcesFolderAndTheFileName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"default_tile", "blue2.png"},
        {"button_hide_default", "button_down_arrow.png"},
        {"button_hide_selected", "button_up_arrow.png"},
        {"button_default_40x15_off", "button_gray_40x15_off.png"},
        {"button_default_40x15_on", "button_orange_40x15_on.png"},
        {"button_disabled", "button_disable.png"},
        {"button_enabled", "button_enable.png"},
        {"button_solo_enabled", "button_solo_on.png"},
        {"button_solo_disabled", "button_solo_off.png"},
        {"button_arrow_up", "button_arrow_up.png"},
        {"button_arrow_down", "button_arrow_down.png"},
        {"toolar_monitor_on", "button_bar_monitor_on.png"},
        {"toolar_monitor_off", "button_bar_monitor_off.png"},
        {"toolar_unsolo", "button_unsolo.png"},
        {"toolar_mute", "button_mute.png"},
        {"toolar_reload", "button_reload.png"},
        {"toolar_compress", "button_compress.png"},
        {"toolar_expand", "button_expand.png"},
        {"toolbar_burn", "button_burn.png"},
        {"toolbar_radio", "button_radio.png"},
        {"image_app_icon", "kd_icon.png"},
    };
    // The folder is wrapped in wxString because two plain C strings cannot be joined with +.
    for (const auto& [key, file] : cases)
        EXPECT_EQ(m_theme.GetBitmapFile(key), wxString("/opt/editor/share/gyusb-editor/") + file)
            << key;
}

TEST_F(EditorThemeTest, FontsHaveTheirSizesFamiliesAndWeights)
{
    const wxFont small = m_theme.GetFont("kd_font_small");
    ASSERT_TRUE(small.IsOk());
    EXPECT_EQ(small.GetPointSize(), 8);
    // GTK serves the modern family with its monospace font.
    EXPECT_TRUE(small.IsFixedWidth());
    EXPECT_EQ(small.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_FALSE(small.GetUnderlined());

    // Has the same 8 points as kd_font_small despite its key; the weight tells them apart, normal
    // here and bold there.
    const wxFont verySmall = m_theme.GetFont("kd_font_verysmall");
    ASSERT_TRUE(verySmall.IsOk());
    EXPECT_EQ(verySmall.GetPointSize(), 8);
    EXPECT_EQ(verySmall.GetWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_EQ(verySmall.GetStyle(), wxFONTSTYLE_NORMAL);

    const wxFont normal = m_theme.GetFont("kd_font_normal");
    ASSERT_TRUE(normal.IsOk());
    EXPECT_EQ(normal.GetPointSize(), 9);
    EXPECT_EQ(normal.GetFamily(), wxFONTFAMILY_SWISS);
    EXPECT_EQ(normal.GetWeight(), wxFONTWEIGHT_NORMAL);
}

} // namespace
