// The decisions about preset files that need no window: where Save As writes,
// how a file is replaced without ever losing the one that was there, and which
// preset a newly connected receiver is offered.
#pragma once

#include <wx/string.h>

#include <optional>
#include <string>

// The path a Save As writes to: the chosen path, with ".gys" added when its
// file name has no extension.
wxString PresetSavePath(const wxString& chosenPath);

// Writes `bytes` to `path` whole or not at all (ReplaceFileWhole, which says
// how). Returns the reason in words when nothing was replaced, or nothing
// when the file was written.
std::optional<wxString> ReplaceFileContents(const wxString& path, const std::string& bytes);

// The preset to offer a newly connected receiver, the first that exists of:
// the most recent file `firstRecent`, `defaultPresetLoad` in `presetFolder`,
// the alphabetically first ".gys" file in `presetFolder`. Empty when none does.
wxString ChooseDefaultPreset(const wxString& firstRecent, const wxString& presetFolder,
                             const wxString& defaultPresetLoad);
