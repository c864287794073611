// The receivers as the bus shows them: enumeration, opening, strings, the
// report framing, resets and unplugging.
#include "sim_fixture.h"

#include <cwchar>

namespace {

// Copies each path into a std::string before the list is freed, because the d->path pointers die
// with it. The paths stay in bus order, which some tests compare, and a null list gives an empty
// vector.
std::vector<std::string> EnumeratedPaths(unsigned short vendor, unsigned short product) {
  std::vector<std::string> paths;
  hid_device_info* list = hid_enumerate(vendor, product);
  for (hid_device_info* d = list; d != nullptr; d = d->next) paths.push_back(d->path);
  hid_free_enumeration(list);
  return paths;
}

using SimBus = SimTest;

// Receivers a and b keep the default ids, so the filtered enumeration must find exactly those two,
// in the order they were added. The third differs from a only in its path and product id.
TEST_F(SimBus, EnumeratesSeveralReceiversWithTheirIdsAndStrings) {
  gysim::ReceiverConfig a;
  a.path = "sim:a";
  a.serial = L"S-A";
  a.manufacturer = L"Maker";
  a.product = L"Receiver";
  gysim::ReceiverConfig b = a;
  b.path = "sim:b";
  b.serial = L"S-B";
  gysim::ReceiverConfig other = a;
  other.path = "sim:other";
  other.productId = 0x1234;
  ASSERT_TRUE(gysim::AddReceiver(a));
  ASSERT_TRUE(gysim::AddReceiver(b));
  ASSERT_TRUE(gysim::AddReceiver(other));
  // The refusal comes from the path alone: "sim:other" carries the same serial as a and was
  // accepted just before.
  EXPECT_FALSE(gysim::AddReceiver(a)) << "a path is taken only once";

  hid_device_info* list = hid_enumerate(0x04D8, 0xF66F);
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list->path, "sim:a");
  EXPECT_EQ(list->vendor_id, 0x04D8);
  EXPECT_EQ(list->product_id, 0xF66F);
  EXPECT_STREQ(list->serial_number, L"S-A");
  EXPECT_STREQ(list->manufacturer_string, L"Maker");
  EXPECT_STREQ(list->product_string, L"Receiver");
  ASSERT_NE(list->next, nullptr);
  EXPECT_STREQ(list->next->path, "sim:b");
  EXPECT_EQ(list->next->next, nullptr);
  hid_free_enumeration(list);

  // Zero is hidapi's wildcard for both ids, so the receiver with product id 0x1234 is counted here
  // as well.
  EXPECT_EQ(EnumeratedPaths(0, 0).size(), 3u);
  EXPECT_TRUE(EnumeratedPaths(0x1111, 0x2222).empty());
}

TEST_F(SimBus, OpensByPathAndGivesTheStrings) {
  gysim::ReceiverConfig c;
  c.path = "sim:1";
  c.serial = L"GY42";
  ASSERT_TRUE(gysim::AddReceiver(c));
  EXPECT_EQ(hid_open_path("sim:nothing"), nullptr);
  hid_device* dev = Open("sim:1");
  ASSERT_NE(dev, nullptr);

  wchar_t text[255];
  // The length argument counts wide characters, not bytes, so it is 255 and not sizeof text.
  ASSERT_EQ(hid_get_serial_number_string(dev, text, 255), 0);
  EXPECT_STREQ(text, L"GY42");
  ASSERT_EQ(hid_get_manufacturer_string(dev, text, 255), 0);
  // The configuration above sets only the path and the serial, so this is the manufacturer a
  // ReceiverConfig starts with.
  EXPECT_STREQ(text, L"Gyrot");
  // Room for four characters means three of the name and the terminating zero: "Gyrot" becomes
  // "Gyr", and the call still returns 0.
  ASSERT_EQ(hid_get_product_string(dev, text, 4), 0);
  EXPECT_STREQ(text, L"Gyr") << "cut to the buffer, terminated";

  // dev is still open here, so a receiver takes several handles at once. The serial must match as
  // well as the ids, as the last line of the test shows.
  hid_device* bySerial = hid_open(0x04D8, 0xF66F, L"GY42");
  ASSERT_NE(bySerial, nullptr);
  hid_close(bySerial);
  EXPECT_EQ(hid_open(0x04D8, 0xF66F, L"nope"), nullptr);
}

TEST_F(SimBus, WritesNeedReportIdZeroAndAtMost39Bytes) {
  hid_device* dev = AddAndOpen("sim:1");
  ASSERT_NE(dev, nullptr);
  // A full output report is the report id in byte 0 followed by 38 bytes, with the command in byte
  // 1.
  Bytes ping(39, 0);
  ping[1] = 0x45;
  EXPECT_EQ(hid_write(dev, ping.data(), ping.size()), 39);
  // Differs from the accepted ping in byte 0 alone, so the -1 can only come from the report id.
  Bytes withId = ping;
  withId[0] = 2;
  EXPECT_EQ(hid_write(dev, withId.data(), withId.size()), -1);
  // Here the id and the command are valid and only the length, one byte over, is wrong.
  Bytes tooLong(40, 0);
  tooLong[1] = 0x45;
  EXPECT_EQ(hid_write(dev, tooLong.data(), tooLong.size()), -1);
  EXPECT_NE(std::wcslen(hid_error(dev)), 0u);

  // The log holds the raw report with its leading id byte, which is why it can be compared with
  // ping as a whole.
  const std::vector<gysim::Report> sent = gysim::SentReports("sim:1");
  ASSERT_EQ(sent.size(), 1u) << "refused writes never reach the receiver";
  EXPECT_EQ(sent[0], ping);
  // One ping was accepted, so one answer waits; an answer to a refused write would make it more.
  EXPECT_EQ(ReadAll(dev).size(), 1u);
}

TEST_F(SimBus, ReadIsNonBlockingAndGivesNothingWhenNothingIsDue) {
  hid_device* dev = AddAndOpen("sim:1");
  unsigned char buffer[39];
  // Zero means that no report is waiting, while a dead handle gives -1; callers must keep the two
  // apart.
  EXPECT_EQ(hid_read(dev, buffer, sizeof buffer), 0);
  EXPECT_EQ(hid_read_timeout(dev, buffer, sizeof buffer, 50), 0) << "the manual clock never waits";
}

TEST_F(SimBus, EveryOpenHandleGetsItsOwnCopyOfTheAnswers) {
  hid_device* first = AddAndOpen("sim:1");
  hid_device* second = Open("sim:1");
  // Only the first handle writes, yet both must find the alive report, and reading it from one
  // must not take it from the other.
  ASSERT_EQ(Send(first, {0x45}), 39);
  EXPECT_EQ(ReadOne(first)[0], 0x32);
  EXPECT_EQ(ReadOne(second)[0], 0x32);
}

TEST_F(SimBus, ResetMakesTheReceiverDisappearAndComeBack) {
  for (std::uint8_t command : {0xA5, 0xA8}) {
    SCOPED_TRACE(command);
    // Each command starts from an empty bus, otherwise the second pass would find "sim:1" already
    // taken. The manual clock is chosen again after the reset because the steps below move time
    // with AdvanceClock.
    gysim::Reset();
    gysim::UseManualClock();
    hid_device* dev = AddAndOpen("sim:1");
    // Turns a monitor stream on before the reset, so that the silence checked at the end shows the
    // reset switched it off.
    ASSERT_EQ(Send(dev, {0xB1, 1}), 39);
    ASSERT_EQ(Send(dev, {command}), 39);

    EXPECT_TRUE(EnumeratedPaths(0x04D8, 0xF66F).empty());
    EXPECT_EQ(hid_open_path("sim:1"), nullptr);
    EXPECT_EQ(Send(dev, {0x45}), -1);
    unsigned char buffer[39];
    EXPECT_EQ(hid_read(dev, buffer, sizeof buffer), -1);

    // Checks both sides of the limit: one millisecond short of the absence the receiver is still
    // gone, and the next one brings it back.
    gysim::AdvanceClock(gysim::kResetAbsenceMs - 1);
    EXPECT_TRUE(EnumeratedPaths(0x04D8, 0xF66F).empty());
    gysim::AdvanceClock(1);
    EXPECT_EQ(EnumeratedPaths(0x04D8, 0xF66F), std::vector<std::string>{"sim:1"});
    EXPECT_EQ(Send(dev, {0x45}), -1) << "a handle from before the reset stays dead";

    hid_device* again = Open("sim:1");
    ASSERT_NE(again, nullptr);
    // A second of simulated time would leave reports in the buffer if the stream had outlived the
    // reset.
    gysim::AdvanceClock(1000);
    EXPECT_TRUE(ReadAll(again).empty()) << "streams are off after a reset";
    EXPECT_EQ(gysim::State("sim:1")->resets, 1);
  }
}

TEST_F(SimBus, UnpluggedReceiverFailsWritesAndReadsUntilReplugged) {
  hid_device* dev = AddAndOpen("sim:1");
  ASSERT_TRUE(gysim::Unplug("sim:1"));
  EXPECT_EQ(Send(dev, {0x45}), -1);
  unsigned char buffer[39];
  EXPECT_EQ(hid_read(dev, buffer, sizeof buffer), -1);
  wchar_t text[16];
  EXPECT_EQ(hid_get_serial_number_string(dev, text, 16), -1);
  EXPECT_TRUE(EnumeratedPaths(0, 0).empty());
  EXPECT_EQ(hid_open_path("sim:1"), nullptr);

  ASSERT_TRUE(gysim::Replug("sim:1"));
  // Replugging does not revive the old handle. The editor has to open the path again, as it does
  // after a reset.
  EXPECT_EQ(Send(dev, {0x45}), -1);
  hid_device* fresh = Open("sim:1");
  ASSERT_NE(fresh, nullptr);
  ASSERT_EQ(Send(fresh, {0x45}), 39);
  EXPECT_EQ(ReadOne(fresh)[0], 0x32);
}

TEST_F(SimBus, RemovedReceiverAndResetKillHandles) {
  hid_device* dev = AddAndOpen("sim:1");
  ASSERT_TRUE(gysim::RemoveReceiver("sim:1"));
  // The second removal fails because the path no longer exists.
  EXPECT_FALSE(gysim::RemoveReceiver("sim:1"));
  EXPECT_EQ(Send(dev, {0x45}), -1);
  hid_device* other = AddAndOpen("sim:2");
  gysim::Reset();
  // The handle may still be passed in after Reset has dropped its receiver; the call just fails
  // with -1.
  EXPECT_EQ(Send(other, {0x45}), -1);
  EXPECT_FALSE(gysim::State("sim:2").has_value());
}

// Takes the listener's waiting events and writes each as a sign and a path, "+sim:2" for an
// arrival and "-sim:2" for a departure. Taking empties the queue, so a second call without a
// change in between gives nothing.
std::vector<std::string> Announced(std::uint64_t listener) {
  std::vector<std::string> lines;
  for (const gysim::PlugEvent& e : gysim::TakePlugEvents(listener))
    lines.push_back((e.arrived ? "+" : "-") + e.path);
  return lines;
}

TEST_F(SimBus, ListenersHearEveryArrivalAndDepartureOnce) {
  AddAndOpen("sim:1");
  const std::uint64_t listener = gysim::StartListening();
  EXPECT_TRUE(Announced(listener).empty()) << "receivers already present are not announced";

  AddAndOpen("sim:2");
  EXPECT_EQ(Announced(listener), (std::vector<std::string>{"+sim:2"}));
  EXPECT_TRUE(Announced(listener).empty()) << "each change is announced once";

  ASSERT_TRUE(gysim::Unplug("sim:1"));
  EXPECT_EQ(Announced(listener), (std::vector<std::string>{"-sim:1"}));
  ASSERT_TRUE(gysim::Replug("sim:1"));
  EXPECT_EQ(Announced(listener), (std::vector<std::string>{"+sim:1"}));

  ASSERT_TRUE(gysim::Unplug("sim:1"));
  ASSERT_TRUE(gysim::Replug("sim:1"));
  EXPECT_EQ(Announced(listener), (std::vector<std::string>{"-sim:1", "+sim:1"}))
      << "a quick replug between two questions is still seen";

  // Moving to another path is heard as a departure from the old one followed by an arrival at the
  // new one.
  ASSERT_TRUE(gysim::ReplugAt("sim:1", "sim:7"));
  EXPECT_EQ(Announced(listener), (std::vector<std::string>{"-sim:1", "+sim:7"}));
  // The moved receiver keeps its place in the enumeration: it was added before "sim:2" and is
  // still listed first.
  EXPECT_EQ(EnumeratedPaths(0, 0), (std::vector<std::string>{"sim:7", "sim:2"}));
  EXPECT_NE(Open("sim:7"), nullptr) << "the receiver answers at its new path";
  EXPECT_FALSE(gysim::ReplugAt("sim:7", "sim:2")) << "a taken path is refused";

  hid_device* dev = Open("sim:2");
  ASSERT_EQ(Send(dev, {0xA5}), 39);
  EXPECT_EQ(Announced(listener), (std::vector<std::string>{"-sim:2"})) << "a reset receiver leaves the bus";
  // The return is announced from the passing of time alone; nobody has to open or enumerate the
  // receiver first.
  gysim::AdvanceClock(gysim::kResetAbsenceMs);
  EXPECT_EQ(Announced(listener), (std::vector<std::string>{"+sim:2"}));

  ASSERT_TRUE(gysim::RemoveReceiver("sim:7"));
  EXPECT_EQ(Announced(listener), (std::vector<std::string>{"-sim:7"}));
  gysim::StopListening(listener);
  AddAndOpen("sim:3");
  EXPECT_TRUE(Announced(listener).empty()) << "a listener that stopped hears nothing";

  gysim::SetPlugAnnouncements(false);
  // Zero is thus the value that means no listener; a caller must check for it before asking for
  // events.
  EXPECT_EQ(gysim::StartListening(), 0u) << "no monitor on this system";
}

TEST_F(SimBus, ControlCallsOnUnknownPathsFail) {
  EXPECT_FALSE(gysim::Unplug("x"));
  EXPECT_FALSE(gysim::Replug("x"));
  // "y" is free, so the refusal comes from the unknown receiver and not from the target path.
  EXPECT_FALSE(gysim::ReplugAt("x", "y"));
  EXPECT_FALSE(gysim::SetFaults("x", gysim::kSilent));
  EXPECT_FALSE(gysim::SetRingOn("x", true));
  EXPECT_FALSE(gysim::SetMonitorRate("x", 100));
  EXPECT_FALSE(gysim::ClearSentReports("x"));
  // A query on an unknown path gives an empty list, where the commands above report false.
  EXPECT_TRUE(gysim::SentReports("x").empty());
  gysim::ReceiverConfig noPath;
  noPath.path = "";
  EXPECT_FALSE(gysim::AddReceiver(noPath));
}

} // namespace

namespace {

// Uses plain TEST without the fixture, so that the waits run in real time. It therefore resets the
// simulation itself at both ends, to neither inherit nor leave receivers.
TEST(SimRealClock, BlockingReadsWaitForTheNextReport) {
  gysim::Reset();
  gysim::ReceiverConfig c;
  c.path = "sim:1";
  ASSERT_TRUE(gysim::AddReceiver(c));
  hid_device* dev = hid_open_path("sim:1");
  ASSERT_NE(dev, nullptr);
  unsigned char report[39] = {};
  EXPECT_EQ(hid_read_timeout(dev, report, sizeof report, 20), 0) << "nothing comes when nothing is due";

  const unsigned char monitorOn[39] = {0, 0xB1, 1};
  ASSERT_EQ(hid_write(dev, monitorOn, sizeof monitorOn), 39);
  // The five seconds are only an upper limit; the call returns as soon as the stream's first
  // report is due.
  EXPECT_EQ(hid_read_timeout(dev, report, sizeof report, 5000), 39);
  // Input reports carry no id byte in front, so the command stands at index 0, while in the
  // written report it stands at index 1.
  EXPECT_EQ(report[0], 0xB1);
  // The handle was never set to non-blocking, so this call waits for the next report. It relies on
  // the stream still running; without one it would not return.
  EXPECT_EQ(hid_read(dev, report, sizeof report), 39) << "blocking read";
  EXPECT_EQ(report[0], 0xB1);
  hid_close(dev);
  gysim::Reset();
}

} // namespace
