/*
 * Holds fixed-length reports in one flat byte array, written and read in arrival order through two
 * wrapping indexes. The indexes are equal both when the ring is empty and when it is full, so
 * m_count alone tells the two apart. The class takes no lock, so callers on several threads must
 * serialise their calls.
 */
#include "report_queue.h"

#include <algorithm>
#include <cstring>

void ReportQueue::Resize(int slotLength, int slotCount)
{
    const bool usable = slotLength > 0 && slotCount > 0;
    m_slotLength = usable ? slotLength : 0;
    m_slotCount = usable ? slotCount : 0;
    m_slots.assign(static_cast<std::size_t>(m_slotLength) * m_slotCount, 0);
    m_overflowCount = 0;
    Clear();
}

void ReportQueue::Clear()
{
    m_writeIndex = 0;
    m_readIndex = 0;
    m_count = 0;
    std::fill(m_slots.begin(), m_slots.end(), 0);
}

int ReportQueue::Push(const unsigned char* bytes, int n)
{
    // With zero slots this holds too (0 >= 0), which keeps the modulo below from dividing by zero.
    if (IsFull()) {
        ++m_overflowCount;
        return 0;
    }
    const int copied = std::clamp(n, 0, m_slotLength);
    unsigned char* slot = Slot(m_writeIndex);
    if (copied > 0)
        std::memcpy(slot, bytes, static_cast<std::size_t>(copied));
    std::memset(slot + copied, 0, static_cast<std::size_t>(m_slotLength - copied));
    // With 3 slots, index 2 wraps to 0.
    m_writeIndex = (m_writeIndex + 1) % m_slotCount;
    ++m_count;
    return copied;
}

int ReportQueue::Pop(unsigned char* destination, int n)
{
    if (IsEmpty())
        return 0;
    const int wanted = std::max(n, 0);
    const int copied = std::min(wanted, m_slotLength);
    if (copied > 0)
        std::memcpy(destination, Slot(m_readIndex), static_cast<std::size_t>(copied));
    if (wanted > copied)
        std::memset(destination + copied, 0, static_cast<std::size_t>(wanted - copied));
    m_readIndex = (m_readIndex + 1) % m_slotCount;
    --m_count;
    return copied;
}
