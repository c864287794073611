#include "kdgyusb_frame.h"

#include "kdgymidi_panel.h"
#include "kdgyprocess_panel.h"
#include "preset_document.h"
#include "preset_file.h"
#include "usb_link.h"
#include "settings_file.h"
#include "user_dialogs.h"
#include "wxgypanel_axis.h"

#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/toolbar.h>

#include <fstream>
#include <sstream>

namespace {

const char* const kPresetWildcard = "RODorOruza preset Files (*.gys)|*.gys";

int MonitorKindOf(PanelKind kind)
{
    switch (kind) {
    case PanelKind::Axis:
        return kMonitorAxis;
    case PanelKind::Process:
        return kMonitorProcess;
    case PanelKind::Midi:
        break;
    }
    return kMonitorMidi;
}

template <typename Panel>
std::vector<int> ExpandedFlags(const std::vector<Panel*>& panels)
{
    std::vector<int> flags;
    for (const Panel* panel : panels)
        flags.push_back(panel->IsExpanded() ? 1 : 0);
    return flags;
}

wxString SaveFailureText(const wxString& path, const wxString& reason)
{
    return "The preset could not be saved to:\n" + path + "\n\n" + reason +
           ".\n\nA file already there is left as it was, and your changes are still in "
           "the editor.";
}

// The first line is the one every failed load has always shown.
wxString LoadFailureText(const wxString& path, const std::string& fault)
{
    return "Some error loading the file\n\n" + path + ":\n" + wxString::FromUTF8(fault)
        + ".\n\nNothing was loaded; the editor and the receiver keep the preset they had.";
}

} // namespace

// Applies a layout read from a file to the window's panels. The panels must
// already be bound to the loaded preset: expanding one and switching its
// monitor paint it from its record.
class KDGYUSB_frame::LayoutTarget : public WindowLayoutTarget {
public:
    explicit LayoutTarget(KDGYUSB_frame& frame) : m_frame(frame) {}

    std::size_t PanelCount(PanelKind kind) const override
    {
        switch (kind) {
        case PanelKind::Axis:
            return m_frame.m_axisPanels.size();
        case PanelKind::Process:
            return m_frame.m_processPanels.size();
        case PanelKind::Midi:
            break;
        }
        return m_frame.m_midiPanels.size();
    }

    // The axis section's switch becomes the window's monitor switch, as the
    // axis panels show it.
    void SetMonitorState(PanelKind kind, int on) override
    {
        m_frame.vSetMonitorState(MonitorKindOf(kind), on);
        if (kind == PanelKind::Axis)
            m_frame.m_monitor = on != 0 ? 1 : 0;
    }

    void SetPanelExpanded(PanelKind kind, std::size_t index, bool expanded) override
    {
        if (kind == PanelKind::Process)
            m_frame.m_processPanels[index]->vSetExpanded(expanded, false);
        else if (kind == PanelKind::Midi)
            m_frame.m_midiPanels[index]->vSetExpanded(expanded, false);
    }

    void Relayout() override { m_frame.vRelayout(); }

private:
    KDGYUSB_frame& m_frame;
};

wxString KDGYUSB_frame::PresetFolder() const
{
    return m_libraryPath + "/" + m_presetPath;
}

FileDialogRequest KDGYUSB_frame::PresetFileDialog(const wxString& title, long style)
{
    FileDialogRequest request;
    request.parent = this;
    request.title = title;
    request.folder = PresetFolder();
    request.fileName = m_lastPresetFileName.empty() ? m_defaultPresetName : m_lastPresetFileName;
    request.wildcard = kPresetWildcard;
    request.style = style;
    return request;
}

// False when the user wants the changes saved and they were not: whatever
// was about to replace the preset must then not happen.
bool KDGYUSB_frame::bSaveChangesBeforeLoading()
{
    if (!m_preset.IsModified())
        return true;
    const int answer = Dialogs().ShowMessage(
        "Your current preset has been modified.\nDo you want to save the changes before loading?",
        "Please confirm", wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
    if (answer == wxCANCEL)
        return false;
    return answer != wxYES || SavePresetAs();
}

// The file dialog's own question about a file that is there already would
// take Return for Replace; this one defaults to No, which asks for another
// name. It also asks about the name the preset is written to, ".gys" added.
std::optional<wxString> KDGYUSB_frame::AskPresetSavePath(const wxString& title)
{
    FileDialogRequest request = PresetFileDialog(title, wxFD_SAVE);
    for (;;) {
        const std::optional<wxString> chosen = Dialogs().AskFilePath(request);
        if (!chosen || !wxFileExists(PresetSavePath(*chosen)))
            return chosen;
        const wxString question = "A file named \"" + wxFileName(PresetSavePath(*chosen)).GetFullName()
            + "\" already exists.\nDo you want to replace it?";
        if (Dialogs().ShowMessage(question, "Please confirm", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this) == wxYES)
            return chosen;
        request.fileName = wxFileName(*chosen).GetFullName();
    }
}

void KDGYUSB_frame::vLoadPresetCommand()
{
    if (!bSaveChangesBeforeLoading())
        return;
    const auto path = Dialogs().AskFilePath(
        PresetFileDialog("Load Gyrot USBStick file from", wxFD_OPEN | wxFD_FILE_MUST_EXIST));
    if (path)
        LoadPresetFile(wxFileName(*path), true);
}

// An entry whose file has gone is dropped from the list after the error, so
// the list stops offering it.
void KDGYUSB_frame::vOnRecentFile(wxCommandEvent& event)
{
    if (!m_fileHistory)
        return;
    const auto entry = static_cast<std::size_t>(event.GetId() - wxID_FILE1);
    if (entry >= m_fileHistory->GetCount())
        return;
    const wxString path = m_fileHistory->GetHistoryFile(entry);
    if (!bSaveChangesBeforeLoading())
        return;
    if (!LoadPresetFile(wxFileName(path), true) && !wxFileExists(path))
        vForgetRecentFile(path);
}

// The file is read into a preset of its own and takes the window's place only
// when it was read whole: a file that fails changes nothing, not the preset,
// not the receiver, not the names or the recent files. The preset and the
// panels are replaced in one step, so no panel ever reaches a record of the
// preset that was replaced, not even while a message box below lets the
// window paint.
bool KDGYUSB_frame::LoadPresetFile(const wxFileName& file, bool addToHistory)
{
    const wxString fullPath = file.GetFullPath();
    const wxCharBuffer narrow = fullPath.mb_str(*wxConvCurrent);
    PresetFile loaded;
    const auto fault = narrow.length() == 0
        ? std::optional<std::string>("its name cannot be written in this system's character set")
        : ReadPresetFileAt(std::string(narrow.data(), narrow.length()), loaded);
    if (fault) {
        Dialogs().ShowMessage(LoadFailureText(fullPath, *fault), "Error", wxOK | wxICON_EXCLAMATION,
                              this);
        return false;
    }
    m_lastPresetFileName = file.GetName();
    m_lastPresetFullPath = fullPath;
    vTakeLoadedPreset(std::move(loaded.preset));
    if (loaded.layout)
        vApplyWindowLayout(*loaded.layout);
    else
        Dialogs().ShowMessage("No display information found in this preset", "Notice",
                              wxOK | wxICON_INFORMATION, this);
    Refresh();
    vSendAllModules();
    if (addToHistory)
        vAddToRecentFiles(m_lastPresetFullPath);
    return true;
}

// A loaded preset brings its own enabled flags: the solo and the mute that
// were running, and the flags they saved, belonged to the preset replaced.
void KDGYUSB_frame::vTakeLoadedPreset(Preset&& loaded)
{
    m_preset = std::move(loaded);
    m_soloIndex = -1;
    if (m_muted) {
        m_muted = 0;
        GetToolBar()->ToggleTool(ID_MUTE, false);
    }
    vRefreshPanels();
    vStartHistory();
}

void KDGYUSB_frame::vApplyWindowLayout(const WindowLayout& layout)
{
    LayoutTarget target(*this);
    ApplyWindowLayout(layout, target);
    vUpdateMonitorTool();
}

WindowLayout KDGYUSB_frame::CurrentWindowLayout() const
{
    return MakeWindowLayout(m_monitor, m_axisPanels.size(), ExpandedFlags(m_processPanels),
                            ExpandedFlags(m_midiPanels));
}

std::string KDGYUSB_frame::PresetFileBytes() const
{
    std::ostringstream out;
    m_preset.WriteStream(out);
    WriteWindowLayout(out, CurrentWindowLayout());
    return out.str();
}

// The file keeps the enabled flags the user set, not those of a solo or mute.
void KDGYUSB_frame::vEndSoloAndMute()
{
    vUnSolo();
    if (m_muted) {
        vMuteAll(false);
        GetToolBar()->ToggleTool(ID_MUTE, false);
    }
}

// True only when the preset is on disk: a cancelled dialog or a failed write
// leaves the preset modified, and whoever asked for the save must not go on
// as if it were safe.
bool KDGYUSB_frame::SavePresetAs()
{
    vEndSoloAndMute();
    const auto chosen = AskPresetSavePath("Save Gyrot USBStick file to...");
    if (!chosen)
        return false;
    const wxString path = PresetSavePath(*chosen);
    if (const auto failure = ReplaceFileContents(path, PresetFileBytes())) {
        Dialogs().ShowMessage(SaveFailureText(path, *failure), "Error", wxOK | wxICON_ERROR, this);
        return false;
    }
    m_preset.SetModified(0);
    m_history.MarkSaved();
    m_lastPresetFileName = wxFileName(*chosen).GetFullName();
    m_lastPresetFullPath = path;
    vUpdateTitle();
    vAddToRecentFiles(m_lastPresetFullPath);
    return true;
}

void KDGYUSB_frame::vAddToRecentFiles(const wxString& path)
{
    if (!m_fileHistory)
        return;
    m_fileHistory->AddFileToHistory(path);
    vSaveRecentFiles();
}

void KDGYUSB_frame::vForgetRecentFile(const wxString& path)
{
    for (std::size_t i = 0; i < m_fileHistory->GetCount(); ++i) {
        if (m_fileHistory->GetHistoryFile(i) == path) {
            m_fileHistory->RemoveFileFromHistory(i);
            vSaveRecentFiles();
            return;
        }
    }
}

// A settings file that cannot be written is not reported: the list in the
// menu is still right for this run.
void KDGYUSB_frame::vSaveRecentFiles()
{
    const wxLogNull quiet;
    const auto config = OpenSettingsFile(m_userFolders.settingsFile);
    m_fileHistory->Save(*config);
}

wxString KDGYUSB_frame::FindDefaultPreset()
{
    wxString firstRecent;
    {
        const auto config = OpenSettingsFile(m_userFolders.settingsFile);
        config->Read("/file1", &firstRecent);
    }
    return ChooseDefaultPreset(firstRecent, PresetFolder(), m_defaultPresetLoad);
}

// Loading sends the preset to the receiver just connected. Unsaved changes
// are offered a save first, as before any other load.
void KDGYUSB_frame::vDownloadPreset(const wxString& path)
{
    if (!bSaveChangesBeforeLoading())
        return;
    if (!LoadPresetFile(wxFileName(path), false))
        Dialogs().ShowMessage("Error: file didn't downloaded:" + path, "Error",
                              wxOK | wxICON_ERROR, this);
}
