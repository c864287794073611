// Where the editor keeps what belongs to its user: the settings file, the
// library of presets and firmware, and the single-instance lock.
//
// A working directory that already holds a "gyusb.ini" is used as before: the
// settings file and "kdlibrary" live in it (a copy run from its own folder, or
// a user of an older version). Everywhere else the editor follows the XDG base
// directories, so that a start from the desktop menu, whose working directory
// is the home folder, puts nothing directly into the home folder.
#pragma once

#include <wx/string.h>

// The XDG variables and the home folder as this process sees them. An unset
// variable is empty.
struct XdgEnvironment {
    wxString home;
    wxString configHome;
    wxString dataHome;
    wxString runtimeDir;

    static XdgEnvironment FromProcess();
};

struct UserFolders {
    // The settings file; a bare name is relative to the working directory.
    wxString settingsFile;
    // The default of "/GENERAL/LibraryPath".
    wxString defaultLibrary;
};

// The folders of a copy that keeps everything in `workingFolder`.
UserFolders PortableFolders(const wxString& workingFolder);

// Portable when `workingFolder` holds a "gyusb.ini" file, else
// $XDG_CONFIG_HOME/gyusb-editor/gyusb.ini and
// $XDG_DATA_HOME/gyusb-editor/kdlibrary (~/.config and ~/.local/share when a
// variable is unset or not an absolute path).
UserFolders ChooseUserFolders(const wxString& workingFolder, const XdgEnvironment& environment);

// The folder of the per-user single-instance lock: $XDG_RUNTIME_DIR when it
// is an absolute path, else the editor's folder under $XDG_CONFIG_HOME (the
// lock must be the same for every copy the user starts, wherever it runs).
wxString LockFolder(const XdgEnvironment& environment);
