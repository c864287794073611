// The editor's own theme: every colour, font and bitmap file key the panels,
// the receiver list control and the toolbar use, with their values.
#pragma once

#include "theme_registry.h"

void RegisterThemeColoursAndFonts(ThemeRegistry& theme);

// Registers each bitmap key as `resourcesFolder` (with its trailing "/")
// followed by the file name, whether or not the file exists.
void RegisterThemeBitmapFiles(ThemeRegistry& theme, const wxString& resourcesFolder);
