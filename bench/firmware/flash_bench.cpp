// Flashes a 24,560-byte image into the simulated receiver through the boot
// loader sequence, on the real clock, and compares the time with the pace the
// protocol itself sets: one download report every 10 ms (header, blocks, end)
// plus the sequence's two fixed 1 s waits, plus the receiver's own flash erase.
//
// Usage: build/bin/flash_bench [runs]
#include "boot_loader_sequence.h"
#include "gysim.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kPath = "bench-receiver";
constexpr std::size_t kImageSize = 24560;

class QuietReporter : public FlashReporter {
public:
    void Status(const std::string&) override {}
    void Progress(int, const std::string&) override {}
    void Message(const std::string& text, const std::string& caption, Icon) override
    {
        lastCaption = caption;
        lastText = text;
    }
    bool Ask(const std::string&, const std::string&) override { return false; }

    std::string lastCaption;
    std::string lastText;
};

FirmwareImage RandomImage()
{
    std::mt19937 random(2024);
    FirmwareImage image(kImageSize);
    for (unsigned char& byte : image)
        byte = static_cast<unsigned char>(random());
    return image;
}

// Waits for a receiver that was reset to come back on the bus.
bool Reconnect(UsbLink& link)
{
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
        if (link.Connect(kPath))
            return true;
        SleepMilliseconds(50);
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    gysim::Reset();
    gysim::ReceiverConfig config;
    config.path = kPath;
    if (!gysim::AddReceiver(config)) {
        std::fprintf(stderr, "cannot add the simulated receiver\n");
        return 1;
    }

    const FirmwareImage image = RandomImage();
    const int blocks = static_cast<int>((image.size() + kDownloadBlockSize - 1) / kDownloadBlockSize);
    const double reportsMs = (blocks + 2) * BootLoaderSequence::kPollMs;
    const double fixedWaitsMs = 2 * BootLoaderSequence::kSettleMs;
    const double paceMs = reportsMs + fixedWaitsMs + gysim::kFlashEraseDelayMs;

    std::printf("image %zu bytes, %d blocks\n", image.size(), blocks);
    std::printf("pace: %d reports x %d ms = %.0f ms, fixed waits %.0f ms, receiver's erase %d ms: %.0f ms\n",
                blocks + 2, BootLoaderSequence::kPollMs, reportsMs, fixedWaitsMs, gysim::kFlashEraseDelayMs,
                paceMs);
    std::vector<double> times;
    for (int run = 1; run <= runs; ++run) {
        UsbLink link;
        if (!Reconnect(link)) {
            std::fprintf(stderr, "the receiver did not come back\n");
            return 1;
        }
        QuietReporter reporter;
        const auto start = Clock::now();
        const FlashResult result = BootLoaderSequence(&link, reporter).FlashImage(image);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (result.outcome != FlashOutcome::Flashed) {
            std::fprintf(stderr, "run %d failed: %s: %s\n", run, reporter.lastCaption.c_str(),
                         reporter.lastText.c_str());
            return 1;
        }
        times.push_back(ms);
        std::printf("run %d: %.0f ms, %.3f x pace (%.3f x without the receiver's erase)\n", run, ms, ms / paceMs,
                    (ms - gysim::kFlashEraseDelayMs) / (paceMs - gysim::kFlashEraseDelayMs));
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("median: %.0f ms, %.3f x pace; target <= 1.05 x\n", median, median / paceMs);
    return 0;
}
