// The preset being edited and the decisions about preset files that need no
// window: where Save As writes, how a file is replaced without ever losing the
// one that was there, and which preset a newly connected receiver is offered.
#pragma once

#include "edit_history.h"
#include "preset.h"
#include "window_layout.h"

#include <wx/filehistory.h>
#include <wx/string.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// The preset being edited: its record, the steps of its edit history, the
// file it was last loaded from or saved to, and the recent files. Loading,
// saving, undoing and redoing happen here and tell which modules changed;
// showing them, sending them and asking the user are the caller's.
class PresetDocument {
public:
    static constexpr int kRecentFileCount = 9;

    // A new preset, unchanged, from no file; the recent files' menu ids start
    // at `firstRecentId`.
    explicit PresetDocument(int firstRecentId);

    // The panels hold pointers into its module lists: whatever replaces the
    // lists (Load, TakeReceiverPreset) asks the caller to bind them again.
    Preset& GetPreset() { return m_preset; }
    const Preset& GetPreset() const { return m_preset; }
    bool IsModified() const { return m_preset.IsModified() != 0; }

    // The file's name as the title shows it, and its whole path; empty for a
    // preset from no file.
    const wxString& FileName() const { return m_fileName; }
    const wxString& FullPath() const { return m_fullPath; }
    void SetFile(const wxString& fileName, const wxString& fullPath);

    struct Loaded {
        // Why nothing was loaded; empty when the file was read.
        std::optional<std::string> fault;
        // The file's window layout, when it has one.
        std::optional<WindowLayout> layout;
    };
    // Reads a preset file and, only when its preset record was read whole,
    // takes its preset (unchanged, with a new history) and its name. A file
    // that fails changes nothing.
    Loaded Load(const wxString& fullPath);

    // Writes the preset and `layout` to the file a Save As of `chosenPath`
    // writes (".gys" added to a bare name), whole or not at all; then the
    // preset is the saved one, named after the file, which leads the recent
    // files. The reason in words when nothing was written.
    std::optional<wxString> SaveAs(const wxString& chosenPath, const WindowLayout& layout);

    // The user edited `module` in place; one step of the history (see
    // EditHistory::RecordModuleEdit for `enabledFlagsHeld`).
    void RecordModuleEdit(ModuleRef module, bool enabledFlagsHeld);
    // Puts `received`'s modules into the preset as one step named `stepName`
    // and returns the modules that changed.
    std::vector<ModuleRef> TakeModules(const Preset& received, const std::string& stepName);
    bool CanUndo() const { return m_history.CanUndo(); }
    bool CanRedo() const { return m_history.CanRedo(); }
    std::string UndoName() const { return m_history.UndoName(); }
    std::string RedoName() const { return m_history.RedoName(); }
    std::vector<ModuleRef> Undo();
    std::vector<ModuleRef> Redo();

    // The recent files, newest first; a menu may be attached to show them.
    wxFileHistory& RecentFiles() { return m_recentFiles; }
    const wxFileHistory& RecentFiles() const { return m_recentFiles; }
    void AddRecentFile(const wxString& path);
    void ForgetRecentFile(const wxString& path);
    // Called whenever the recent files changed, to keep them.
    void OnRecentFilesChanged(std::function<void(wxFileHistory&)> keep) { m_keepRecentFiles = std::move(keep); }

private:
    void AfterHistoryChange();
    void RecentFilesChanged();

    Preset m_preset;
    EditHistory m_history;
    wxString m_fileName;
    wxString m_fullPath;
    wxFileHistory m_recentFiles;
    std::function<void(wxFileHistory&)> m_keepRecentFiles;
};

// The bytes of a preset file: the preset record, then the window layout.
std::string PresetFileBytes(const Preset& preset, const WindowLayout& layout);
