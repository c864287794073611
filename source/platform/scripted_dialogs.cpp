/*
 * Each dialog call appends a record and then takes its answer from the front of the queue for its
 * kind, or a fixed one when that queue is empty. Progress dialogs have no queue: their objects
 * write each step into the ScriptedDialogs that made them and ask its cancel function.
 * ScopedScriptedDialogs installs such an object and later puts the former one back.
 */
#include "scripted_dialogs.h"

#include <wx/defs.h>

namespace {

template <typename T>
T NextAnswer(std::deque<T>& answers, T unanswered)
{
    if (answers.empty())
        return unanswered;
    // Moved out first, because pop_front destroys the element.
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

// Cancel is tested first: wxYES_NO | wxCANCEL gives wxCANCEL, wxYES_NO alone gives wxNO.
int UnansweredButton(long style)
{
    if (style & wxCANCEL)
        return wxCANCEL;
    if (style & wxYES_NO)
        return wxNO;
    return wxOK;
}

} // namespace

int ScriptedDialogs::ShowMessage(const wxString& text, const wxString& caption, long style,
                                 wxWindow* parent)
{
    m_records.push_back({Kind::Message, caption, text, style, parent, {}, {}, {}});
    return NextAnswer(m_messageAnswers, UnansweredButton(style));
}

std::optional<wxString> ScriptedDialogs::AskText(const wxString& message, const wxString& caption,
                                                 const wxString& value, wxWindow* parent)
{
    m_records.push_back({Kind::Text, caption, message, 0, parent, value, {}, {}});
    return NextAnswer(m_textAnswers, std::optional<wxString>{});
}

int ScriptedDialogs::AskChoice(const wxString& message, const wxString& caption,
                               const wxArrayString& choices, long style, wxWindow* parent)
{
    m_records.push_back({Kind::Choice, caption, message, style, parent, {}, choices, {}});
    return NextAnswer(m_choiceAnswers, -1);
}

std::optional<wxString> ScriptedDialogs::AskFilePath(const FileDialogRequest& request)
{
    m_records.push_back(
        {Kind::File, request.title, request.fileName, request.style, request.parent, {}, {}, request});
    return NextAnswer(m_fileAnswers, std::optional<wxString>{});
}

// Refers to its owner until the end, so it must be destroyed before the ScriptedDialogs that made
// it.
class ScriptedDialogs::Progress : public ProgressDisplay {
public:
    explicit Progress(ScriptedDialogs& owner) : m_owner(owner) { ++m_owner.m_openProgress; }
    ~Progress() override { --m_owner.m_openProgress; }

    bool Update(int value, const wxString& message) override
    {
        const ProgressStep step{value, message};
        m_owner.m_progressSteps.push_back(step);
        if (m_owner.m_progressObserver)
            m_owner.m_progressObserver(step);
        // The observer has run by now, so a cancel function it sets already counts for this step.
        // Once cancelled, the function is not asked again; the flag belongs to this dialog, so the
        // next one starts uncancelled.
        if (!m_cancelled && m_owner.m_cancelPress)
            m_cancelled = m_owner.m_cancelPress(step);
        return !m_cancelled;
    }

    bool Pulse(const wxString& message) override { return Update(kPulse, message); }

private:
    ScriptedDialogs& m_owner;
    bool m_cancelled = false;
};

std::unique_ptr<ProgressDisplay> ScriptedDialogs::ShowProgress(const wxString& title, const wxString& message,
                                                               int, wxWindow* parent, long style)
{
    m_records.push_back({Kind::Progress, title, message, style, parent, {}, {}, {}});
    return std::make_unique<Progress>(*this);
}

ScopedScriptedDialogs::ScopedScriptedDialogs()
{
    auto dialogs = std::make_unique<ScriptedDialogs>();
    // Ownership moves away in the next line, so the plain pointer for access is taken before it.
    m_dialogs = dialogs.get();
    m_previous = InstallDialogs(std::move(dialogs));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs()
{
    // The returned scripted dialogs are dropped and destroyed here, records included. Nested
    // scopes must therefore end in reverse order.
    InstallDialogs(std::move(m_previous));
}
