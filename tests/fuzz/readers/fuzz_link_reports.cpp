// Any sequence of reports from a simulated receiver, read by the link through
// hidapi while the caller polls and takes reports in any order. Each report
// taken is one the receiver sent, in its class's queue as its first byte
// says, in the order sent; and every report sent is either taken or counted
// as lost, by the receiver's full buffer or by a full class queue.
//
// The input is a list of steps: a byte whose low two bits choose the step,
// then for "send" a length byte and that many report bytes.
#include "gysim.h"
#include "usb_link.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>

namespace {

constexpr const char* kPath = "fuzz-receiver";

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The class of a report by its first byte, as the protocol's tables give it.
int ClassOf(uint8_t code)
{
    if (code >= 0xB0 && code <= 0xBF)
        return static_cast<int>(TopMessage::Monitor);
    return code < 0x50 ? static_cast<int>(TopMessage::Status) : static_cast<int>(TopMessage::Command);
}

class ReportSequence {
public:
    ReportSequence(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    void Run()
    {
        while (m_at < m_size) {
            const uint8_t step = m_data[m_at++];
            switch (step & 3) {
            case 0: Send(); break;
            case 1: m_link.Process(); break;
            default: Take(static_cast<TopMessage>((step >> 2) % 3)); break;
            }
        }
        for (int poll = 0; poll < 8; ++poll) {
            m_link.Process();
            for (int kind = 0; kind < 3; ++kind)
                while (Take(static_cast<TopMessage>(kind))) {
                }
        }
        const auto state = gysim::State(kPath);
        Check(state.has_value());
        Check(m_taken + static_cast<std::size_t>(m_link.DroppedReports()) + state->droppedInputReports == m_sent);
    }

    bool Connect() { return m_link.Connect(kPath); }

private:
    void Send()
    {
        if (m_at >= m_size)
            return;
        const std::size_t wanted = m_data[m_at++] % (kReportLength + 1);
        const std::size_t length = std::min(wanted, m_size - m_at);
        if (length == 0)
            return;
        gysim::Report report(m_data + m_at, m_data + m_at + length);
        m_at += length;
        Check(gysim::SendUnprompted(kPath, report));
        report.resize(kReportLength, 0);
        m_waiting[ClassOf(report[0])].push_back(report);
        ++m_sent;
    }

    // The report taken must be the next one of its class still waiting; the
    // ones before it were lost on the way.
    bool Take(TopMessage kind)
    {
        ReportBytes report;
        if (!m_link.PopMessage(kind, report))
            return false;
        Check(report.size() == static_cast<std::size_t>(kReportLength));
        Check(ClassOf(report[0]) == static_cast<int>(kind));
        auto& waiting = m_waiting[static_cast<int>(kind)];
        while (!waiting.empty() && !std::equal(report.begin(), report.end(), waiting.front().begin()))
            waiting.pop_front();
        Check(!waiting.empty());
        waiting.pop_front();
        ++m_taken;
        return true;
    }

    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
    UsbLink m_link;
    std::array<std::deque<gysim::Report>, 3> m_waiting;
    std::size_t m_sent = 0;
    std::size_t m_taken = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    gysim::Reset();
    gysim::UseManualClock();
    gysim::ReceiverConfig config;
    config.path = kPath;
    Check(gysim::AddReceiver(config));
    ReportSequence sequence(data, size);
    Check(sequence.Connect());
    sequence.Run();
    gysim::Reset();
    return 0;
}
