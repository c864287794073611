#include "progress_job_runner.h"

#include <wx/window.h>

#include <utility>

// Counts a call into the dialog for as long as it is on the stack.
class ProgressJobRunner::DialogCall {
public:
    explicit DialogCall(int& calls) : m_calls(calls) { ++m_calls; }
    ~DialogCall() { --m_calls; }
    DialogCall(const DialogCall&) = delete;
    DialogCall& operator=(const DialogCall&) = delete;

private:
    int& m_calls;
};

ProgressJobRunner::~ProgressJobRunner()
{
    if (m_job)
        m_job->Cancel();
}

bool ProgressJobRunner::Start(std::shared_ptr<ProgressJob> job, const ProgressDialogText& text, wxWindow* parent,
                              EndHandler onEnd)
{
    if (m_job || !job)
        return false;
    m_job = std::move(job);
    m_parent = parent;
    m_onEnd = std::move(onEnd);
    m_elapsedMs = 0;
    {
        const DialogCall call(m_callsIntoDialog);
        std::unique_ptr<ProgressDisplay> dialog =
            Dialogs().ShowProgress(text.title, text.message, text.maximum, parent, text.style);
        m_dialog = std::move(dialog);
    }
    UpdateDialog();
    EndIfDone();
    return true;
}

// A tick that runs inside the dialog's own event loop changes nothing: the
// tick that called into the dialog, or Start, takes over when the call returns.
void ProgressJobRunner::Tick()
{
    if (!m_job || m_callsIntoDialog > 0)
        return;
    m_elapsedMs += m_tickMs;
    m_job->Step(m_elapsedMs);
    UpdateDialog();
    EndIfDone();
}

void ProgressJobRunner::UpdateDialog()
{
    if (!m_job->IsRunning() || !m_dialog)
        return;
    bool goOn = true;
    {
        const DialogCall call(m_callsIntoDialog);
        goOn = m_dialog->Update(m_job->Progress(), wxEmptyString);
    }
    if (!goOn)
        m_job->Cancel();
}

// Never reached from inside a call into the dialog: the dialog may be closed.
void ProgressJobRunner::EndIfDone()
{
    if (!m_job || m_job->IsRunning() || m_callsIntoDialog > 0)
        return;
    m_dialog.reset();
    m_job.reset();
    EndHandler onEnd = std::move(m_onEnd);
    m_onEnd = nullptr;
    if (onEnd && m_parent)
        m_parent->CallAfter(std::move(onEnd));
}
