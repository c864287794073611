// How gyusb-editor-sim finds its receivers, its control channel and its plug
// announcements: from GYUSB_SIM, GYUSB_SIM_CONTROL and GYUSB_SIM_ANNOUNCE at
// the first hidapi call. ctest runs this binary once without the variables
// and once with each; each run checks its own case.
#include "gysim.h"

#include <gtest/gtest.h>
#include <hidapi/hidapi.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// What one receiver told about itself. A receiver that can be opened but gives no answer keeps
// alive false and an empty name.
struct Found {
  std::string path;
  std::string name;
  int major = 0, minor = 0;
  bool alive = false;
};

// Reads the name that starts after the command byte. The limit of 33 matters for a name of the
// full 32 bytes, which need not be followed by a zero.
std::string TextFrom(const unsigned char* bytes) {
  std::string text;
  for (int i = 1; i < 33 && bytes[i] != 0; ++i) text += static_cast<char>(bytes[i]);
  return text;
}

// Opens each receiver on the bus in turn, asks for its version and its name, and collects the
// answers in bus order.
std::vector<Found> AskEveryReceiver() {
  std::vector<Found> found;
  hid_device_info* list = hid_enumerate(0x04D8, 0xF66F);
  for (hid_device_info* d = list; d != nullptr; d = d->next) {
    Found f;
    f.path = d->path;
    hid_device* dev = hid_open_path(d->path);
    // A receiver that cannot be opened is left out of the result, whereas a silent one stays in
    // it.
    if (dev == nullptr) continue;
    // Without this the reading loop would wait forever at its end, and from the start on a silent
    // receiver. With it, hid_read returns 0 when no answer is left.
    hid_set_nonblocking(dev, 1);
    const unsigned char ping[39] = {0, 0x45};
    const unsigned char readName[39] = {0, 0x47};
    hid_write(dev, ping, sizeof ping);
    hid_write(dev, readName, sizeof readName);
    unsigned char in[39];
    // The answers are told apart by their first byte, so their order does not matter. An error,
    // -1, ends the loop as well.
    while (hid_read(dev, in, sizeof in) > 0) {
      if (in[0] == 0x32) {
        f.alive = true;
        f.major = in[5];
        f.minor = in[6];
      } else if (in[0] == 0x47) {
        f.name = TextFrom(in);
      }
    }
    hid_close(dev);
    found.push_back(f);
  }
  hid_free_enumeration(list);
  return found;
}

// A variable that is set but empty counts as not set.
bool VariableSet() {
  const char* value = std::getenv("GYUSB_SIM");
  return value != nullptr && *value != '\0';
}

TEST(SimEnvironment, WithoutTheVariableOneCurrentReceiverIsPresent) {
  // The environment is read once, at the first hidapi call, so one process can check only one of
  // the cases and skips the other.
  if (VariableSet()) GTEST_SKIP() << "the run with GYUSB_SIM checks the other case";
  const std::vector<Found> found = AskEveryReceiver();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0].alive);
  EXPECT_FALSE(found[0].name.empty());
  EXPECT_GE(found[0].major, 1);
}

TEST(SimEnvironment, TheVariableDescribesTheReceivers) {
  if (!VariableSet()) GTEST_SKIP() << "the run without GYUSB_SIM checks the other case";
  const std::vector<Found> found = AskEveryReceiver();
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, "Stage Left");
  EXPECT_EQ(found[0].major, 1);
  EXPECT_EQ(found[0].minor, 2);
  EXPECT_TRUE(found[1].path != found[0].path);
  EXPECT_FALSE(found[1].alive) << "the spare is silent";
  // The silence covers the name request as well, so the name keeps its initial value.
  EXPECT_EQ(found[1].name, "");
}

// GYUSB_SIM_ANNOUNCE=quiet and GYUSB_SIM_CONTROL naming a folder: the
// device monitor opens but hears nothing, and commands put into the folder
// before the first hidapi call are carried out.
TEST(SimEnvironment, TheChannelFolderAndTheAnnouncementsComeFromTheEnvironment) {
  const char* folderName = std::getenv("GYUSB_SIM_CONTROL");
  if (folderName == nullptr) GTEST_SKIP() << "the run with GYUSB_SIM_CONTROL checks this case";
  namespace fs = std::filesystem;
  const fs::path folder = folderName;
  // A first.reply left by an earlier run would end the waiting loop at once, before the command
  // had been carried out.
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / ".first.tmp") << "unplug sim:1\n";
  fs::rename(folder / ".first.tmp", folder / "first.cmd");

  // Listening starts before the loop makes the hidapi calls that carry out the unplug. The empty
  // event list at the end therefore comes from the quiet setting and not from listening too late.
  const std::uint64_t listener = gysim::StartListening();
  EXPECT_NE(listener, 0u);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!fs::exists(folder / "first.reply") && std::chrono::steady_clock::now() < end) {
    hid_free_enumeration(hid_enumerate(0, 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::ifstream reply(folder / "first.reply");
  std::string line;
  // Fails when the wait ran out without a reply, since there is then no line to read.
  EXPECT_TRUE(std::getline(reply, line));
  EXPECT_EQ(line, "ok");
  EXPECT_TRUE(AskEveryReceiver().empty()) << "the only receiver was unplugged";
  EXPECT_TRUE(gysim::TakePlugEvents(listener).empty()) << "quiet: nothing is announced";
  fs::remove_all(folder);
}

} // namespace
