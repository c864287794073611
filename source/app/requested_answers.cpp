/*
 * Pairs requests with answers by keeping a count per answer code.
 */
#include "requested_answers.h"

void RequestedAnswers::Asked(int answerCode)
{
    ++m_awaited[answerCode];
}

bool RequestedAnswers::Take(int answerCode)
{
    const auto awaited = m_awaited.find(answerCode);
    if (awaited == m_awaited.end())
        return false;
    // Erasing at zero keeps stored counts positive, so finding an entry is enough.
    if (--awaited->second == 0)
        m_awaited.erase(awaited);
    return true;
}
