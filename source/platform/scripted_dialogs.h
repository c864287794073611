// UserDialogs for tests: every dialog the code under test opens is recorded
// with its caption, text and style, and answered from a script. A dialog with
// no scripted answer is answered the way that changes nothing: OK for a plain
// box, Cancel (or No when there is no Cancel) for a question, cancel for the
// others.
#pragma once

#include "user_dialogs.h"

#include <deque>
#include <vector>

class ScriptedDialogs : public UserDialogs {
public:
    enum class Kind { Message, Text, Choice, File };

    struct Record {
        Kind kind;
        wxString caption;  // for a file dialog: its title
        wxString text;     // for a file dialog: the proposed file name
        long style;
        wxWindow* parent;
        wxString value;             // text entries only: the proposed text
        wxArrayString choices;      // choice dialogs only
        FileDialogRequest request;  // file dialogs only
    };

    // The answers, each used by the next dialog of its kind.
    void AnswerMessage(int button) { m_messageAnswers.push_back(button); }
    void AnswerText(std::optional<wxString> text) { m_textAnswers.push_back(std::move(text)); }
    void AnswerChoice(int index) { m_choiceAnswers.push_back(index); }
    void AnswerFilePath(std::optional<wxString> path) { m_fileAnswers.push_back(std::move(path)); }

    const std::vector<Record>& Records() const { return m_records; }
    void ClearRecords() { m_records.clear(); }

    int ShowMessage(const wxString& text, const wxString& caption, long style,
                    wxWindow* parent) override;
    std::optional<wxString> AskText(const wxString& message, const wxString& caption,
                                    const wxString& value, wxWindow* parent) override;
    int AskChoice(const wxString& message, const wxString& caption, const wxArrayString& choices,
                  long style, wxWindow* parent) override;
    std::optional<wxString> AskFilePath(const FileDialogRequest& request) override;

private:
    std::vector<Record> m_records;
    std::deque<int> m_messageAnswers;
    std::deque<std::optional<wxString>> m_textAnswers;
    std::deque<int> m_choiceAnswers;
    std::deque<std::optional<wxString>> m_fileAnswers;
};

// Installs a fresh ScriptedDialogs for the lifetime of this object and puts
// back what was installed before.
class ScopedScriptedDialogs {
public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs();
    ScopedScriptedDialogs(const ScopedScriptedDialogs&) = delete;
    ScopedScriptedDialogs& operator=(const ScopedScriptedDialogs&) = delete;

    ScriptedDialogs& operator*() { return *m_dialogs; }
    ScriptedDialogs* operator->() { return m_dialogs; }

private:
    ScriptedDialogs* m_dialogs;
    std::unique_ptr<UserDialogs> m_previous;
};
