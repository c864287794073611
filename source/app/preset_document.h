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

// Writes `bytes` to `path` so that the file there is either the old one, byte
// for byte, or the complete new one: the bytes go to a temporary file in the
// same folder, which is flushed to disk and only then renamed over `path`.
// A symbolic link is followed: the file it points to is replaced and the link
// stays. A new file gets the usual permissions, a replaced one keeps its own;
// a write-protected file is not replaced. A writable file in a folder that
// takes no temporary file is written in place instead, its old contents put
// back when the write fails. Returns the reason in words when nothing was
// replaced (the temporary file is removed again), or nothing when the file
// was written.
std::optional<wxString> ReplaceFileContents(const wxString& path, const std::string& bytes);

// The preset to offer a newly connected receiver, the first that exists of:
// the most recent file `firstRecent`, `defaultPresetLoad` in `presetFolder`,
// the alphabetically first ".gys" file in `presetFolder`. Empty when none does.
wxString ChooseDefaultPreset(const wxString& firstRecent, const wxString& presetFolder,
                             const wxString& defaultPresetLoad);
