// The receiver's answers to the editor's commands, written and read as raw
// reports.
#include "sim_fixture.h"

namespace {

using SimCommands = SimTest;

TEST_F(SimCommands, PingIsAnsweredAliveWithTheFirmwareVersion) {
  gysim::ReceiverConfig c;
  c.path = "sim:1";
  c.firmwareMajor = 2;
  c.firmwareMinor = 7;
  ASSERT_TRUE(gysim::AddReceiver(c));
  hid_device* dev = Open("sim:1");
  ASSERT_EQ(Send(dev, {0x45}), 39);
  const Bytes alive = ReadOne(dev);
  ASSERT_EQ(alive.size(), 39u);
  EXPECT_EQ(alive[0], 0x32);
  // Bytes 5 and 6 are the major and minor firmware version set above, and byte 7 is the ring
  // state, still off here.
  EXPECT_EQ(Bytes(alive.begin() + 1, alive.begin() + 8), (Bytes{0x05, 0, 0, 0, 2, 7, 0}));

  // The version and the ring are changed behind the open handle, and the next ping on that same
  // handle must already show them.
  ASSERT_TRUE(gysim::SetFirmwareVersion("sim:1", 3, 0));
  ASSERT_TRUE(gysim::SetRingOn("sim:1", true));
  Send(dev, {0x45});
  const Bytes later = ReadOne(dev);
  EXPECT_EQ(later[5], 3);
  EXPECT_EQ(later[6], 0);
  EXPECT_EQ(later[7], 1) << "the last alive byte tells whether the ring is on";
}

TEST_F(SimCommands, FriendlyNameIsReadStoredAndRefusedWhileTheRingIsOn) {
  hid_device* dev = AddAndOpen("sim:1", "Stage Left");
  Send(dev, {0x47});
  Bytes answer = ReadOne(dev);
  EXPECT_EQ(answer[0], 0x47);
  EXPECT_EQ(TextAt(answer, 1), "Stage Left");

  SendBytes(dev, {0x46, 'S', 'p', 'a', 'r', 'e'});
  // ReadAll also makes sure that no answer is left over which the next ReadOne would mistake for
  // the name.
  EXPECT_TRUE(ReadAll(dev).empty()) << "a rename is taken silently";
  Send(dev, {0x47});
  EXPECT_EQ(TextAt(ReadOne(dev), 1), "Spare");

  // The command and 37 letters make 38 bytes, the most that fits behind the report id. The name is
  // therefore longer than the 32 bytes stored but still travels in one report, and it is cut
  // rather than refused.
  Bytes longName = {0x46};
  for (int i = 0; i < 37; ++i) longName.push_back(static_cast<std::uint8_t>('a' + i % 26));
  SendBytes(dev, longName);
  EXPECT_EQ(gysim::State("sim:1")->name.size(), 32u) << "a name holds at most 32 bytes";

  ASSERT_TRUE(gysim::SetRingOn("sim:1", true));
  SendBytes(dev, {0x46, 'N', 'e', 'w'});
  // With the ring on, the rename is answered with a 0x10 report instead of silence. Had it gone
  // through, the name would now be 3 bytes long and not 32.
  answer = ReadOne(dev);
  EXPECT_EQ(answer[0], 0x10);
  EXPECT_EQ(gysim::State("sim:1")->name.size(), 32u) << "the refused rename changed nothing";
}

// Builds the 0xC2 command that stores one module: kind 1 is a process module, kind 2 a midi
// module, and the index counts from 0 within its kind. The report id is not included.
Bytes ModuleReport(std::uint8_t kind, std::uint8_t index, const Bytes& form) {
  Bytes report = {0xC2, kind, index};
  report.insert(report.end(), form.begin(), form.end());
  return report;
}

// One module as it is stored and as it is read back. The two forms differ only where the receiver
// converts a value, namely the trigger speed and the pitch-bend numbers, or drops what it does not
// know.
struct ModuleCase {
  const char* what;
  std::uint8_t kind;
  std::uint8_t index;
  Bytes editorForm;   // as the editor sends it in 0xC2
  Bytes receiverForm; // as the receiver returns it in 0xC3
};

TEST_F(SimCommands, ModulesComeBackInTheReceiversOwnLayout) {
  // A trigger's speed comes back one higher, 4 as 5, but 255 stays 255 instead of wrapping to 0.
  // Pitch-bend numbers go out as 16 bits with the high byte first and return as 7-bit halves with
  // the low half first: 0x2000 is 8192, or 64 * 128 + 0, and returns as 00 40; 0x3F00 is 16128, or
  // 126 * 128 + 0, and returns as 00 7E. No two rows share a kind and index, so the state checks
  // after the loop still find every module.
  const ModuleCase cases[] = {
      {"process", 1, 5, {0x01, 0x02, 0x01, 0x40, 0x03, 0x04}, {0x01, 0x02, 0x01, 0x40, 0x03, 0x04}},
      {"process without input", 1, 0, {0x01, 0xFF, 0x00, 0x7F, 0x00, 0x00}, {0x01, 0xFF, 0x00, 0x7F, 0x00, 0x00}},
      {"continuous controller", 2, 0, {0x01, 0x00, 0x00, 0x01, 0x00, 0x07, 0x00, 0x7F},
       {0x01, 0x00, 0x00, 0x01, 0x00, 0x07, 0x00, 0x7F}},
      {"note trigger, speed plus one", 2, 3, {0x01, 0x02, 0x05, 0x00, 0x40, 0x00, 0x00, 0x03, 0x3C, 0x01, 0x64, 0x3C, 0x00, 0x64},
       {0x01, 0x02, 0x05, 0x00, 0x40, 0x01, 0x00, 0x03, 0x3C, 0x01, 0x64, 0x3C, 0x00, 0x64}},
      {"pitch-bend trigger in 7-bit halves", 2, 9, {0x01, 0x00, 0x00, 0x02, 0x40, 0x04, 0x01, 0x01, 0x20, 0x00, 0x3F, 0xFF},
       {0x01, 0x00, 0x00, 0x02, 0x40, 0x05, 0x01, 0x01, 0x00, 0x40, 0x7F, 0x7F}},
      {"pitch-bend continuous in 7-bit halves", 2, 1, {0x01, 0x01, 0x00, 0x01, 0x01, 0x00, 0x80, 0x3F, 0x00},
       {0x01, 0x01, 0x00, 0x01, 0x01, 0x00, 0x01, 0x00, 0x7E}},
      {"aftertouch continuous", 2, 2, {0x00, 0x04, 0x0F, 0x01, 0x02, 0x10, 0x70}, {0x00, 0x04, 0x0F, 0x01, 0x02, 0x10, 0x70}},
      {"controller trigger", 2, 5, {0x01, 0x00, 0x03, 0x00, 0x40, 0x02, 0x01, 0x00, 0x07, 0x7F, 0x07, 0x00},
       {0x01, 0x00, 0x03, 0x00, 0x40, 0x03, 0x01, 0x00, 0x07, 0x7F, 0x07, 0x00}},
      {"unknown module type keeps its head only", 2, 6, {0x01, 0x00, 0x00, 0x05, 0x40, 0x02}, {0x01, 0x00, 0x00, 0x05}},
      {"speed 255 stays 255", 2, 4, {0x01, 0x00, 0x00, 0x00, 0x40, 0xFF, 0x00, 0x02, 0x11, 0x22},
       {0x01, 0x00, 0x00, 0x00, 0x40, 0xFF, 0x00, 0x02, 0x11, 0x22}},
  };
  hid_device* dev = AddAndOpen("sim:1");
  for (const ModuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(SendBytes(dev, ModuleReport(c.kind, c.index, c.editorForm)), 39);
    // Storing a module is silent; a stray answer left here would be taken for the 0xC3 answer
    // below.
    EXPECT_TRUE(ReadAll(dev).empty());
    Send(dev, {0xC3, c.kind, c.index});
    const Bytes answer = ReadOne(dev);
    ASSERT_EQ(answer.size(), 39u);
    Bytes expected = {0xC3, c.kind, c.index};
    expected.insert(expected.end(), c.receiverForm.begin(), c.receiverForm.end());
    // Padding the expectation with zeros makes the comparison cover the rest of the report too,
    // for instance the speed and threshold bytes that the unknown module type must not return.
    expected.resize(39, 0);
    EXPECT_EQ(answer, expected);
  }
  const gysim::ReceiverState state = *gysim::State("sim:1");
  EXPECT_EQ(state.running.process[5].calibration, 0x40);
  // The input byte 0xFF is held as -1, meaning no input, and goes back out as 0xFF.
  EXPECT_EQ(state.running.process[0].input, -1);
  EXPECT_EQ(state.running.midi[9].aNumber, 8192);
  EXPECT_EQ(state.running.midi[9].bNumber, 16383);
  EXPECT_EQ(state.running.midi[1].min, 128);
  EXPECT_EQ(state.running.midi[1].max, 0x3F00);
  // The stored speed is the one the editor sent; one is added only when the answer is built.
  EXPECT_EQ(state.running.midi[3].speed, 0);
}

TEST_F(SimCommands, ModulesOutsideThePresetAreIgnored) {
  hid_device* dev = AddAndOpen("sim:1");
  // Each of these is just past the end: process modules run from 0 to 5, midi modules from 0 to 9,
  // and kinds are 1 and 2.
  SendBytes(dev, ModuleReport(1, 6, {0x00, 0x01, 0x01, 0x01, 0x01, 0x01}));
  SendBytes(dev, ModuleReport(2, 10, {0x00, 0x01}));
  SendBytes(dev, ModuleReport(3, 0, {0x00, 0x01}));
  Send(dev, {0xC3, 1, 6});
  Send(dev, {0xC3, 2, 10});
  Send(dev, {0xC3, 3, 0});
  EXPECT_TRUE(ReadAll(dev).empty());
  const gysim::ReceiverState state = *gysim::State("sim:1");
  // The refused reports all carry 0 as their enabled byte, so one that landed in a process module
  // would show here.
  for (const auto& m : state.running.process) EXPECT_EQ(m.enabled, 1);
}

TEST_F(SimCommands, BurnStoresTheRunningModulesUnderTheSlotAndNamesIt) {
  hid_device* dev = AddAndOpen("sim:1");
  SendBytes(dev, ModuleReport(1, 2, {0x01, 0x01, 0x00, 0x50, 0x02, 0x03}));
  SendBytes(dev, {0xAF, 5, 'S', 'l', 'o', 't', ' ', '5', ',', ' ', 'a', '.', 'g', 'y', 's'});
  EXPECT_EQ(ReadOne(dev)[0], 0x48);
  // Changes the same module after the burn. The slot must still hold 0x50, which shows that it has
  // its own copy of the modules.
  SendBytes(dev, ModuleReport(1, 2, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));

  const gysim::ReceiverState state = *gysim::State("sim:1");
  ASSERT_EQ(state.slots.count(5), 1u);
  EXPECT_EQ(state.slots.at(5).label, "Slot 5, a.gys");
  EXPECT_EQ(state.slots.at(5).process[2].calibration, 0x50) << "the slot keeps what ran when it was burnt";

  Send(dev, {0x4A, 5});
  Bytes answer = ReadOne(dev);
  EXPECT_EQ(answer[0], 0x4A);
  // The answer does not repeat the slot number: the label starts right after the command, so a
  // caller must remember which slot it asked for.
  EXPECT_EQ(TextAt(answer, 1), "Slot 5, a.gys");
  Send(dev, {0x4A, 6});
  answer = ReadOne(dev);
  EXPECT_EQ(answer[0], 0x4A);
  EXPECT_EQ(TextAt(answer, 1), "") << "an empty slot has an empty name";

  // Slots run from 0 to 127. Neither the burn nor the name request for 128 is answered, so a
  // caller that waits for a reply needs a limit.
  SendBytes(dev, {0xAF, 128, 'x'});
  Send(dev, {0x4A, 128});
  EXPECT_TRUE(ReadAll(dev).empty()) << "there is no slot 128";
}

TEST_F(SimCommands, EraseAllAnswersAfterItsDelayAndEmptiesTheSlots) {
  hid_device* dev = AddAndOpen("sim:1");
  SendBytes(dev, {0xAF, 0, 'x'});
  // Takes the burn's 0x48 answer away, so that the only report left to come is the one for the
  // erase.
  ReadAll(dev);
  Send(dev, {0x4C});
  gysim::AdvanceClock(gysim::kEraseAllDelayMs - 1);
  EXPECT_TRUE(ReadAll(dev).empty());
  // The slots are still there until the delay has passed; they are emptied when the answer comes,
  // not when the command is taken.
  EXPECT_EQ(gysim::State("sim:1")->slots.size(), 1u);
  gysim::AdvanceClock(1);
  EXPECT_EQ(ReadOne(dev)[0], 0x4C);
  EXPECT_TRUE(gysim::State("sim:1")->slots.empty());
}

TEST_F(SimCommands, LedsRadioResetAndA9AreTakenWithoutAnswer) {
  hid_device* dev = AddAndOpen("sim:1");
  Send(dev, {0xC0});
  Send(dev, {0xAB});
  Send(dev, {0xA9});
  Send(dev, {0xC0});
  EXPECT_TRUE(ReadAll(dev).empty());
  const gysim::ReceiverState state = *gysim::State("sim:1");
  EXPECT_EQ(state.ledTests, 2);
  EXPECT_EQ(state.radioResets, 1);
  EXPECT_EQ(state.commandA9s, 1);
  EXPECT_EQ(state.sentCount, 4u);
  // The radio reset does not take the receiver off the bus, unlike the commands 0xA5 and 0xA8.
  EXPECT_TRUE(state.present);
}

} // namespace
