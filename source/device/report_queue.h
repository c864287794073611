// A fixed ring of equal-length report slots, allocated once by Resize.
// Pushing and popping never allocate, so a queue can sit on the 10 ms link
// tick without touching the heap.
#pragma once

#include <vector>

class ReportQueue
{
public:
    // Makes `slotCount` slots of `slotLength` zero bytes, resets the overflow
    // count and empties the queue. A length or count of 0 or less gives a queue
    // that refuses every report.
    void Resize(int slotLength, int slotCount);

    // Empties the queue and zero-fills every slot; the overflow count stays.
    void Clear();

    // Copies min(n, slot length) bytes into the next slot and zero-fills the rest
    // of it. Returns the number of bytes copied, or 0 when the queue is full: the
    // new report is refused and counted, nothing already queued is dropped.
    int Push(const unsigned char* bytes, int n);

    // Takes the oldest report: copies min(n, slot length) bytes to `destination`
    // and zero-fills the rest of its first n bytes. Returns the number of bytes
    // copied, or 0 when the queue is empty (the destination is then untouched).
    int Pop(unsigned char* destination, int n);

    int Count() const { return m_count; }
    int OverflowCount() const { return m_overflowCount; }
    int SlotLength() const { return m_slotLength; }
    bool IsEmpty() const { return m_count == 0; }
    bool IsFull() const { return m_count >= m_slotCount; }

private:
    unsigned char* Slot(int index) { return m_slots.data() + static_cast<std::size_t>(index) * m_slotLength; }

    std::vector<unsigned char> m_slots;
    int m_slotCount = 0;
    int m_slotLength = 0;
    int m_writeIndex = 0;
    int m_readIndex = 0;
    int m_count = 0;
    int m_overflowCount = 0;
};
