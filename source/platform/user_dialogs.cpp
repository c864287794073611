#include "user_dialogs.h"

#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/textdlg.h>

#include <cstdio>
#include <cstdlib>

namespace {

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
    wxProgressDialog m_dialog;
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
        return dialog.GetValue();
    }

    int AskChoice(const wxString& message, const wxString& caption, const wxArrayString& choices,
                  long style, wxWindow* parent) override
    {
        wxSingleChoiceDialog dialog(parent, message, caption, choices, nullptr, style);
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

UserDialogs& Dialogs()
{
    if (!InstalledDialogs()) {
        std::fputs("Dialogs() used before any dialogs were installed\n", stderr);
        std::abort();
    }
    return *InstalledDialogs();
}

std::unique_ptr<UserDialogs> InstallDialogs(std::unique_ptr<UserDialogs> dialogs)
{
    InstalledDialogs().swap(dialogs);
    return dialogs;
}

std::unique_ptr<UserDialogs> MakeWxDialogs()
{
    return std::make_unique<WxDialogs>();
}
