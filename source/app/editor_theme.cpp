/*
 * Fills a ThemeRegistry from two constant tables, one of colours and one of bitmap file names,
 * plus three fonts and one more colour set by hand. The two registration functions share nothing
 * but the registry they are handed, so neither depends on the other having run. A new table row is
 * registered without touching the loops.
 */
#include "editor_theme.h"

#include <memory>

namespace {

struct ColourEntry {
    const char* key;
    // Each channel runs from 0 to 255; a larger constant in a row does not compile, because the
    // braces refuse the narrowing.
    unsigned char red, green, blue;
};

constexpr ColourEntry kColours[] = {
    {"system_background", 255, 255, 255},
    {"default_shadow", 226, 226, 226},
    {"default_background", 255, 255, 255},
    {"kd_orange", 255, 153, 0},
    {"kd_gray", 62, 67, 71},
    {"kd_blue", 0, 108, 255},
    {"kd_color_2dknob_color1", 255, 153, 0},
    {"kd_color_2dknob_color2", 0, 108, 255},
    {"kd_color_panel_border", 176, 199, 226},
    // The panels' text: the dark grey of a light desktop theme's labels, kept
    // on a dark desktop, where our panels stay light.
    {"kd_color_text", 46, 52, 54},
};

struct BitmapEntry {
    const char* key;
    // A bare file name; the folder is put in front when the row is registered.
    const char* file;
};

// "toolar_" is the key spelling the readers use.
constexpr BitmapEntry kBitmapFiles[] = {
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

} // namespace

void RegisterThemeColoursAndFonts(ThemeRegistry& theme)
{
    for (const ColourEntry& entry : kColours)
        theme.SetColour(wxColour(entry.red, entry.green, entry.blue, wxALPHA_OPAQUE), entry.key);

    // wxFont::New returns a font the caller owns, so the unique_ptr frees it when the function
    // ends.
    const std::unique_ptr<wxFont> normal(
        wxFont::New(9, wxFONTFAMILY_SWISS, wxFONTFLAG_ANTIALIASED));
    theme.SetFont(*normal, "kd_font_normal");
    theme.SetColour(wxColour(100, 226, 52, wxALPHA_OPAQUE), "kd_color_button_font1");
    theme.SetFont(wxFont(8, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false),
                  "kd_font_small");
    theme.SetFont(wxFont(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false),
                  "kd_font_verysmall");
}

void RegisterThemeBitmapFiles(ThemeRegistry& theme, const wxString& resourcesFolder)
{
    // Plain concatenation: "res/" and "blue2.png" give "res/blue2.png", while "res" would give
    // "resblue2.png".
    for (const BitmapEntry& entry : kBitmapFiles)
        theme.SetBitmapFile(resourcesFolder + entry.file, entry.key);
}
