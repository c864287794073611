// UserDialogs for tests: every dialog the code under test opens is recorded
// with its caption, text and style, and answered from a script. A dialog with
// no scripted answer is answered the way that changes nothing: OK for a plain
// box, Cancel (or No when there is no Cancel) for a question, cancel for the
// others. A progress dialog is recorded when it opens, with every update after;
// it is cancelled only when the script says so.
#pragma once

#include "user_dialogs.h"

#include <deque>
#include <functional>
#include <vector>

class ScriptedDialogs : public UserDialogs {
public:
    enum class Kind { Message, Text, Choice, File, Progress };

    struct Record {
        Kind kind;
        wxString caption;  // for a file or progress dialog: its title
        wxString text;     // for a file dialog: the proposed file name; for progress: the first message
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

    struct ProgressStep {
        int value;         // kPulse for a pulse
        wxString message;  // empty when the update kept the text
    };
    static constexpr int kPulse = -1;
    // Every update of every progress dialog, in order.
    const std::vector<ProgressStep>& ProgressSteps() const { return m_progressSteps; }
    // Progress dialogs opened and not yet destroyed.
    int OpenProgressDialogs() const { return m_openProgress; }
    // Called at every progress update, while the code under test waits for it.
    void OnProgressUpdate(std::function<void(const ProgressStep&)> observer) { m_progressObserver = std::move(observer); }
    // The user presses Cancel at the first update for which `press` holds; that
    // update and every later one of the same dialog answer false.
    void CancelProgressWhen(std::function<bool(const ProgressStep&)> press) { m_cancelPress = std::move(press); }

    int ShowMessage(const wxString& text, const wxString& caption, long style,
                    wxWindow* parent) override;
    std::optional<wxString> AskText(const wxString& message, const wxString& caption,
                                    const wxString& value, wxWindow* parent) override;
    int AskChoice(const wxString& message, const wxString& caption, const wxArrayString& choices,
                  long style, wxWindow* parent) override;
    std::optional<wxString> AskFilePath(const FileDialogRequest& request) override;
    std::unique_ptr<ProgressDisplay> ShowProgress(const wxString& title, const wxString& message,
                                                  int maximum, wxWindow* parent, long style) override;

private:
    class Progress;

    std::vector<ProgressStep> m_progressSteps;
    int m_openProgress = 0;
    std::function<void(const ProgressStep&)> m_progressObserver;
    std::function<bool(const ProgressStep&)> m_cancelPress;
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
