/*
 * Keeps each raised kind in a set until Shown erases it, so a repeat during its open box returns
 * false.
 */
#include "receiver_notices.h"

bool ReceiverNotices::Raise(int kind)
{
    return m_waiting.insert(kind).second;
}

bool ReceiverNotices::BeginShow(int kind)
{
    if (IsShowing() || m_waiting.count(kind) == 0)
        return false;
    m_showing = kind;
    return true;
}

std::vector<int> ReceiverNotices::Shown()
{
    m_waiting.erase(m_showing);
    m_showing = kNone;
    return std::vector<int>(m_waiting.begin(), m_waiting.end());
}
