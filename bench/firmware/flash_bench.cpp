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

// Notes when the transfer began (its progress starts at 0 with the image's
// checksum) and when it ended (the progress reaches 100).
class QuietReporter : public FlashReporter {
public:
    void Status(const std::string&) override {}
    void Progress(int percent, const std::string& message) override
    {
        if (percent == 0 && message.rfind("Sending Firmware", 0) == 0)
            transferStart = Clock::now();
        else if (percent == 100)
            transferEnd = Clock::now();
    }
    void Message(const std::string& text, const std::string& caption, Icon) override
    {
        lastCaption = caption;
        lastText = text;
    }
    bool Ask(const std::string&, const std::string&) override { return false; }

    double TransferMs() const { return std::chrono::duration<double, std::milli>(transferEnd - transferStart).count(); }

    std::string lastCaption;
    std::string lastText;
    Clock::time_point transferStart;
    Clock::time_point transferEnd;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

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
    std::printf("transfer pace: %d passes of %d ms, one report each: %.0f ms\n", blocks + 2,
                BootLoaderSequence::kPollMs, reportsMs);
    std::vector<double> times;
    std::vector<double> transfers;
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
        transfers.push_back(reporter.TransferMs());
        std::printf("run %d: %.0f ms, %.3f x pace; transfer %.0f ms, %.3f x its pace\n", run, ms, ms / paceMs,
                    transfers.back(), transfers.back() / reportsMs);
    }
    const double median = Median(times);
    const double transferMedian = Median(transfers);
    std::printf("median: %.0f ms, %.3f x pace; transfer %.0f ms, %.3f x its pace; target <= 1.05 x\n", median,
                median / paceMs, transferMedian, transferMedian / reportsMs);
    return 0;
}
