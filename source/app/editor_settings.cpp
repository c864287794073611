#include "editor_settings.h"

#include "settings_file.h"
#include "web_sites.h"

#include <wx/filefn.h>
#include <wx/filehistory.h>
#include <wx/log.h>

namespace {

const char* const kWindowXKey = "/GENERAL/WindowX";
const char* const kWindowYKey = "/GENERAL/WindowY";
const char* const kWindowHeightKey = "/GENERAL/WindowHeight";
const char* const kAutoFirmwareCheckKey = "/GENERAL/AutoFirmwareCheck";
const char* const kDeveloperKey = "/GENERAL/Developer";

} // namespace

EditorSettings::EditorSettings(const UserFolders& folders) : m_folders(folders) {}

std::vector<std::pair<const char*, wxString*>> EditorSettings::StringSettings()
{
    return {
        {"/GENERAL/LibraryPath", &m_libraryPathSetting},
        {"/GENERAL/PresetPath", &m_presetPath},
        {"/GENERAL/UpdatesPath", &m_updatesPath},
        {"/GENERAL/DefaultPresetName", &m_defaultPresetName},
        {"/GENERAL/DefaultPresetLoad", &m_defaultPresetLoad},
        {"/GENERAL/WebUpdateURL", &m_webUpdateURL},
        {"/GENERAL/UpdateVersionFile", &m_updateVersionFile},
        {"/GENERAL/LastPresetFileName", &m_lastPresetFileName},
        {"/GENERAL/LastPresetFullPath", &m_lastPresetFullPath},
    };
}

void EditorSettings::Load()
{
    m_libraryPathSetting = m_folders.defaultLibrary;
    m_presetPath = "presets";
    m_updatesPath = "gyupdates";
    m_defaultPresetName = "default.gys";
    m_defaultPresetLoad = "three axis basic.gys";
    m_webUpdateURL = kDefaultWebUpdateURL;
    m_updateVersionFile = "gylatest_version.txt";
    m_lastPresetFileName.clear();
    m_lastPresetFullPath.clear();
    m_autoFirmwareCheck = 1;
    m_developer = 0;

    const wxString& fileName = m_folders.settingsFile;
    bool allKeysPresent = true;
    {
        const auto config = OpenSettingsFile(fileName);
        for (const auto& [key, member] : StringSettings())
            allKeysPresent &= config->Read(key, member, *member);
        allKeysPresent &= config->Read(kAutoFirmwareCheckKey, &m_autoFirmwareCheck, m_autoFirmwareCheck);
        allKeysPresent &= config->Read(kDeveloperKey, &m_developer, m_developer);
        // The copy is made before this object's write replaces the file.
        if (config->WasDamaged()) {
            m_trouble.damagedFile = fileName;
            if (KeepDamagedSettingsCopy(fileName))
                m_trouble.damagedCopy = fileName + ".damaged";
        }
    }
    m_libraryPath = m_libraryPathSetting;
    // The file is written only when this changes what it holds.
    if (!allKeysPresent)
        Save();
}

// The editor goes on with the values it holds when the file cannot be
// written; the start-up box tells the user, so the library's own complaints
// are silenced.
void EditorSettings::Save()
{
    const wxLogNull quiet;
    const wxString& fileName = m_folders.settingsFile;
    const bool folderMade = MakeSettingsFolder(fileName);
    const auto config = OpenSettingsFile(fileName);
    for (const auto& [key, member] : StringSettings())
        config->Write(key, *member);
    config->Write(kAutoFirmwareCheckKey, m_autoFirmwareCheck);
    m_trouble.unwrittenFile = folderMade && config->Flush() ? wxString() : fileName;
}

void EditorSettings::SetAutoFirmwareCheck(bool on, const wxString& lastPresetFileName,
                                          const wxString& lastPresetFullPath)
{
    m_autoFirmwareCheck = on ? 1 : 0;
    m_lastPresetFileName = lastPresetFileName;
    m_lastPresetFullPath = lastPresetFullPath;
    Save();
}

FolderCreation EditorSettings::CreateLibraryFolders() const
{
    return CreateMissingFolders({m_libraryPath, PresetFolder(), UpdatesFolder()});
}

// An empty library path would put the library's folders at the root of the
// file system, and one that cannot be made holds no presets: the default
// library is used for this run then. The setting itself is not changed by
// this, so a library on a disk that is not mounted today is found again next
// time.
StartupNotice EditorSettings::MakeLibraryFolders()
{
    FolderCreation folders;
    if (!m_libraryPath.empty())
        folders = CreateLibraryFolders();
    if (!wxDirExists(m_libraryPath) && m_libraryPath != m_folders.defaultLibrary) {
        m_trouble.unusableLibrary = m_libraryPath;
        m_trouble.libraryUsed = m_folders.defaultLibrary;
        m_libraryPath = m_folders.defaultLibrary;
        folders = CreateLibraryFolders();
    }
    return MakeStartupNotice(folders, m_trouble);
}

SavedWindowGeometry EditorSettings::WindowGeometry() const
{
    SavedWindowGeometry saved;
    const auto config = OpenSettingsFile(m_folders.settingsFile);
    long x = 0;
    long y = 0;
    if (config->Read(kWindowXKey, &x) && config->Read(kWindowYKey, &y))
        saved.position = wxPoint(static_cast<int>(x), static_cast<int>(y));
    saved.height = static_cast<int>(config->ReadLong(kWindowHeightKey, 0));
    return saved;
}

// A settings file that cannot be written is not reported: the window only
// starts where it did before next time.
void EditorSettings::SaveWindowGeometry(const wxPoint& position, int height) const
{
    const wxLogNull quiet;
    const auto config = OpenSettingsFile(m_folders.settingsFile);
    config->Write(kWindowXKey, position.x);
    config->Write(kWindowYKey, position.y);
    config->Write(kWindowHeightKey, height);
}

void EditorSettings::LoadRecentFiles(wxFileHistory& recentFiles) const
{
    const auto config = OpenSettingsFile(m_folders.settingsFile);
    recentFiles.Load(*config);
}

// A settings file that cannot be written is not reported: the list in the
// menu is still right for this run.
void EditorSettings::SaveRecentFiles(wxFileHistory& recentFiles) const
{
    const wxLogNull quiet;
    const auto config = OpenSettingsFile(m_folders.settingsFile);
    recentFiles.Save(*config);
}
