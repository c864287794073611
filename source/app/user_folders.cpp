/*
 * Works out paths from the working folder and a snapshot of the environment, and creates none of
 * them. An existing settings file in the working folder decides first; the XDG values count only
 * without it.
 */
#include "user_folders.h"

#include <wx/filefn.h>
#include <wx/utils.h>

namespace {

constexpr const char* kSettingsName = "gyusb.ini";
constexpr const char* kEditorFolder = "/gyusb-editor";

wxString Variable(const char* name)
{
    wxString value;
    wxGetEnv(name, &value);
    return value;
}

// Relative values are ignored, as the base directory rules ask.
wxString BaseFolder(const wxString& value, const wxString& home, const char* fallback)
{
    if (value.StartsWith("/"))
        return value;
    return home + fallback;
}

wxString ConfigFolder(const XdgEnvironment& environment)
{
    return BaseFolder(environment.configHome, environment.home, "/.config") + kEditorFolder;
}

} // namespace

XdgEnvironment XdgEnvironment::FromProcess()
{
    return {wxGetHomeDir(), Variable("XDG_CONFIG_HOME"), Variable("XDG_DATA_HOME"),
            Variable("XDG_RUNTIME_DIR")};
}

UserFolders PortableFolders(const wxString& workingFolder)
{
    // The settings name stays bare while the library path carries workingFolder, so the two meet
    // in one folder only when workingFolder is the process's working directory.
    return {kSettingsName, workingFolder + "/kdlibrary"};
}

UserFolders ChooseUserFolders(const wxString& workingFolder, const XdgEnvironment& environment)
{
    if (wxFileExists(workingFolder + "/" + kSettingsName))
        return PortableFolders(workingFolder);
    // With home "/home/u", configHome "/cfg" and dataHome empty, the results are
    // "/cfg/gyusb-editor/gyusb.ini" and "/home/u/.local/share/gyusb-editor/kdlibrary".
    const wxString dataFolder =
        BaseFolder(environment.dataHome, environment.home, "/.local/share") + kEditorFolder;
    return {ConfigFolder(environment) + "/" + kSettingsName, dataFolder + "/kdlibrary"};
}

wxString LockFolder(const XdgEnvironment& environment)
{
    if (environment.runtimeDir.StartsWith("/"))
        return environment.runtimeDir;
    return ConfigFolder(environment);
}
