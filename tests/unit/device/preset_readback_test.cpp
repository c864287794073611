// Reading back the receiver's modules through hidapi from the simulated
// receiver, whose answers come from its own encoder.
#include "new_preset.h"
#include "preset_compare.h"
#include "preset_readback.h"
#include "sim_receiver_fixture.h"
#include "varied_preset.h"

#include <gtest/gtest.h>

namespace {

// Adds the two halves of a read-back to the simulated receiver: sending a preset and driving a
// read on a fake clock. `now` is a member so that a second Run goes on from the time where the
// first one stopped.
class PresetReadbackTest : public SimReceiverTest {
protected:
    // The modules of `preset` as the editor sends them.
    void SendModules(const Preset& preset)
    {
        DataVector form;
        for (std::size_t k = 0; k < 6; ++k) {
            preset.GetProcess(k)->ToDataVector(form);
            ASSERT_TRUE(link.SendModule(kModuleProcess, static_cast<int>(k), form));
        }
        for (std::size_t k = 0; k < 10; ++k) {
            preset.GetMidi(k)->ToDataVector(form);
            ASSERT_TRUE(link.SendModule(kModuleMidi, static_cast<int>(k), form));
        }
        // The sends above only queue reports; this writes them, so the receiver holds the modules
        // before a read asks for them.
        link.Process();
    }

    // Drives a read on the fake clock `now`, delivering what the receiver said.
    void Run(PresetReadback& readback, std::int64_t until)
    {
        // Goes in steps of 10 ms up to and including `until`. A read still running then leaves
        // `now` one step further: Run(readback, 500) from 0 ends at 510.
        ReportBytes report;
        for (; now <= until && readback.IsRunning(); now += 10) {
            link.Process();
            while (readback.IsRunning() && link.PopMessage(TopMessage::Command, report))
                readback.Take(report);
            // Step comes after the answers of the same instant, so that one arriving just in time
            // counts before the wait is judged.
            readback.Step(now);
        }
    }

    // How many module requests the receiver got.
    int ModuleRequestsReceived() const
    {
        // Byte 0 is the command code, since ReceivedByReceiver has taken off the report id.
        int requests = 0;
        for (const gysim::Report& report : ReceivedByReceiver())
            requests += report.at(0) == 0xC3 ? 1 : 0;
        return requests;
    }

    std::int64_t now = 0;
};

TEST_F(PresetReadbackTest, ReadsBackWhatWasSentAndKeepsTheComputersFields)
{
    const Preset sent = VariedPreset();
    SendModules(sent);
    // The two values set here must come out of ReceiverPreset as base has them, while the
    // receiver's own fields come from the answers.
    Preset base = MakeNewPreset();
    base.GetMidi(2)->SetLink(0);
    base.GetProcess(4)->SetName("Wrist");

    PresetReadback readback(link);
    readback.Start(now);
    Run(readback, 500);
    ASSERT_EQ(readback.GetState(), PresetReadback::State::Complete) << readback.ProblemText();
    EXPECT_EQ(readback.ProblemText(), "");
    const Preset received = readback.ReceiverPreset(base);
    EXPECT_TRUE(ComparePresets(received, sent, CompareScope::Receiver).empty());
    EXPECT_EQ(received.GetMidi(2)->GetLink(), 0);
    EXPECT_EQ(received.GetProcess(4)->GetName(), "Wrist");
    // 16383 is 127 * 128 + 127, both 7-bit halves full, so a lost half would show.
    EXPECT_EQ(received.GetMidi(1)->GetBNumber(), 16383);
    EXPECT_EQ(received.GetMidi(1)->GetSpeed(), 7);

    EXPECT_EQ(ModuleRequestsReceived(), 16);
}

TEST_F(PresetReadbackTest, AsksOnceMoreForModulesThatWentUnanswered)
{
    ASSERT_TRUE(gysim::SetFaults(kPath, gysim::kLoseModuleAnswers));
    PresetReadback readback(link);
    readback.Start(now);
    // Ends two steps before the first wait is over, with no answer yet. The next Run goes on from
    // there through the second request.
    Run(readback, PresetReadback::kAnswerWaitMs - 20);
    EXPECT_TRUE(readback.IsRunning());
    EXPECT_EQ(readback.AnswerCount(), 0);
    Run(readback, 2 * PresetReadback::kAnswerWaitMs);
    EXPECT_EQ(readback.GetState(), PresetReadback::State::Complete) << readback.ProblemText();
}

TEST_F(PresetReadbackTest, ASilentReceiverIsReportedAfterTheSecondWait)
{
    ASSERT_TRUE(gysim::SetFaults(kPath, gysim::kSilent));
    PresetReadback readback(link);
    readback.Start(now);
    Run(readback, 2 * PresetReadback::kAnswerWaitMs - 20);
    EXPECT_TRUE(readback.IsRunning());
    Run(readback, 2 * PresetReadback::kAnswerWaitMs + 20);
    EXPECT_EQ(readback.GetState(), PresetReadback::State::NoAnswer);
    EXPECT_EQ(readback.ProblemText(), "the receiver did not answer the module requests");
    EXPECT_EQ(readback.MissingModules().size(), 16u);
    // 16 requests at the start and the same 16 once more after the first wait.
    EXPECT_EQ(ModuleRequestsReceived(), 32);
}

TEST_F(PresetReadbackTest, ADamagedAnswerEndsTheRead)
{
    ASSERT_TRUE(gysim::SetFaults(kPath, gysim::kDamagedModules));
    PresetReadback readback(link);
    readback.Start(now);
    Run(readback, 500);
    EXPECT_EQ(readback.GetState(), PresetReadback::State::Damaged);
    // The text counts modules from one, so Process 1 is index 0.
    EXPECT_EQ(readback.ProblemText(), "the receiver answered with a damaged module (Process 1)");
}

TEST_F(PresetReadbackTest, AnUnpluggedReceiverEndsTheReadAsLost)
{
    PresetReadback readback(link);
    readback.Start(now);
    ASSERT_TRUE(gysim::Unplug(kPath));
    link.Process();
    link.Disconnect();
    Run(readback, 100);
    EXPECT_EQ(readback.GetState(), PresetReadback::State::Lost);
}

TEST_F(PresetReadbackTest, RequestsRefusedByAFullOutQueueGoOutLater)
{
    // No Process call empties the queue before Start, so 95 commands are still waiting when the
    // read adds its 16 requests. Those that find no room must go out on later steps for the read
    // to complete.
    for (int k = 0; k < 95; ++k)
        ASSERT_TRUE(link.SendCommand(UsbCommand::CommandA9));
    PresetReadback readback(link);
    readback.Start(now);
    Run(readback, 500);
    EXPECT_EQ(readback.GetState(), PresetReadback::State::Complete) << readback.ProblemText();
}

TEST_F(PresetReadbackTest, OnlyModuleAnswersOfThisReadAreTaken)
{
    PresetReadback readback(link);
    // A hand-made answer: code, kind, and index 0 from the zero fill, so it counts as the first
    // Process module.
    ReportBytes answer(kReportLength, 0);
    answer[0] = 0xC3;
    answer[1] = kModuleProcess;
    EXPECT_FALSE(readback.Take(answer)) << "not started";
    readback.Start(now);
    ReportBytes status(kReportLength, 0);
    status[0] = 0x32;
    EXPECT_FALSE(readback.Take(status));
    EXPECT_TRUE(readback.Take(answer));
    EXPECT_EQ(readback.AnswerCount(), 1);
    readback.Cancel();
    EXPECT_EQ(readback.GetState(), PresetReadback::State::Cancelled);
    // Refused because this module has already answered, not because the read was cancelled: the
    // next test has a cancelled read take its outstanding answers.
    EXPECT_FALSE(readback.Take(answer));
}

TEST_F(PresetReadbackTest, AnswersArrivingAfterTheReadEndedAreStillItsOwn)
{
    PresetReadback readback(link);
    readback.Start(now);
    // Cancelled before the link has written anything, so all 16 answers arrive after the read has
    // ended.
    readback.Cancel();
    link.Process();
    ReportBytes report;
    int taken = 0, left = 0;
    while (link.PopMessage(TopMessage::Command, report))
        (readback.Take(report) ? taken : left)++;
    EXPECT_EQ(taken, 16);
    EXPECT_EQ(left, 0);
    // MIDI index 4 has been answered for this read, so this answer belongs to whoever asks now and
    // must be left alone.
    ASSERT_TRUE(link.RequestModule(kModuleMidi, 4));
    link.Process();
    ASSERT_TRUE(link.PopMessage(TopMessage::Command, report));
    EXPECT_FALSE(readback.Take(report)) << "a second answer to the same module is news";
}

struct AnswerCase {
    const char* bytes; // offsets 0 to 10 of the answer, hex
    bool plausible;
};

class ModuleAnswerTable : public testing::TestWithParam<AnswerCase> {};

TEST_P(ModuleAnswerTable, TellsModulesFromDamage)
{
    ReportBytes report(kReportLength, 0);
    // The loop moves 3 characters while a blank follows the pair and 2 after the last pair, which
    // lands it on the terminating zero. Offsets past the listed bytes stay zero.
    std::size_t k = 0;
    // Pairs of hex digits with one blank between them and none after the last.
    for (const char* p = GetParam().bytes; p[0] && p[1]; p += p[2] ? 3 : 2)
        report[k++] = static_cast<unsigned char>(std::stoi(std::string(p, 2), nullptr, 16));
    EXPECT_EQ(IsPlausibleModuleAnswer(report), GetParam().plausible) << GetParam().bytes;
}

// Several rows sit on either side of a limit: Process index 05 passes and 06 does not, MIDI index
// 09 passes and 0A does not. Offset 1 is the kind, offset 2 the index; for MIDI modules offset 6
// is the mode, which decides how the bytes after it are read.
INSTANTIATE_TEST_SUITE_P(
    Answers, ModuleAnswerTable,
    testing::Values(AnswerCase{"C3 01 00 01 FF 00 7F 00 00 00 00", true},
                    AnswerCase{"C3 01 05 01 02 01 7F 00 00 00 00", true},
                    AnswerCase{"C3 01 06 01 02 01 7F 00 00 00 00", false}, // no Process 7
                    AnswerCase{"C3 01 00 01 03 00 7F 00 00 00 00", false}, // no fourth axis
                    AnswerCase{"C3 02 09 01 05 0F 01 00 07 00 7F", true},
                    AnswerCase{"C3 02 0A 01 05 0F 01 00 07 00 7F", false}, // no MIDI 11
                    AnswerCase{"C3 02 00 01 06 00 01 00 07 00 7F", false}, // no Process 7 as input
                    AnswerCase{"C3 02 00 01 00 10 01 00 07 00 7F", false}, // channel 17
                    AnswerCase{"C3 02 00 01 00 00 03 00 07 00 7F", false}, // mode 3
                    AnswerCase{"C3 02 00 01 00 00 01 03 07 00 7F", false}, // continuous type 3
                    AnswerCase{"C3 02 00 01 00 00 02 40 01 00 03", true},  // note trigger
                    AnswerCase{"C3 02 00 01 00 00 00 40 01 00 04", false}, // trigger type 4
                    AnswerCase{"C3 03 00 01 00 00 00 40 01 00 00", false}, // kind 3
                    AnswerCase{"C2 01 00 01 FF 00 7F 00 00 00 00", false}));

} // namespace
