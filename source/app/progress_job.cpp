#include "progress_job.h"

#include "preset_readback.h"
#include "usb_link.h"

void ConfirmationWait::Confirm()
{
    if (m_outcome == Outcome::Waiting)
        m_outcome = Outcome::Confirmed;
}

// An answer that came in with the link's last reports counts, though the
// link closed right after it.
void ConfirmationWait::Step(std::int64_t elapsedMs)
{
    if (m_outcome != Outcome::Waiting)
        return;
    if (!m_link.IsConnected())
        m_outcome = Outcome::Lost;
    else if (elapsedMs >= m_timeoutMs)
        m_outcome = Outcome::Unanswered;
}

void ConfirmationWait::Cancel()
{
    if (m_outcome == Outcome::Waiting)
        m_outcome = Outcome::Cancelled;
}

void ReadbackJob::Step(std::int64_t elapsedMs)
{
    m_readback->Step(elapsedMs);
}

bool ReadbackJob::IsRunning() const
{
    return m_readback->IsRunning();
}

int ReadbackJob::Progress() const
{
    return m_readback->AnswerCount();
}

void ReadbackJob::Cancel()
{
    m_readback->Cancel();
}
