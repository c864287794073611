#include "startup_checks.h"

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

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
        const wxString path = resourcesFolder + name;
        if (!wxFileExists(path))
            return path;
    }
    return wxString();
}

wxString CreateMissingFolders(const std::vector<wxString>& folders)
{
    wxString created;
    for (const wxString& folder : folders) {
        if (wxDirExists(folder))
            continue;
        const wxLogNull quiet;  // the list below is the report, failed or not
        wxMkdir(folder, 0777);
        created += folder + "\n";
    }
    return created;
}
