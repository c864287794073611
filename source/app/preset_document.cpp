#include "preset_document.h"

#include "file_replace.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

wxString PresetSavePath(const wxString& chosenPath)
{
    if (wxFileName(chosenPath).HasExt())
        return chosenPath;
    return chosenPath + ".gys";
}

std::optional<wxString> ReplaceFileContents(const wxString& path, const std::string& bytes)
{
    const wxCharBuffer narrow = path.mb_str(*wxConvCurrent);
    if (narrow.length() == 0)
        return wxString("its name cannot be written in this system's character set");
    if (const auto failure = ReplaceFileWhole(std::string(narrow.data(), narrow.length()), bytes))
        return wxString(*failure);
    return std::nullopt;
}

wxString ChooseDefaultPreset(const wxString& firstRecent, const wxString& presetFolder,
                             const wxString& defaultPresetLoad)
{
    if (!firstRecent.empty() && wxFileExists(firstRecent))
        return firstRecent;
    const wxString fallback = presetFolder + "/" + defaultPresetLoad;
    if (wxFileExists(fallback))
        return fallback;
    // The folder's own order is arbitrary; the alphabetical one lets the user
    // tell which preset a receiver will be offered.
    wxArrayString presets;
    if (wxDirExists(presetFolder))
        wxDir::GetAllFiles(presetFolder, &presets, "*.gys", wxDIR_FILES);
    if (presets.empty())
        return wxString();
    presets.Sort();
    return presets[0];
}
