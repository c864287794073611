// The control channel as another process uses it: command files dropped into
// a folder, carried out from the hidapi calls of this process, answered by
// reply files, and the receiver's state written as JSON.
#include "sim_fixture.h"
#include "temporary_folder.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file that cannot be opened gives an empty text rather than an error, so a missing reply turns
// into an empty list of lines and fails the caller's comparison.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The newline that ends the last line adds no empty line after it, so the result has one entry for
// each reply line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One hidapi call, as the editor makes at every tick.
void LookAtTheBus() { hid_free_enumeration(hid_enumerate(0, 0)); }

// Serves a temporary folder as the control channel for the length of one test. Nothing is carried
// out in the background: a dropped file waits until some hidapi call looks at the folder, so the
// helpers here must make such calls while they wait. The channel is set up after the base fixture
// and let go before it is torn down.
class SimControlChannel : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    ASSERT_TRUE(gysim::ServeControlFolder(folder_.Dir().string()));
  }
  void TearDown() override {
    gysim::ServeControlFolder("");
    SimTest::TearDown();
  }

  // Drops `lines` into the folder as the command file `name`.cmd, the way a
  // client does: written under a hidden name, then renamed.
  void Drop(const std::string& lines, const std::string& name) {
    // The rename within one folder puts the finished file in place in a single step, so the
    // channel cannot pick up a half-written command file.
    const fs::path hidden = folder_.Dir() / ("." + name + ".tmp");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is renamed.
    std::ofstream(hidden) << lines;
    fs::rename(hidden, folder_.Dir() / (name + ".cmd"));
  }

  // Drops the commands and makes hidapi calls until their reply is in place.
  std::vector<std::string> Command(const std::string& lines) {
    // A new name for every call, c1, c2 and so on, keeps a reply from being taken for that of an
    // earlier command.
    const std::string name = "c" + std::to_string(++sent_);
    Drop(lines, name);
    return AwaitReply(name);
  }

  // Waits up to five seconds of real time, whatever the simulated clock does, and makes a hidapi
  // call on each turn so that the channel gets to run. If no reply comes, the result is empty and
  // the test fails instead of hanging.
  std::vector<std::string> AwaitReply(const std::string& name) {
    const fs::path reply = folder_.Dir() / (name + ".reply");
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!fs::exists(reply) && std::chrono::steady_clock::now() < end) {
      LookAtTheBus();
      std::this_thread::sleep_for(1ms);
    }
    const std::string text = ReadText(reply);
    // Removing the reply leaves the folder clear, so the same name could be awaited again.
    fs::remove(reply);
    return Lines(text);
  }

  nlohmann::json StateOf(const std::string& path) {
    // The file name in the command is relative to the control folder, which is where the next line
    // reads it.
    EXPECT_EQ(Command("state " + path + " state.json"), std::vector<std::string>{"ok"});
    // With exceptions switched off, text that is not JSON gives a discarded value, which the
    // caller can check with is_discarded().
    return nlohmann::json::parse(ReadText(folder_.Dir() / "state.json"), nullptr, false);
  }

  TemporaryFolder folder_{"gy_sim_control_"};
  int sent_ = 0;
};

const std::vector<std::string> kOk = {"ok"};

TEST_F(SimControlChannel, BusCommandsChangeTheReceiversAsTheControlApiDoes) {
  AddAndOpen("sim:1", "Stage");
  // The rows run in order on one bus, and each builds on the state the rows before it left. The
  // Stage receiver moves from sim:1 to sim:9, for example, before another is added. Moving a row
  // changes what the later ones mean.
  const struct {
    const char* command;
    std::function<bool()> holds;
  } cases[] = {
      {"unplug sim:1", [] { return !gysim::State("sim:1")->present; }},
      {"replug sim:1", [] { return gysim::State("sim:1")->present; }},
      {"replug sim:1 sim:9", [] { return !gysim::State("sim:1") && gysim::State("sim:9")->name == "Stage"; }},
      {"add name=Spare Stick,fw=1.1",
       [] {
         // The command names no path, and the new receiver is found at sim:1, which became free
         // when the first one moved to sim:9.
         const auto spare = gysim::State("sim:1");
         return spare && spare->name == "Spare Stick" && spare->firmwareMinor == 1;
       }},
      {"add path=usb:7,name=Third", [] { return gysim::State("usb:7")->name == "Third"; }},
      {"remove sim:9", [] { return !gysim::State("sim:9"); }},
      {"faults sim:1 silent+short", [] { return gysim::State("sim:1")->faults == (gysim::kSilent | gysim::kShortReports); }},
      {"fault sim:1 stalledwrite on", [] {
         // "fault" switches one fault and leaves the others alone, while "faults" replaces the
         // whole set. Silent and short, set by the row before, must therefore still be there.
         return gysim::State("sim:1")->faults == (gysim::kSilent | gysim::kShortReports | gysim::kStalledWrite);
       }},
      {"fault sim:1 silent off", [] { return gysim::State("sim:1")->faults == (gysim::kShortReports | gysim::kStalledWrite); }},
      {"faults sim:1 none", [] { return gysim::State("sim:1")->faults == gysim::kNoFault; }},
      {"rate sim:1 1000", [] { return gysim::State("sim:1")->monitorRate == 1000.0; }},
      {"ring sim:1 on", [] { return gysim::State("sim:1")->ringOn; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(Command(c.command), kOk);
    EXPECT_TRUE(c.holds());
  }
}

TEST_F(SimControlChannel, MistakesAreAnsweredLineByLineAndChangeNothing) {
  AddAndOpen("sim:1");
  const std::vector<std::string> reply = Command(
      "# a comment gets no answer\n"
      "unplug sim:2\n"
      "\n"
      "faults sim:1 silent+sleepy\n"
      "fault sim:1 silent maybe\n"
      "rate sim:1 0\n"
      "rate sim:1 fast\n"
      "flood sim:1 3 XYZ\n"
      "say sim:1\n"
      "announce loudly\n"
      "add name=Twin,path=sim:1\n"
      "jump sim:1\n"
      "ring sim:1 on\n");
  // Thirteen lines were sent; the comment and the blank line get no answer, which leaves ten
  // errors and the final ok.
  ASSERT_EQ(reply.size(), 11u);
  // Adding one to i, rather than subtracting one from the size, keeps the test right for an empty
  // reply too, where an unsigned size minus one would wrap.
  for (std::size_t i = 0; i + 1 < reply.size(); ++i)
    EXPECT_EQ(reply[i].rfind("error: ", 0), 0u) << reply[i];
  EXPECT_NE(reply[0].find("sim:2"), std::string::npos) << reply[0];
  EXPECT_EQ(reply.back(), "ok") << "a mistake does not stop the lines after it";
  const auto state = gysim::State("sim:1");
  EXPECT_TRUE(state->present);
  // "silent+sleepy" has one valid name in it, yet no fault is set: a list with a mistake is
  // refused as a whole.
  EXPECT_EQ(state->faults, gysim::kNoFault);
  EXPECT_EQ(state->monitorRate, gysim::kDefaultMonitorRate);
  EXPECT_TRUE(state->ringOn);
}

TEST_F(SimControlChannel, UnpromptedReportsReachEveryOpenHandle) {
  hid_device* dev = AddAndOpen("sim:1");
  // The first value is the report's command in hex and the rest is taken as text. Without more
  // bytes the report is filled with zeros to its full length, as the second one shows.
  EXPECT_EQ(Command("say sim:1 47 Impostor Stick\nsay sim:1 48"), (std::vector<std::string>{"ok", "ok"}));
  std::vector<Bytes> reports = ReadAll(dev);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0][0], 0x47);
  EXPECT_EQ(TextAt(reports[0], 1), "Impostor Stick");
  Bytes burnDone(gysim::kReportLength, 0);
  burnDone[0] = 0x48;
  EXPECT_EQ(reports[1], burnDone);

  EXPECT_EQ(Command("flood sim:1 3 B1 03 10 20 30"), kOk);
  reports = ReadAll(dev);
  ASSERT_EQ(reports.size(), 3u);
  // The sixth byte was not given in the command, so the zero checks the padding.
  for (const Bytes& r : reports) EXPECT_EQ(Bytes(r.begin(), r.begin() + 6), Bytes({0xB1, 3, 0x10, 0x20, 0x30, 0}));

  EXPECT_EQ(Command("flood sim:1 100 B2 06"), kOk);
  EXPECT_EQ(ReadAll(dev).size(), static_cast<std::size_t>(gysim::kInputBufferReports));
  // The earlier reports were read before the flood, so the buffer was empty and only the excess of
  // this flood is counted: 100 less what the buffer holds.
  EXPECT_EQ(gysim::State("sim:1")->droppedInputReports, 100u - gysim::kInputBufferReports)
      << "a flood overflows the handle's buffer as a real one would";

  // The numbers are the count of reports and the seed. The last check, that the first two differ,
  // rules out one report sent five times.
  EXPECT_EQ(Command("garbage sim:1 5 42"), kOk);
  const std::vector<Bytes> first = ReadAll(dev);
  EXPECT_EQ(Command("garbage sim:1 5 42"), kOk);
  const std::vector<Bytes> second = ReadAll(dev);
  ASSERT_EQ(first.size(), 5u);
  EXPECT_EQ(first, second) << "the same seed gives the same garbage";
  EXPECT_NE(first[0], first[1]);
}

TEST_F(SimControlChannel, QuietAnnouncementsGiveAListenerThatHearsNothing) {
  AddAndOpen("sim:1");
  // Quiet and off are different cases. Quiet still gives a valid listener that hears nothing,
  // while off, at the end of the test, makes StartListening return 0.
  EXPECT_EQ(Command("announce quiet"), kOk);
  const std::uint64_t listener = gysim::StartListening();
  EXPECT_NE(listener, 0u) << "the device monitor opens";
  EXPECT_EQ(Command("unplug sim:1\nreplug sim:1 sim:2\nadd name=New"),
            (std::vector<std::string>{"ok", "ok", "ok"}));
  EXPECT_TRUE(gysim::TakePlugEvents(listener).empty());

  EXPECT_EQ(Command("announce on"), kOk);
  // Changes made while quiet are not kept for later, so a program in this state can learn of them
  // only by enumerating.
  EXPECT_TRUE(gysim::TakePlugEvents(listener).empty()) << "what happened while quiet stays unheard";
  // The listener opened while announcements were quiet starts to hear without being opened again.
  EXPECT_EQ(Command("unplug sim:2"), kOk);
  const std::vector<gysim::PlugEvent> heard = gysim::TakePlugEvents(listener);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_FALSE(heard[0].arrived);
  EXPECT_EQ(heard[0].path, "sim:2");

  EXPECT_EQ(Command("announce off"), kOk);
  EXPECT_EQ(gysim::StartListening(), 0u);
}

TEST_F(SimControlChannel, StateHoldsTheRunningModulesSlotsAndCounters) {
  hid_device* dev = AddAndOpen("sim:1", "Stage");
  // After the command, kind and index come enabled 1, input 2, invert 1, calibration 90, smooth 7
  // and depth 3, the values expected in the JSON below.
  ASSERT_EQ(SendBytes(dev, {0xC2, 1, 4, 1, 2, 1, 90, 7, 3}), 39);
  ASSERT_EQ(SendBytes(dev, {0xC2, 2, 9, 1, 4, 5, 1, 0, 11, 20, 100}), 39);
  // Burns the modules sent so far into slot 3. The last label byte, 0xE9, is not valid UTF-8 by
  // itself, so it has to be converted before it can stand in JSON; it comes out as the two bytes
  // C3 A9.
  ASSERT_EQ(SendBytes(dev, {0xAF, 3, 'S', 'e', 't', ' ', 0xE9}), 39);
  // Turns on only the process monitor, so that a mix-up of the three monitor flags would show.
  ASSERT_EQ(Send(dev, {0xB2, 1}), 39);
  ASSERT_EQ(Send(dev, {0xC0}), 39);
  EXPECT_EQ(Command("fault sim:1 noname on"), kOk);

  const nlohmann::json state = StateOf("sim:1");
  ASSERT_FALSE(state.is_discarded());
  EXPECT_EQ(state["path"], "sim:1");
  EXPECT_EQ(state["present"], true);
  EXPECT_EQ(state["name"], "Stage");
  EXPECT_EQ(state["firmware"], "1.2");
  EXPECT_EQ(state["faults"], nlohmann::json::array({"noname"}));
  EXPECT_EQ(state["monitor"], nlohmann::json({{"axis", false}, {"process", true}, {"midi", false}}));
  const nlohmann::json& process = state["running"]["processes"][4];
  EXPECT_EQ(process, nlohmann::json({{"enabled", 1}, {"input", 2}, {"invert", 1},
                                     {"calibration", 90}, {"smooth", 7}, {"depth", 3}}));
  // A module that was never written has no input, held as -1.
  EXPECT_EQ(state["running"]["processes"][0]["input"], -1);
  const nlohmann::json& midi = state["running"]["midis"][9];
  EXPECT_EQ(midi["inputProcess"], 4);
  EXPECT_EQ(midi["channel"], 5);
  EXPECT_EQ(midi["moduleType"], 1);
  EXPECT_EQ(midi["controlNumber"], 11);
  EXPECT_EQ(midi["min"], 20);
  EXPECT_EQ(midi["max"], 100);
  ASSERT_EQ(state["slots"].size(), 1u);
  // The slots are a list of the burnt ones, each with its own number, so slot 3 stands at index 0.
  EXPECT_EQ(state["slots"][0]["slot"], 3);
  EXPECT_EQ(state["slots"][0]["label"], "Set \xC3\xA9") << "label bytes read as Latin-1";
  EXPECT_EQ(state["slots"][0]["processes"][4], process) << "a burn keeps the running modules";
  EXPECT_EQ(state["counters"]["ledTests"], 1);
  // Counts the five reports written above. The commands given through the channel are not among
  // them.
  EXPECT_EQ(state["counters"]["sentReports"], 5);

  const std::vector<std::string> set =
      Command("set sim:1 midi 10 max 90\nset sim:1 process 6 depth 2\nset sim:1 midi 11 max 1\nset sim:1 process 1 colour 3");
  ASSERT_EQ(set.size(), 4u);
  EXPECT_EQ(set[0], "ok");
  EXPECT_EQ(set[1], "ok");
  EXPECT_EQ(set[2].rfind("error: ", 0), 0u);
  EXPECT_EQ(set[3].rfind("error: ", 0), 0u);
  EXPECT_EQ(gysim::State("sim:1")->running.midi[9].max, 90);
  EXPECT_EQ(gysim::State("sim:1")->running.process[5].depth, 2);

  EXPECT_EQ(Command("state sim:7 other.json")[0].rfind("error: ", 0), 0u);
  // A failed state command leaves no file behind, so a client can take the file's presence as
  // success.
  EXPECT_FALSE(fs::exists(folder_.Dir() / "other.json"));
}

TEST_F(SimControlChannel, FilesAreTakenInNameOrderOnlyWhenTheProgramLooksAtTheBus) {
  AddAndOpen("sim:1");
  // Dropped first although its name sorts last. Taken by time of arrival, a would run after b and
  // leave the ring off; taken by name, b runs last and leaves it on.
  Drop("ring sim:1 on", "b");
  Drop("ring sim:1 off\nrate sim:1 300", "a");
  // Lets several check intervals go by in real time without a hidapi call, to show that time alone
  // does not start the commands.
  std::this_thread::sleep_for(std::chrono::milliseconds(3 * gysim::kControlCheckMs));
  EXPECT_FALSE(fs::exists(folder_.Dir() / "a.reply")) << "no call, no command";
  EXPECT_TRUE(fs::exists(folder_.Dir() / "a.cmd"));

  EXPECT_EQ(AwaitReply("a"), (std::vector<std::string>{"ok", "ok"}));
  EXPECT_EQ(AwaitReply("b"), kOk);
  EXPECT_TRUE(gysim::State("sim:1")->ringOn) << "b came after a";
  EXPECT_FALSE(fs::exists(folder_.Dir() / "a.cmd"));
  EXPECT_FALSE(fs::exists(folder_.Dir() / "b.cmd"));
}

// A stalled write ends after the stall the channel set, not the default five
// seconds, and a receiver unplugged through the channel ends it at once.
TEST_F(SimControlChannel, StallCommandsShortenAndEndStalledWrites) {
  hid_device* dev = AddAndOpen("sim:1");
  EXPECT_EQ(Command("stall sim:1 50\nfault sim:1 stalledwrite on"), (std::vector<std::string>{"ok", "ok"}));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Send(dev, {0x45}), -1);
  // Two seconds lies between the 50 ms stall that was set and the default of five seconds, so the
  // limit tells the two apart even on a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);

  // The stall is now twice the 30 seconds allowed below, so the write can pass only if the unplug
  // ends it.
  EXPECT_EQ(Command("stall sim:1 60000"), kOk);
  Drop("unplug sim:1", "u");
  start = std::chrono::steady_clock::now();
  std::atomic<bool> written{false};
  // The writing thread is held inside hid_write, so a second thread makes the hidapi calls that
  // let the channel find the unplug command.
  std::thread looker([&written] {
    while (!written) {
      LookAtTheBus();
      std::this_thread::sleep_for(5ms);
    }
  });
  EXPECT_EQ(Send(dev, {0x45}), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
  // The flag is what ends the other thread's loop, so it must be set before the join. The join in
  // turn must come before the flag goes out of scope, as the thread holds a reference to it.
  written = true;
  looker.join();
  EXPECT_EQ(AwaitReply("u"), kOk);
}

} // namespace
