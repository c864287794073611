// The one seam through which the editor shows every message box, question,
// text entry, choice, file dialog and progress dialog. The program installs the wx dialogs at
// start-up; tests install ScriptedDialogs, which records what would have been
// shown and answers as told, so no test ever waits for a human.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstddef>
#include <memory>
#include <optional>

class wxWindow;

struct FileDialogRequest {
    wxWindow* parent = nullptr;
    wxString title;
    wxString folder;
    wxString fileName;
    wxString wildcard;
    long style = 0;
    wxString windowName = "filedlg";
};

// A progress dialog while it is open; closing is destroying it. Both calls
// let the dialog take the user's clicks, and answer false once the user has
// pressed Cancel (only a dialog made with wxPD_CAN_ABORT offers it).
class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    // Moves the bar to `value`; a non-empty `message` replaces the text shown.
    virtual bool Update(int value, const wxString& message) = 0;
    // Moves the bar back and forth, for work whose size is not known.
    virtual bool Pulse(const wxString& message) = 0;
};

// `text` with every run of more than `maxRun` characters without a space (a
// long path, mostly) shortened to its start and its end around an ellipsis,
// so that no box grows wider than the screen for one word.
wxString ShortenLongWords(const wxString& text, std::size_t maxRun = 100);

// A choice's message of more than `maxLines` lines, cut for a dialog of a
// size that fits the screen: its first and last lines stay the message, the
// lines between are the details shown in a box of their own that scrolls.
// A shorter message stays whole, with no details.
struct ChoiceMessage {
    wxString message;
    wxString details;
};
ChoiceMessage SplitChoiceMessage(const wxString& text, std::size_t maxLines = 12);

class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // A modal message box with wxMessageBox's styles; returns the button
    // pressed as wxMessageBox does: wxOK, wxYES, wxNO or wxCANCEL.
    virtual int ShowMessage(const wxString& text, const wxString& caption, long style,
                            wxWindow* parent) = 0;

    // A one-line text entry; the text entered, or nothing when cancelled.
    virtual std::optional<wxString> AskText(const wxString& message, const wxString& caption,
                                            const wxString& value, wxWindow* parent) = 0;

    // A single choice from a list; the chosen index, or -1 when cancelled.
    virtual int AskChoice(const wxString& message, const wxString& caption,
                          const wxArrayString& choices, long style, wxWindow* parent) = 0;

    // A file dialog; the chosen path, or nothing when cancelled.
    virtual std::optional<wxString> AskFilePath(const FileDialogRequest& request) = 0;

    // A progress dialog with wxProgressDialog's styles, open until the result is destroyed.
    virtual std::unique_ptr<ProgressDisplay> ShowProgress(const wxString& title, const wxString& message,
                                                          int maximum, wxWindow* parent, long style) = 0;
};

// The installed dialogs. Using them before anything was installed is a
// programming error and ends the program with a message on standard error.
UserDialogs& Dialogs();

// Installs `dialogs` and hands back the ones installed before (possibly null).
std::unique_ptr<UserDialogs> InstallDialogs(std::unique_ptr<UserDialogs> dialogs);

// The real, modal wx dialogs.
std::unique_ptr<UserDialogs> MakeWxDialogs();
