// How gyusb-editor-sim finds its receivers: from GYUSB_SIM at the first hidapi
// call. ctest runs this binary once without the variable and once with it;
// each run checks its own case.
#include <gtest/gtest.h>
#include <hidapi/hidapi.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Found {
  std::string path;
  std::string name;
  int major = 0, minor = 0;
  bool alive = false;
};

std::string TextFrom(const unsigned char* bytes) {
  std::string text;
  for (int i = 1; i < 33 && bytes[i] != 0; ++i) text += static_cast<char>(bytes[i]);
  return text;
}

std::vector<Found> AskEveryReceiver() {
  std::vector<Found> found;
  hid_device_info* list = hid_enumerate(0x04D8, 0xF66F);
  for (hid_device_info* d = list; d != nullptr; d = d->next) {
    Found f;
    f.path = d->path;
    hid_device* dev = hid_open_path(d->path);
    if (dev == nullptr) continue;
    hid_set_nonblocking(dev, 1);
    const unsigned char ping[39] = {0, 0x45};
    const unsigned char readName[39] = {0, 0x47};
    hid_write(dev, ping, sizeof ping);
    hid_write(dev, readName, sizeof readName);
    unsigned char in[39];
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

bool VariableSet() {
  const char* value = std::getenv("GYUSB_SIM");
  return value != nullptr && *value != '\0';
}

TEST(SimEnvironment, WithoutTheVariableOneCurrentReceiverIsPresent) {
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
  EXPECT_EQ(found[1].name, "");
}

} // namespace
