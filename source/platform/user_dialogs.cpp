/*
 * Keeps the one installed UserDialogs of the process and provides the kind that opens wxWidgets
 * dialogs. InstallDialogs has to run before the first call of Dialogs, which otherwise ends the
 * program. The wxWidgets kind shows modal dialogs and reports anything but OK from a text, choice
 * or file dialog as no answer. Message box texts first go through ShortenLongWords and choice
 * texts through SplitChoiceMessage, to keep long ones in bounds.
 */
#include "user_dialogs.h"

#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The static is made at the first call, so it exists whenever it is asked for. The reference lets
// InstallDialogs swap the pointer in place.
std::unique_ptr<UserDialogs>& InstalledDialogs()
{
    static std::unique_ptr<UserDialogs> installed;
    return installed;
}

class WxProgress : public ProgressDisplay {
public:
    WxProgress(const wxString& title, const wxString& message, int maximum, wxWindow* parent, long style)
        : m_dialog(title, message, maximum, parent, style)
    {
    }

    bool Update(int value, const wxString& message) override { return m_dialog.Update(value, message); }
    bool Pulse(const wxString& message) override { return m_dialog.Pulse(message); }

private:
    // A member, so destroying the ProgressDisplay also takes the dialog off the screen.
    wxProgressDialog m_dialog;
};

// A single choice that fits the screen whatever its message: a long message
// shows its details in a box that scrolls, and the list shows every choice
// up to a dozen rows.
class ChoiceDialog : public wxSingleChoiceDialog {
public:
    ChoiceDialog(wxWindow* parent, const ChoiceMessage& text, const wxString& caption, const wxArrayString& choices,
                 long style)
        : wxSingleChoiceDialog(parent, text.message, caption, choices, nullptr, style)
    {
        // Position 1 puts the box between the message and the list.
        if (!text.details.empty())
            GetSizer()->Insert(1, new wxTextCtrl(this, wxID_ANY, text.details, wxDefaultPosition, kDetailsSize,
                                                 wxTE_MULTILINE | wxTE_READONLY),
                               1, wxEXPAND | wxALL, kBorder);
        // With a character height of 20, 5 choices get 5 * (20 + 10) = 150 pixels and 30 choices
        // stop at 12 rows, 360 pixels; the rest is reached by scrolling.
        const int rows = std::min(static_cast<int>(choices.size()), kMostRows);
        m_listbox->SetMinSize(wxSize(kListWidth, rows * (m_listbox->GetCharHeight() + kRowPadding)));
        // With proportion 0 the list keeps its height, and extra height goes to the details box if
        // there is one.
        if (wxSizerItem* list = GetSizer()->GetItem(m_listbox, true))
            list->SetProportion(0);
        // The base constructor laid the dialog out before these changes, so its smallest size,
        // size and place are worked out again.
        GetSizer()->SetSizeHints(this);
        Fit();
        Centre();
    }

private:
    static constexpr int kMostRows = 12;
    static constexpr int kRowPadding = 10;
    static constexpr int kListWidth = 360;
    static constexpr int kBorder = 10;
    inline static const wxSize kDetailsSize{460, 220};
};

class WxDialogs : public UserDialogs {
public:
    int ShowMessage(const wxString& text, const wxString& caption, long style,
                    wxWindow* parent) override
    {
        return wxMessageBox(ShortenLongWords(text), caption, style, parent);
    }

    std::optional<wxString> AskText(const wxString& message, const wxString& caption,
                                    const wxString& value, wxWindow* parent) override
    {
        wxTextEntryDialog dialog(parent, message, caption, value);
        if (dialog.ShowModal() != wxID_OK)
            return std::nullopt;
        // OK on an empty field gives an empty string, which callers can tell from the missing
        // value of a cancel.
        return dialog.GetValue();
    }

    int AskChoice(const wxString& message, const wxString& caption, const wxArrayString& choices,
                  long style, wxWindow* parent) override
    {
        ChoiceDialog dialog(parent, SplitChoiceMessage(message), caption, choices, style);
        if (dialog.ShowModal() != wxID_OK)
            return -1;
        return dialog.GetSelection();
    }

    std::optional<wxString> AskFilePath(const FileDialogRequest& request) override
    {
        wxFileDialog dialog(request.parent, request.title, request.folder, request.fileName,
                            request.wildcard, request.style, wxDefaultPosition, wxDefaultSize,
                            request.windowName);
        if (dialog.ShowModal() != wxID_OK)
            return std::nullopt;
        return dialog.GetPath();
    }

    std::unique_ptr<ProgressDisplay> ShowProgress(const wxString& title, const wxString& message,
                                                  int maximum, wxWindow* parent, long style) override
    {
        return std::make_unique<WxProgress>(title, message, maximum, parent, style);
    }
};

// The result is exactly maxRun characters long when the word is longer: for maxRun 10, 3 from the
// start, the ellipsis and 6 from the end. maxRun must be at least 1, as the subtraction is
// unsigned.
wxString ShortenedWord(const wxString& word, std::size_t maxRun)
{
    if (word.length() <= maxRun)
        return word;
    // The end of a path names the file, so it keeps the larger part.
    const std::size_t head = (maxRun - 1) / 3;
    const std::size_t tail = maxRun - 1 - head;
    return word.Left(head) + wxUniChar(0x2026) + word.Right(tail);
}

} // namespace

// White space is copied as it stands, so line breaks and indents survive; only the runs between
// are cut. The last run has no space after it and is added at the return.
wxString ShortenLongWords(const wxString& text, std::size_t maxRun)
{
    wxString shortened;
    wxString word;
    for (const wxUniChar c : text) {
        if (wxIsspace(c)) {
            shortened += ShortenedWord(word, maxRun);
            shortened += c;
            word.clear();
        } else {
            word += c;
        }
    }
    return shortened + ShortenedWord(word, maxRun);
}

// A text of more than maxLines lines keeps its first and last line as the message, and the lines
// between become the details. With maxLines 5, the six lines "Q", "", "A", "B", "", "End" give the
// message "Q\nEnd" and the details "A\nB".
ChoiceMessage SplitChoiceMessage(const wxString& text, std::size_t maxLines)
{
    const wxArrayString lines = wxStringTokenize(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    if (lines.size() <= maxLines)
        return {text, wxString()};
    std::size_t first = 1;
    std::size_t last = lines.size() - 1;
    // Trim works on a copy, so the lines keep their own spaces. If all the lines between are
    // blank, first meets last and the details stay empty, which makes ChoiceDialog leave out the
    // box.
    while (first < last && wxString(lines[first]).Trim().empty())
        ++first;
    while (last > first && wxString(lines[last - 1]).Trim().empty())
        --last;
    ChoiceMessage parts{lines[0] + "\n" + lines.back(), wxString()};
    for (std::size_t i = first; i < last; ++i)
        parts.details += lines[i] + (i + 1 < last ? "\n" : "");
    return parts;
}

UserDialogs& Dialogs()
{
    if (!InstalledDialogs()) {
        std::fputs("Dialogs() used before any dialogs were installed\n", stderr);
        std::abort();
    }
    return *InstalledDialogs();
}

// After the swap the parameter holds the former dialogs, null at the first call, and the caller
// becomes their owner. Dropping the result destroys them, and with them whatever reference Dialogs
// gave out before.
std::unique_ptr<UserDialogs> InstallDialogs(std::unique_ptr<UserDialogs> dialogs)
{
    InstalledDialogs().swap(dialogs);
    return dialogs;
}

std::unique_ptr<UserDialogs> MakeWxDialogs()
{
    return std::make_unique<WxDialogs>();
}
