#include "kdgyusb_frame.h"

#include "user_dialogs.h"

#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/toolbar.h>

namespace {

const char* const kPresetWildcard = "RODorOruza preset Files (*.gys)|*.gys";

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

FileDialogRequest KDGYUSB_frame::PresetFileDialog(const wxString& title, long style)
{
    FileDialogRequest request;
    request.parent = this;
    request.title = title;
    request.folder = m_settings.PresetFolder();
    request.fileName = m_document.FileName().empty() ? m_settings.DefaultPresetName() : m_document.FileName();
    request.wildcard = kPresetWildcard;
    request.style = style;
    return request;
}

// False when the user wants the changes saved and they were not, or cancelled:
// whatever was about to replace the preset must then not happen.
bool KDGYUSB_frame::bSaveChangesBeforeLoading()
{
    if (!m_document.IsModified())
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
    const auto entry = static_cast<std::size_t>(event.GetId() - wxID_FILE1);
    if (entry >= m_document.RecentFiles().GetCount())
        return;
    const wxString path = m_document.RecentFiles().GetHistoryFile(entry);
    if (!bSaveChangesBeforeLoading())
        return;
    if (!LoadPresetFile(wxFileName(path), true) && !wxFileExists(path))
        m_document.ForgetRecentFile(path);
}

// The file is read into a preset of its own and takes the document's place
// only when it was read whole: a file that fails changes nothing, not the
// preset, not the receiver, not the names or the recent files. The panels are
// bound to the new preset at once, so none ever reaches a record of the
// preset replaced, not even while a message box below lets the window paint.
// A loaded preset brings its own enabled flags: a solo and mute that were
// running, and the flags they saved, belonged to the preset replaced.
bool KDGYUSB_frame::LoadPresetFile(const wxFileName& file, bool addToHistory)
{
    const wxString fullPath = file.GetFullPath();
    const PresetDocument::Loaded loaded = m_document.Load(fullPath);
    if (loaded.fault) {
        Dialogs().ShowMessage(LoadFailureText(fullPath, *loaded.fault), "Error", wxOK | wxICON_EXCLAMATION, this);
        return false;
    }
    m_sync->ForgetSoloAndMute();
    GetToolBar()->ToggleTool(ID_MUTE, false);
    m_area->ShowPreset(m_document.GetPreset());
    vUpdateTitle();
    vUpdateEditMenu();
    if (loaded.layout) {
        const int monitor = m_area->ApplyLayout(*loaded.layout);
        if (monitor >= 0)
            m_sync->SetMonitoring(monitor != 0);
        vUpdateMonitorTool();
    } else {
        Dialogs().ShowMessage("No display information found in this preset", "Notice", wxOK | wxICON_INFORMATION,
                              this);
    }
    Refresh();
    m_sync->SendAllModules();
    if (addToHistory)
        m_document.AddRecentFile(fullPath);
    return true;
}

// True only when the preset is on disk: a cancelled dialog or a failed write
// leaves the preset modified, and whoever asked for the save must not go on
// as if it were safe. The file keeps the enabled flags the user set, not
// those of a solo or mute.
bool KDGYUSB_frame::SavePresetAs()
{
    m_sync->EndSoloAndMute();
    GetToolBar()->ToggleTool(ID_MUTE, false);
    const auto chosen = AskPresetSavePath("Save Gyrot USBStick file to...");
    if (!chosen)
        return false;
    if (const auto failure = m_document.SaveAs(*chosen, m_area->CurrentLayout(m_sync->IsMonitoring() ? 1 : 0))) {
        Dialogs().ShowMessage(SaveFailureText(PresetSavePath(*chosen), *failure), "Error", wxOK | wxICON_ERROR, this);
        return false;
    }
    vUpdateTitle();
    vUpdateEditMenu();
    return true;
}

// The receiver's modules with the editor's names, axes and panel layout; the
// editor's own preset and its file stay as they are.
bool KDGYUSB_frame::SaveReceiverPresetAs(const Preset& received)
{
    const auto chosen = AskPresetSavePath("Save the receiver's preset to...");
    if (!chosen)
        return false;
    const wxString path = PresetSavePath(*chosen);
    const std::string bytes = PresetFileBytes(received, m_area->CurrentLayout(m_sync->IsMonitoring() ? 1 : 0));
    if (const auto failure = ReplaceFileContents(path, bytes)) {
        Dialogs().ShowMessage("The receiver's preset could not be saved to " + path + ":\n" + *failure, "Error",
                              wxOK | wxICON_ERROR, this);
        return false;
    }
    return true;
}

// The question names the file a Yes loads, the most recent one first; with no
// file to offer there is no question. Loading sends the preset to the
// receiver just connected; unsaved changes are offered a save first.
void KDGYUSB_frame::vAskToDownloadPreset()
{
    const wxString firstRecent =
        m_document.RecentFiles().GetCount() > 0 ? m_document.RecentFiles().GetHistoryFile(0) : wxString();
    const wxString path =
        ChooseDefaultPreset(firstRecent, m_settings.PresetFolder(), m_settings.DefaultPresetLoad());
    if (path.empty())
        return;
    const wxString question = wxString::Format(
        "Gyrot USB : %s was just connected\n\nDo you want to download the latest preset file:\n%s?",
        wxString(ShownReceiverName(m_session->Current().friendlyName)), wxFileName(path).GetFullName());
    if (Dialogs().ShowMessage(question, "Download preset?", wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;
    if (bSaveChangesBeforeLoading() && !LoadPresetFile(wxFileName(path), false))
        Dialogs().ShowMessage("Error: file didn't downloaded:" + path, "Error", wxOK | wxICON_ERROR, this);
    std::printf("Loading latest preset...\n");
}
