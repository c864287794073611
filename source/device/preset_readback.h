// Reading back the preset a receiver runs: its 6 Process and 10 MIDI modules,
// asked for with module requests and collected from the receiver's answers.
// The editor drives it from its tick and hands it the module answers its link
// delivers; gyusb-tool runs it to the end with ReadReceiverPreset.
//
// Error contract: nothing throws. A receiver that does not answer every module
// within the wait, even after one more request for the missing ones, ends as
// NoAnswer; one whose answer cannot be a module ends as Damaged; a link that
// closes ends as Lost. The caller reports the state; nothing is changed by a
// read that did not end as Complete.
#pragma once

#include "preset.h"
#include "usb_link.h"

#include <cstdint>
#include <string>
#include <vector>

class PresetReadback {
public:
    enum class State { Idle, Waiting, Complete, NoAnswer, Damaged, Lost, Cancelled };

    static constexpr int kModuleCount = 16;
    // How long the receiver gets to answer every module asked for, once for the
    // first requests and once more for those asked again.
    static constexpr std::int64_t kAnswerWaitMs = 1500;

    explicit PresetReadback(UsbLink& link) : m_link(link) {}

    // Asks for every module; `nowMs` is any steady clock in milliseconds.
    void Start(std::int64_t nowMs);
    // Offers a report of the command class; true when it answered a module this
    // read asked for (it is then taken, and not for anyone else). After the
    // read ended, the first late answer to each of its requests is still taken.
    bool Take(const ReportBytes& report);
    // Sends requests the link's full out-queue refused, and after the wait asks
    // once more for the missing modules, then gives up.
    void Step(std::int64_t nowMs);
    void Cancel();

    State GetState() const { return m_state; }
    bool IsRunning() const { return m_state == State::Waiting; }
    int AnswerCount() const;
    // Modules not answered, or answered with bytes that cannot be a module:
    // "Process 1" to "Process 6", "MIDI 1" to "MIDI 10".
    std::vector<std::string> MissingModules() const;
    std::vector<std::string> DamagedModules() const { return m_damaged; }
    // One line for a read that did not complete; empty when it did.
    std::string ProblemText() const;

    // `base` with the receiver's modules: the names, the trigger links and the
    // axis inputs stay those of `base`, which the receiver does not keep. Only
    // meaningful once Complete.
    Preset ReceiverPreset(const Preset& base) const;

private:
    struct Slot {
        int kind;
        int index;
        bool requested = false;
        bool answered = false;
        bool lateAnswerTaken = false;
        ReportBytes answer;
    };

    void RequestUnanswered();
    bool TakeLateAnswer(Slot* slot);
    void Finish(State state);
    Slot* FindSlot(int kind, int index);

    UsbLink& m_link;
    State m_state = State::Idle;
    std::vector<Slot> m_slots;
    std::vector<std::string> m_damaged;
    std::int64_t m_deadlineMs = 0;
    bool m_askedAgain = false;
};

// True when a 0xC3 answer holds a module the receiver can run: a known kind
// and index, on/off flags of 0 or 1, inputs in range or none, a channel below
// 16 and known mode and message types.
bool IsPlausibleModuleAnswer(const ReportBytes& report);

// Reads the receiver on `link` (connected) to the end, polling it every 10 ms.
// On Complete `preset` becomes ReceiverPreset of what it held.
PresetReadback::State ReadReceiverPreset(UsbLink& link, Preset& preset, std::string& problem);
