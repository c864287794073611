// Monitor streams on the manual clock: how many reports come, what they look
// like, and how the Process and MIDI outputs follow the axes and the modules.
#include "sim_fixture.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Helpers for tests that let the manual clock run and then compare streams report by report.
class SimStreams : public SimTest {
 protected:
  // Reads what arrives over `ms`, in slices short enough for the handle's buffer.
  std::vector<Bytes> Collect(hid_device* dev, int ms, int sliceMs = 10) {
    std::vector<Bytes> all;
    // The clock moves in slices with a read after each, since a handle buffers a limited number of
    // reports and drops the rest. At 2000 per second a 10 ms slice brings 20 reports per stream.
    // The time is rounded up to whole slices.
    for (int t = 0; t < ms; t += sliceMs) {
      gysim::AdvanceClock(sliceMs);
      for (Bytes& r : ReadAll(dev)) all.push_back(std::move(r));
    }
    return all;
  }

  // Keeps the order of arrival, so the i-th report of one stream can be paired with the i-th of
  // another. Reading r[0] needs no length check because ReadAll returns no empty report.
  static std::vector<Bytes> OfCode(const std::vector<Bytes>& reports, std::uint8_t code) {
    std::vector<Bytes> picked;
    std::copy_if(reports.begin(), reports.end(), std::back_inserter(picked),
                 [&](const Bytes& r) { return r[0] == code; });
    return picked;
  }

  static void SendProcess(hid_device* dev, std::uint8_t index, std::uint8_t enabled, std::uint8_t input,
                          std::uint8_t invert, std::uint8_t calibration, std::uint8_t smooth, std::uint8_t depth) {
    // A failed ASSERT leaves this helper only, and the calling test goes on with the failure
    // recorded.
    ASSERT_EQ(SendBytes(dev, {0xC2, 1, index, enabled, input, invert, calibration, smooth, depth}), 39);
  }
};

TEST_F(SimStreams, AxisStreamComesAtItsRateAndMovesLikeAHand) {
  hid_device* dev = AddAndOpen("sim:1");
  ASSERT_TRUE(gysim::SetMonitorRate("sim:1", 100));
  Send(dev, {0xB1, 1});
  // 100 reports per second over 10 seconds of clock time give exactly 1000.
  const std::vector<Bytes> reports = Collect(dev, 10000);
  ASSERT_EQ(reports.size(), 1000u);

  // Starts at the opposite ends of the byte range, so the first report sets both values for each
  // axis.
  std::array<int, 3> low = {255, 255, 255}, high = {0, 0, 0};
  int largestStep = 0;
  for (std::size_t i = 0; i < reports.size(); ++i) {
    const Bytes& r = reports[i];
    ASSERT_EQ(r.size(), 39u);
    ASSERT_EQ(r[0], 0xB1);
    ASSERT_EQ(r[1], 3);
    // The code, the axis count and three axis values take bytes 0 to 4; the rest of the 39 is zero
    // filling.
    EXPECT_TRUE(std::all_of(r.begin() + 5, r.end(), [](std::uint8_t b) { return b == 0; }));
    for (int a = 0; a < 3; ++a) {
      low[a] = std::min<int>(low[a], r[2 + a]);
      high[a] = std::max<int>(high[a], r[2 + a]);
      // The bytes are promoted to int before the subtraction, so a falling axis gives a negative
      // difference and std::abs its true size.
      if (i > 0) largestStep = std::max(largestStep, std::abs(r[2 + a] - reports[i - 1][2 + a]));
    }
  }
  for (int a = 0; a < 3; ++a) {
    EXPECT_GT(high[a] - low[a], 60) << "axis " << a << " hardly moves";
    EXPECT_GT(low[a], 10) << "axis " << a << " sits at its end";
    EXPECT_LT(high[a], 245) << "axis " << a << " sits at its end";
  }
  EXPECT_LE(largestStep, 10) << "a hand does not jump in 10 ms";
  EXPECT_GT(largestStep, 0);

  Send(dev, {0xB1, 0});
  // At 100 per second, 50 reports would come in this time if the stream were still on.
  EXPECT_TRUE(Collect(dev, 500).empty());
}

TEST_F(SimStreams, EachStreamRunsAtTheRateUpTo2000PerSecond) {
  hid_device* dev = AddAndOpen("sim:1");
  // Both rates lie just outside the accepted range. The refused calls must leave the rate alone,
  // which the counts of kDefaultMonitorRate below confirm.
  EXPECT_FALSE(gysim::SetMonitorRate("sim:1", 0));
  EXPECT_FALSE(gysim::SetMonitorRate("sim:1", gysim::kMaxMonitorRate + 1));
  Send(dev, {0xB2, 1});
  Send(dev, {0xB3, 1});
  // Over exactly one second the number of reports in a stream equals its rate. The two streams run
  // side by side and do not share it.
  std::vector<Bytes> reports = Collect(dev, 1000);
  EXPECT_EQ(OfCode(reports, 0xB2).size(), static_cast<std::size_t>(gysim::kDefaultMonitorRate));
  EXPECT_EQ(OfCode(reports, 0xB3).size(), static_cast<std::size_t>(gysim::kDefaultMonitorRate));

  ASSERT_TRUE(gysim::SetMonitorRate("sim:1", 2000));
  Send(dev, {0xB3, 0});
  reports = Collect(dev, 1000);
  EXPECT_EQ(reports.size(), 2000u);
  EXPECT_EQ(OfCode(reports, 0xB2).size(), 2000u);
  // Without this, a count that came out right could not be told from luck: it shows that the
  // slices in Collect kept the buffer from filling.
  EXPECT_EQ(gysim::State("sim:1")->droppedInputReports, 0u);
}

TEST_F(SimStreams, AnUnreadHandleKeepsTheOldestReportsAndCountsTheRest) {
  hid_device* dev = AddAndOpen("sim:1");
  ASSERT_TRUE(gysim::SetMonitorRate("sim:1", 100));
  Send(dev, {0xB1, 1});
  // 100 reports come due with no read in between, more than the buffer holds.
  gysim::AdvanceClock(1000);
  Send(dev, {0x45});
  const std::vector<Bytes> reports = ReadAll(dev);
  EXPECT_EQ(reports.size(), static_cast<std::size_t>(gysim::kInputBufferReports));
  EXPECT_TRUE(OfCode(reports, 0x32).empty()) << "the alive answer found the buffer full";
  // Of the 100 stream reports those beyond the buffer size are lost, and the alive answer adds one
  // more.
  EXPECT_EQ(gysim::State("sim:1")->droppedInputReports, 100u - gysim::kInputBufferReports + 1);
}

TEST_F(SimStreams, ProcessOutputsFollowAxisInvertCalibrationAndDepth) {
  hid_device* dev = AddAndOpen("sim:1");
  // Arguments run index, enabled, input axis, invert, calibration, smooth, depth. Module 0 is the
  // plain case, and each later one changes something: inverted, recalibrated with depth 8,
  // disabled, without input (0xFF), smoothed.
  SendProcess(dev, 0, 1, 0, 0, 127, 0, 0);
  SendProcess(dev, 1, 1, 0, 1, 127, 0, 0);
  SendProcess(dev, 2, 1, 1, 0, 100, 0, 8);
  SendProcess(dev, 3, 0, 0, 0, 127, 0, 0);
  SendProcess(dev, 4, 1, 0xFF, 0, 127, 0, 0);
  SendProcess(dev, 5, 1, 2, 0, 127, 20, 0);
  Send(dev, {0xB1, 1});
  Send(dev, {0xB2, 1});
  const std::vector<Bytes> reports = Collect(dev, 4000);
  const std::vector<Bytes> axes = OfCode(reports, 0xB1);
  const std::vector<Bytes> outputs = OfCode(reports, 0xB2);
  // Both streams started at the same clock time and run at the same rate, so report i of each
  // describes the same moment.
  ASSERT_EQ(axes.size(), outputs.size());
  ASSERT_GT(axes.size(), 100u);

  int smoothStep = 0, rawStep = 0;
  for (std::size_t i = 0; i < axes.size(); ++i) {
    const int x = axes[i][2], y = axes[i][3];
    const Bytes& p = outputs[i];
    ASSERT_EQ(p[1], 6);
    // The calibration value maps to the middle, 128. An axis at 127 gives 128, at 0 gives 1, and
    // at 255 gives 256, which is clamped to 255.
    EXPECT_EQ(p[2], std::clamp(128 + (x - 127), 0, 255));
    EXPECT_EQ(p[3], std::clamp(128 + ((255 - x) - 127), 0, 255));
    // Depth 8 doubles the distance from the calibration value: y = 150 gives 128 + 50 * 2 = 228,
    // while y = 30 gives -12 and is clamped to 0.
    EXPECT_EQ(p[4], std::clamp(128 + (y - 100) * 2, 0, 255));
    EXPECT_EQ(p[5], 0) << "disabled";
    EXPECT_EQ(p[6], 0) << "no input";
    if (i > 0) {
      // The largest step between neighbouring reports is taken for the smoothed output and for its
      // raw axis. No exact formula is checked for smoothing, just that it moves in smaller steps.
      smoothStep = std::max(smoothStep, std::abs(p[7] - outputs[i - 1][7]));
      rawStep = std::max(rawStep, std::abs(axes[i][4] - axes[i - 1][4]));
    }
  }
  EXPECT_LT(smoothStep, rawStep) << "smoothing calms the output";
}

TEST_F(SimStreams, MidiOutputsFollowTheirProcessInput) {
  hid_device* dev = AddAndOpen("sim:1");
  SendProcess(dev, 0, 1, 0, 0, 127, 0, 0);
  // Continuous controller 0..127 from Process 0; a trigger at 128 from Process 0;
  // a disabled module; a module without input.
  SendBytes(dev, {0xC2, 2, 0, 1, 0, 0, 1, 0, 7, 0, 127});
  SendBytes(dev, {0xC2, 2, 1, 1, 0, 0, 0, 128, 0, 0, 0, 7, 100, 8, 0});
  SendBytes(dev, {0xC2, 2, 2, 0, 0, 0, 1, 0, 7, 0, 127});
  SendBytes(dev, {0xC2, 2, 3, 1, 0xFF, 0, 1, 0, 7, 0, 127});
  Send(dev, {0xB2, 1});
  Send(dev, {0xB3, 1});
  const std::vector<Bytes> reports = Collect(dev, 4000);
  const std::vector<Bytes> process = OfCode(reports, 0xB2);
  const std::vector<Bytes> midi = OfCode(reports, 0xB3);
  ASSERT_EQ(process.size(), midi.size());
  bool triggered = false, quiet = false;
  for (std::size_t i = 0; i < midi.size(); ++i) {
    const int p = process[i][2];
    // All ten MIDI modules are reported, though just four were set here.
    ASSERT_EQ(midi[i][1], 10);
    // The range 0 to 255 is scaled to 0 to 127. The tolerance of 0.5 admits rounding to the
    // nearest number: p = 128 gives 63.75 and is sent as 64.
    EXPECT_NEAR(midi[i][2], p * 127 / 255.0, 0.5);
    EXPECT_EQ(midi[i][3], p >= 128 ? 127 : 0);
    EXPECT_EQ(midi[i][4], 0);
    EXPECT_EQ(midi[i][5], 0);
    // Remembers that both sides of the threshold occurred. If the hand had stayed on one side, the
    // comparison above would have tested half the rule.
    triggered |= midi[i][3] == 127;
    quiet |= midi[i][3] == 0;
  }
  EXPECT_TRUE(triggered && quiet) << "the hand crosses the threshold both ways";
}

} // namespace
