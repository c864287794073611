// The answers the main window has asked its receiver for. A receiver report
// that answers nothing asked (a stray name, a module, a refusal) is not taken
// for news: it only goes to the log.
#pragma once

#include <map>

// The first bytes of the answers the window asks for by name.
constexpr int kRenameRefusedAnswer = 0x10;
constexpr int kReceiverNameAnswer = 0x47;
constexpr int kPresetNameAnswer = 0x4A;

class RequestedAnswers {
public:
    // One more answer with this first byte is awaited.
    void Asked(int answerCode);
    // True, and one fewer awaited, when an answer with this first byte was.
    bool Take(int answerCode);
    // A new or ended connection: nothing is awaited any more.
    void Forget() { m_awaited.clear(); }

private:
    std::map<int, int> m_awaited;
};
