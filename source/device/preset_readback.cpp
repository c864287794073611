/*
 * Collects the modules of a receiver's preset, one slot per module, as a small state machine.
 * Start requests them all, Take files each answer in its slot, and Step resends refused requests
 * and watches the link and the deadline. The caller has to keep calling Take and Step while the
 * state is Waiting; ReadReceiverPreset is such a loop. Once Complete, ReceiverPreset lays the
 * stored answers over a copy of a base preset.
 */
#include "preset_readback.h"

#include "preset_compare.h"

#include <chrono>
#include <thread>

namespace {

constexpr unsigned char kModuleAnswerCode = 0xC3;
constexpr int kProcessModules = 6;
constexpr int kMidiModules = 10;
constexpr int kAxes = 3;
constexpr int kChannels = 16;
constexpr int kNoIndex = 0xFF;
constexpr std::size_t kFormOffset = 3;
constexpr int kPollMs = 10;

// Offsets of a module answer: code, kind, index, then the module's byte form.
constexpr std::size_t kKindOffset = 1;
constexpr std::size_t kIndexOffset = 2;

// Past the end the result is -1, which equals no byte. It does pass a check for an upper limit
// alone, so callers making one need the length checked first.
int At(const ReportBytes& report, std::size_t offset)
{
    return offset < report.size() ? report[offset] : -1;
}

bool IsIndexOrNone(int byte, int count)
{
    return byte == kNoIndex || (byte >= 0 && byte < count);
}

bool IsPlausibleProcess(const ReportBytes& report)
{
    return IsIndexOrNone(At(report, kFormOffset + 1), kAxes);
}

// The byte that holds the message type depends on the module type: form byte 7 for the triggers, 4
// for a continuous module. Any other module type is refused.
bool IsPlausibleMidi(const ReportBytes& report)
{
    const int type = At(report, kFormOffset + 3);
    if (!IsIndexOrNone(At(report, kFormOffset + 1), kProcessModules) || At(report, kFormOffset + 2) >= kChannels)
        return false;
    if (type == MidiModuleType::TRIGGER_SINGLE || type == MidiModuleType::TRIGGER_DOUBLE)
        return At(report, kFormOffset + 7) <= MidiTriggerType::NOTE;
    if (type == MidiModuleType::CONTINUOUS)
        return At(report, kFormOffset + 4) <= MidiContinuousType::AFTERTOUCH;
    return false;
}

int ModuleCount(int kind)
{
    return kind == kModuleProcess ? kProcessModules : kind == kModuleMidi ? kMidiModules : 0;
}

std::string ModuleLabel(int kind, int index)
{
    const auto position = static_cast<std::size_t>(index);
    return kind == kModuleProcess ? ProcessModuleLabel(position) : MidiModuleLabel(position);
}

std::string JoinLabels(const std::vector<std::string>& labels)
{
    std::string joined;
    for (const std::string& label : labels)
        joined += (joined.empty() ? "" : ", ") + label;
    return joined;
}

// The answer must hold at least the three header bytes; Take stores only answers that passed the
// length check.
DataVector FormOf(const ReportBytes& answer)
{
    return DataVector(answer.begin() + kFormOffset, answer.end());
}

// A steady clock, so that setting the system time neither shortens nor prolongs the wait.
std::int64_t SteadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

bool IsPlausibleModuleAnswer(const ReportBytes& report)
{
    // At least 3 + 8 = 11 bytes: the last one checked is form byte 7, at offset 10, so At cannot
    // return -1 in the checks that follow.
    if (At(report, 0) != kModuleAnswerCode || report.size() < kFormOffset + 8)
        return false;
    const int kind = At(report, kKindOffset);
    // An unknown kind has a count of 0, so every index is refused and only the two known kinds get
    // past this line.
    if (At(report, kIndexOffset) >= ModuleCount(kind))
        return false;
    return kind == kModuleProcess ? IsPlausibleProcess(report) : IsPlausibleMidi(report);
}

void PresetReadback::Start(std::int64_t nowMs)
{
    m_slots.clear();
    m_damaged.clear();
    // 6 Process and 10 MIDI slots make the 16 of kModuleCount, the number Take compares with to
    // end as Complete.
    for (int index = 0; index < kProcessModules; ++index)
        m_slots.push_back(Slot{kModuleProcess, index, false, false, false, {}});
    for (int index = 0; index < kMidiModules; ++index)
        m_slots.push_back(Slot{kModuleMidi, index, false, false, false, {}});
    m_askedAgain = false;
    m_deadlineMs = nowMs + kAnswerWaitMs;
    m_state = State::Waiting;
    RequestUnanswered();
}

// Null for an unknown kind or index, also when the report is too short to hold them. The pointer
// is good until Start rebuilds the slots.
PresetReadback::Slot* PresetReadback::FindSlot(int kind, int index)
{
    for (Slot& slot : m_slots) {
        if (slot.kind == kind && slot.index == index)
            return &slot;
    }
    return nullptr;
}

bool PresetReadback::Take(const ReportBytes& report)
{
    if (m_state == State::Idle || At(report, 0) != kModuleAnswerCode)
        return false;
    Slot* slot = FindSlot(At(report, kKindOffset), At(report, kIndexOffset));
    if (m_state != State::Waiting)
        return TakeLateAnswer(slot);
    // One bad answer ends the whole read, even if the other modules are still to come.
    if (!IsPlausibleModuleAnswer(report) || !slot) {
        m_damaged.push_back(slot ? ModuleLabel(slot->kind, slot->index) : "an unknown module");
        Finish(State::Damaged);
        return true;
    }
    // A repeated answer replaces the earlier one and is not counted twice.
    slot->answered = true;
    slot->answer = report;
    if (AnswerCount() == kModuleCount)
        Finish(State::Complete);
    return true;
}

// An answer to a request of a read that ended (damaged, cancelled, given up)
// is still this read's, and must not pass for news from the receiver.
bool PresetReadback::TakeLateAnswer(Slot* slot)
{
    // After a Complete read every slot is answered, so nothing is taken here and later module
    // answers are left to the caller.
    if (!slot || !slot->requested || slot->answered || slot->lateAnswerTaken)
        return false;
    slot->lateAnswerTaken = true;
    return true;
}

// Requests refused by a full out-queue stay unsent and go out at the next step,
// so a long read never floods the receiver.
void PresetReadback::RequestUnanswered()
{
    for (Slot& slot : m_slots) {
        if (!slot.answered && !slot.requested)
            slot.requested = m_link.RequestModule(slot.kind, slot.index);
    }
}

void PresetReadback::Step(std::int64_t nowMs)
{
    if (m_state != State::Waiting)
        return;
    // Checked before the deadline, so a closed link ends as Lost and not as NoAnswer.
    if (!m_link.IsConnected()) {
        Finish(State::Lost);
        return;
    }
    RequestUnanswered();
    if (nowMs < m_deadlineMs)
        return;
    if (m_askedAgain) {
        Finish(State::NoAnswer);
        return;
    }
    // Started at 1000 ms, the first deadline is 2500. A step at 2510 asks again and moves it to
    // 4010; the first step from then on gives up.
    m_askedAgain = true;
    m_deadlineMs = nowMs + kAnswerWaitMs;
    // Unanswered slots become unsent again, which makes the call below repeat just their requests.
    for (Slot& slot : m_slots)
        slot.requested = slot.answered;
    RequestUnanswered();
}

void PresetReadback::Cancel()
{
    // A read that has already ended keeps its result.
    if (m_state == State::Waiting)
        Finish(State::Cancelled);
}

void PresetReadback::Finish(State state)
{
    m_state = state;
}

int PresetReadback::AnswerCount() const
{
    int count = 0;
    for (const Slot& slot : m_slots)
        count += slot.answered ? 1 : 0;
    return count;
}

std::vector<std::string> PresetReadback::MissingModules() const
{
    std::vector<std::string> missing;
    for (const Slot& slot : m_slots) {
        if (!slot.answered)
            missing.push_back(ModuleLabel(slot.kind, slot.index));
    }
    return missing;
}

std::string PresetReadback::ProblemText() const
{
    switch (m_state) {
    case State::NoAnswer:
        return AnswerCount() == 0 ? "the receiver did not answer the module requests"
                                  : "the receiver did not send " + JoinLabels(MissingModules());
    case State::Damaged:
        return "the receiver answered with a damaged module (" + JoinLabels(m_damaged) + ")";
    case State::Lost:
        return "the receiver was disconnected while it was read";
    case State::Cancelled:
        return "the read was cancelled";
    default:
        return "";
    }
}

Preset PresetReadback::ReceiverPreset(const Preset& base) const
{
    Preset preset = base;
    // Counts are only raised, so modules of the base beyond the receiver's 6 and 10 stay as they
    // are.
    if (preset.GetProcessCount() < kProcessModules)
        preset.SetProcessCount(kProcessModules);
    if (preset.GetMidiCount() < kMidiModules)
        preset.SetMidiCount(kMidiModules);
    for (const Slot& slot : m_slots) {
        if (!slot.answered)
            continue;
        const auto index = static_cast<std::size_t>(slot.index);
        if (slot.kind == kModuleProcess) {
            ModuleProcess* module = preset.GetProcess(index);
            const std::string name = module->GetName();
            module->FromDataVector(FormOf(slot.answer));
            module->SetName(name);
        } else {
            ModuleMidi* module = preset.GetMidi(index);
            // Name and link are saved and put back, so the base's values stand whatever
            // FromDataVector does to them.
            const std::string name = module->GetName();
            const int link = module->GetLink();
            module->FromDataVector(FormOf(slot.answer));
            module->SetName(name);
            module->SetLink(link);
        }
    }
    return preset;
}

PresetReadback::State ReadReceiverPreset(UsbLink& link, Preset& preset, std::string& problem)
{
    PresetReadback readback(link);
    readback.Start(SteadyMilliseconds());
    ReportBytes report;
    while (readback.IsRunning()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        link.Process();
        // Stops popping as soon as the read ends, which leaves further command messages in the
        // link for others.
        while (readback.IsRunning() && link.PopMessage(TopMessage::Command, report))
            readback.Take(report);
        // Runs after the messages are taken, so an answer that came in this round counts before
        // the deadline is checked.
        readback.Step(SteadyMilliseconds());
    }
    problem = readback.ProblemText();
    if (readback.GetState() == PresetReadback::State::Complete)
        preset = readback.ReceiverPreset(preset);
    return readback.GetState();
}
