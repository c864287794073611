// What the skinned panels take from the theme and how they hand their picture
// on: the four panel colours with their fallbacks, the panel font, button
// pictures, the painter set-up, the gauge colours, and the piece of a parent's
// picture that lies under a child, which makes the child look transparent.
#pragma once

#include "panel_painter.h"
#include "theme_registry.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/event.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/window.h>

#include <string>

class wxkdGauge;

struct PanelColours {
    wxColour systemBackground;
    wxColour background;
    wxColour shadow;
    wxColour border;
    // The text of labels and drawn choices. Never the desktop's text colour:
    // a dark desktop theme makes that light, and our panels stay light.
    wxColour text;
};

// The colours a panel shows without a theme, so that a missing colour is
// obvious: the window's own background around a red box with a teal shadow,
// and the given border; black text.
PanelColours FallbackPanelColours(const wxWindow& panel, const wxColour& border);

// The theme's "system_background", "default_background", "default_shadow",
// "kd_color_panel_border" and "kd_color_text", each only when the theme holds a valid colour under
// the key; otherwise the fallback stays. Without a theme, the fallbacks.
PanelColours ReadPanelColours(ThemeRegistry* theme, const PanelColours& fallbacks);

// The theme's font under `key`, or the fallback when there is no theme or no
// valid font under the key.
wxFont ReadThemeFont(ThemeRegistry* theme, const wxString& key, const wxFont& fallback);

// The panels' text font: the theme's "kd_font_normal" (the stock normal font
// without it) at kPanelTextPoints.
//
// The panels place their labels in boxes measured for that 9-point font drawn
// 9 pixels high; GTK draws 9 points 12 pixels high at 96 dots per inch, which
// clips "Controller #", "Threshold" and "Process 6" in their boxes. 7 points
// are about 9 pixels.
wxFont PanelTextFont(ThemeRegistry* theme);
constexpr int kPanelTextPoints = 7;

// A module or axis name as the panels show it: the record keeps one byte per
// character, each read as a Latin-1 character.
wxString NameText(const std::string& name);

// The picture in the file the theme names under `key`; an empty bitmap when
// there is no theme or the file cannot be read (the control then shows nothing).
// A file is decoded once while it stays as it was, and its picture shared.
wxBitmap LoadThemeBitmap(ThemeRegistry* theme, const wxString& key);

// Tile "default_tile" (with a theme), then size and colours.
void SetUpPainter(PanelPainter& painter, ThemeRegistry* theme, const wxSize& size,
                  const PanelColours& colours);

// "kd_gray", "kd_orange" and "kd_blue" as the gauge's first, second and third
// colour; a gauge ignores invalid colours.
void SetGaugeColours(wxkdGauge& gauge, ThemeRegistry* theme);

// Paints a panel's picture for an erase event, on the event's device context
// or, without one, on a client context; an empty picture paints nothing.
void DrawPanelPicture(wxWindow& panel, wxEraseEvent& event, const wxBitmap& picture);
// The same for a paint event, on the context the toolkit paints with.
void PaintPanelPicture(wxWindow& panel, const wxBitmap& picture);

// The part of `picture` under `area`, cut to the picture's bounds; empty when
// nothing of the area lies on the picture. A piece is cut once per picture and
// area and then shared, so neither the picture nor the piece may be drawn on.
wxBitmap PieceUnder(const wxBitmap& picture, const wxRect& area);

// The size a module panel fits itself to: every shown child is fitted first;
// then the largest right edge (x + width - 1) plus 16 by the largest bottom
// edge plus 16, starting from 0.
wxSize FittedSizeOfShownChildren(wxWindow& window);
