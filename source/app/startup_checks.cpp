/*
 * Looks for the theme pictures, makes missing library folders and words what happened for a single
 * message box. CreateMissingFolders has to run first, because MakeStartupNotice builds its text
 * from the two lists it returns, together with the trouble met in the settings. Nothing here shows
 * a box or ends the program; the results are only returned.
 */
#include "startup_checks.h"

#include <wx/defs.h>
#include <wx/filefn.h>
#include <wx/stdpaths.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The pictures the panels cannot be drawn without, in the order they are tested.
constexpr const char* kRequiredResources[] = {
    "blue2.png",          "button_down_arrow.png", "button_up_arrow.png",
    "button_gray_40x15_off.png", "button_orange_40x15_on.png", "button_disable.png",
    "button_enable.png",  "kd_icon.png",
};

} // namespace

wxString StandardResourcesFolder()
{
    return wxStandardPaths::Get().GetResourcesDir() + "/";
}

wxString FirstMissingResource(const wxString& resourcesFolder)
{
    for (const char* name : kRequiredResources) {
        // The name is appended without a separator, so a folder passed without its closing "/"
        // would make the test look for a wrong file.
        const wxString path = resourcesFolder + name;
        if (!wxFileExists(path))
            return path;
    }
    return wxString();
}

FolderCreation CreateMissingFolders(const std::vector<wxString>& folders)
{
    FolderCreation result;
    for (const wxString& folder : folders) {
        if (wxDirExists(folder))
            continue;
        // With an error_code the call reports a failure as a value instead of throwing, so one
        // folder that cannot be made does not keep the later ones from being tried.
        std::error_code error;
        std::filesystem::create_directories(std::string(folder.fn_str()), error);
        if (error)
            result.failed += folder + ": " + wxString(error.message()) + "\n";
        else
            result.created += folder + "\n";
    }
    return result;
}

namespace {

wxString SettingsTroubleText(const SettingsTrouble& settings)
{
    wxString text;
    // libraryUsed alone decides whether the library is mentioned; unusableLibrary only picks the
    // wording.
    if (!settings.libraryUsed.empty())
        text += (settings.unusableLibrary.empty() ? wxString("No library folder is set")
                                                  : "The library folder " + settings.unusableLibrary + " cannot be used") +
                "; the library is in " + settings.libraryUsed + " instead.\n";
    if (!settings.damagedFile.empty()) {
        text += "The settings file " + settings.damagedFile +
                " was damaged: what could not be read is back to its default.\n";
        text += settings.damagedCopy.empty() ? wxString("No copy of the damaged file could be kept.\n")
                                             : "The damaged file is kept as " + settings.damagedCopy + "\n";
    }
    if (!settings.unwrittenFile.empty())
        text += "The settings could not be saved in " + settings.unwrittenFile + "\n";
    return text;
}

} // namespace

StartupNotice MakeStartupNotice(const FolderCreation& folders, const SettingsTrouble& settings)
{
    StartupNotice notice;
    if (!folders.created.empty() || !folders.failed.empty())
        notice.text = "One or more library folders were missing.\n";
    if (!folders.created.empty())
        notice.text += "They have been created in your behalf\n" + folders.created;
    if (!folders.failed.empty())
        notice.text += "These could not be created:\n" + folders.failed;
    const wxString trouble = SettingsTroubleText(settings);
    notice.text += trouble;

    // Folders that were merely created leave the box an "Information"; one failed folder or any
    // settings trouble makes it a "Warning". Caption and style are set even when there is nothing
    // to tell, so the empty text is the only sign of that.
    const bool failed = !folders.failed.empty() || !trouble.empty();
    notice.caption = failed ? "Warning" : "Information";
    notice.style = wxOK | (failed ? wxICON_WARNING : wxICON_INFORMATION);
    return notice;
}
