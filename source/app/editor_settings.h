// The editor's settings and the one place that reads and writes the settings
// file: the library and its folders, the update server, the last preset file,
// "Auto Firmware Check" and the developer switch, the window's place and
// height, and the recent files. Values the file lacks take their defaults and
// are written back; a file with lines that cannot be read is copied aside and
// its readable values kept. Trouble met is kept for the start-up box.
#pragma once

#include "startup_checks.h"
#include "user_folders.h"
#include "window_placement.h"

#include <wx/string.h>

#include <utility>
#include <vector>

class wxFileHistory;

class EditorSettings {
public:
    explicit EditorSettings(const UserFolders& folders);

    const UserFolders& Folders() const { return m_folders; }

    // Reads the settings file; writes it when keys were missing.
    void Load();
    // Writes every value but the developer switch, which only a person sets.
    // A file that cannot be written is told in the start-up trouble.
    void Save();

    // The library in use: the one the settings name, or the default library
    // for this run when that one could not be used.
    const wxString& LibraryPath() const { return m_libraryPath; }
    wxString PresetFolder() const { return m_libraryPath + "/" + m_presetPath; }
    wxString UpdatesFolder() const { return m_libraryPath + "/" + m_updatesPath; }
    const wxString& UpdatesPath() const { return m_updatesPath; }
    const wxString& DefaultPresetName() const { return m_defaultPresetName; }
    const wxString& DefaultPresetLoad() const { return m_defaultPresetLoad; }
    const wxString& WebUpdateURL() const { return m_webUpdateURL; }
    const wxString& UpdateVersionFile() const { return m_updateVersionFile; }
    const wxString& LastPresetFileName() const { return m_lastPresetFileName; }
    const wxString& LastPresetFullPath() const { return m_lastPresetFullPath; }
    bool AutoFirmwareCheck() const { return m_autoFirmwareCheck != 0; }
    bool Developer() const { return m_developer != 0; }

    // Switches "Auto Firmware Check" and writes the settings, with the file
    // the preset last came from.
    void SetAutoFirmwareCheck(bool on, const wxString& lastPresetFileName, const wxString& lastPresetFullPath);

    // Makes the library's missing folders, falling back to the default
    // library for this run when the named one cannot be used; returns the
    // start-up box, with the trouble met in the settings too.
    StartupNotice MakeLibraryFolders();

    SavedWindowGeometry WindowGeometry() const;
    void SaveWindowGeometry(const wxPoint& position, int height) const;
    void LoadRecentFiles(wxFileHistory& recentFiles) const;
    void SaveRecentFiles(wxFileHistory& recentFiles) const;

private:
    std::vector<std::pair<const char*, wxString*>> StringSettings();
    FolderCreation CreateLibraryFolders() const;

    UserFolders m_folders;
    SettingsTrouble m_trouble;
    // The library in use, and the library the settings name: they differ for a
    // run where the named one could not be used, and only the latter is saved.
    wxString m_libraryPath;
    wxString m_libraryPathSetting;
    wxString m_presetPath;
    wxString m_updatesPath;
    wxString m_defaultPresetName;
    wxString m_defaultPresetLoad;
    wxString m_webUpdateURL;
    wxString m_updateVersionFile;
    wxString m_lastPresetFileName;
    wxString m_lastPresetFullPath;
    int m_autoFirmwareCheck = 1;
    int m_developer = 0;
};
