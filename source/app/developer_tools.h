// What a developer of the receiver gets when the settings file says
// "Developer=1": the Developer menu, a row of raw receiver commands above the
// editor area, the debug dialog with the link's traffic and the module log,
// the performance dump and a raw firmware download. Without the switch there
// is only the module log, kept for the debug dialog should it be asked for.
#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

#include <functional>

class CKDGYDebugDialog;
class ReceiverSession;
class wxMenuBar;
class wxSizer;
class wxWindow;

class DeveloperTools {
public:
    // `window` holds the menu and the row and owns the debug dialog;
    // `localClock` names a performance dump; `relayout` lays the window out
    // once the row was shown or hidden.
    DeveloperTools(wxWindow* window, ReceiverSession& session, bool developer, wxString updatesFolder,
                   std::function<wxDateTime()> localClock, std::function<void()> relayout);

    bool IsOn() const { return m_developer; }
    void AddMenu(wxMenuBar* menuBar) const;
    void AddRow(wxSizer* mainSizer);
    // The developer menu's commands; false for another command.
    bool RunCommand(int id, bool checked);

    // A line of the module traffic, for the debug dialog.
    void Log(const wxString& text);
    // At every tick: the debug dialog shows the link's traffic.
    void ShowTraffic();
    // Made when first asked for: most runs never show it.
    CKDGYDebugDialog& DebugDialog();

private:
    void ToggleDebugDialog();
    void ShowButtons(bool show);
    void SendFirmwareChecksum();
    void DumpPerformance();
    void OnButton(int id);
    void DownloadPickedHexFile();

    wxWindow* m_window;
    ReceiverSession& m_session;
    bool m_developer;
    wxString m_updatesFolder;
    std::function<wxDateTime()> m_localClock;
    std::function<void()> m_relayout;
    CKDGYDebugDialog* m_debugDialog = nullptr;
    // The lines logged before the debug dialog was made.
    wxString m_logWaiting;
};
