/*
 * Keeps the preset being edited together with its file name, its undo history and the list of
 * recent files. Loading and saving turn a path into the system's character set first, and touch
 * the document's own state only once the file operation has succeeded. Edits, received presets,
 * undo and redo go through the history, which then decides whether the preset counts as modified.
 * Free functions choose the save path, the preset to start with and the bytes of a file.
 */
#include "preset_document.h"

#include "file_replace.h"
#include "new_preset.h"
#include "preset_file.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <sstream>

wxString PresetSavePath(const wxString& chosenPath)
{
    // Any extension counts, not just the preset one: "song" becomes "song.gys", while "song.v2"
    // stays as it is.
    if (wxFileName(chosenPath).HasExt())
        return chosenPath;
    return chosenPath + ".gys";
}

std::optional<wxString> ReplaceFileContents(const wxString& path, const std::string& bytes)
{
    // The conversion gives an empty buffer when a character has no form in the current character
    // set; an empty path is refused here too.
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
    // Without wxDIR_DIRS the search stays out of subfolders.
    if (wxDirExists(presetFolder))
        wxDir::GetAllFiles(presetFolder, &presets, "*.gys", wxDIR_FILES);
    if (presets.empty())
        return wxString();
    // The comparison is case-sensitive, so "B.gys" comes before "a.gys".
    presets.Sort();
    return presets[0];
}

PresetDocument::PresetDocument(int firstRecentId)
    : m_preset(MakeNewPreset()), m_recentFiles(kRecentFileCount, firstRecentId)
{
    m_preset.SetModified(0);
    m_history.Start(m_preset, true);
}

void PresetDocument::SetFile(const wxString& fileName, const wxString& fullPath)
{
    m_fileName = fileName;
    m_fullPath = fullPath;
}

// Reads into a local file object, so a fault returns with the preset, names and history as they
// were.
PresetDocument::Loaded PresetDocument::Load(const wxString& fullPath)
{
    const wxCharBuffer narrow = fullPath.mb_str(*wxConvCurrent);
    PresetFile file;
    Loaded loaded;
    loaded.fault = narrow.length() == 0
        ? std::optional<std::string>("its name cannot be written in this system's character set")
        : ReadPresetFileAt(std::string(narrow.data(), narrow.length()), file);
    if (loaded.fault)
        return loaded;
    m_fileName = wxFileName(fullPath).GetName();
    m_fullPath = fullPath;
    m_preset = std::move(file.preset);
    m_preset.SetModified(0);
    m_history.Start(m_preset, true);
    loaded.layout = std::move(file.layout);
    return loaded;
}

std::optional<wxString> PresetDocument::SaveAs(const wxString& chosenPath, const WindowLayout& layout)
{
    // The bytes go to the path with its extension completed, and that path is the one remembered
    // as current and recent.
    const wxString path = PresetSavePath(chosenPath);
    if (auto failure = ReplaceFileContents(path, PresetFileBytes(m_preset, layout)))
        return failure;
    // Reached only after the write succeeded; a failed save leaves the preset modified and the
    // history's saved state where it was.
    m_preset.SetModified(0);
    m_history.MarkSaved();
    m_fileName = wxFileName(chosenPath).GetFullName();
    m_fullPath = path;
    AddRecentFile(path);
    return std::nullopt;
}

void PresetDocument::RecordModuleEdit(ModuleRef module, bool enabledFlagsHeld)
{
    m_history.RecordModuleEdit(m_preset, module, EditHistory::Clock::now(), enabledFlagsHeld);
    AfterHistoryChange();
}

std::vector<ModuleRef> PresetDocument::TakeModules(const Preset& received, const std::string& stepName)
{
    // The differences must be collected before the assignment below overwrites the old modules.
    // Only indexes present in both presets are compared: with 16 modules here and 12 received, 12
    // to 15 go unreported.
    std::vector<ModuleRef> changed;
    for (std::size_t i = 0; i < m_preset.GetProcessCount() && i < received.GetProcessCount(); ++i)
        if (*m_preset.GetProcess(i) != *received.GetProcess(i))
            changed.push_back({ModuleList::Process, i});
    for (std::size_t i = 0; i < m_preset.GetMidiCount() && i < received.GetMidiCount(); ++i)
        if (*m_preset.GetMidi(i) != *received.GetMidi(i))
            changed.push_back({ModuleList::Midi, i});
    // The assignment would bring in the received preset's flag, so the old one is put back before
    // the history records the step.
    const int modified = m_preset.IsModified();
    m_preset = received;
    m_preset.SetModified(modified);
    m_history.RecordReplacedModules(m_preset, stepName);
    AfterHistoryChange();
    return changed;
}

std::vector<ModuleRef> PresetDocument::Undo()
{
    std::vector<ModuleRef> changed = m_history.Undo(m_preset);
    AfterHistoryChange();
    return changed;
}

std::vector<ModuleRef> PresetDocument::Redo()
{
    std::vector<ModuleRef> changed = m_history.Redo(m_preset);
    AfterHistoryChange();
    return changed;
}

// The preset is the saved one again when the steps lead back to it.
void PresetDocument::AfterHistoryChange()
{
    // Overrides whatever flag the preset carried, so undoing back to the saved state clears it.
    m_preset.SetModified(m_history.IsAtSavedState() ? 0 : 1);
}

void PresetDocument::AddRecentFile(const wxString& path)
{
    m_recentFiles.AddFileToHistory(path);
    RecentFilesChanged();
}

void PresetDocument::ForgetRecentFile(const wxString& path)
{
    for (std::size_t i = 0; i < m_recentFiles.GetCount(); ++i) {
        if (m_recentFiles.GetHistoryFile(i) == path) {
            m_recentFiles.RemoveFileFromHistory(i);
            RecentFilesChanged();
            // Removal shifts the later indexes, so the loop ends here; an unlisted path changes
            // nothing and notifies nobody.
            return;
        }
    }
}

void PresetDocument::RecentFilesChanged()
{
    if (m_keepRecentFiles)
        m_keepRecentFiles(m_recentFiles);
}

std::string PresetFileBytes(const Preset& preset, const WindowLayout& layout)
{
    // Built in memory, preset first and layout after it, so that the caller can replace the file
    // in one go.
    std::ostringstream out;
    preset.WriteStream(out);
    WriteWindowLayout(out, layout);
    return out.str();
}
