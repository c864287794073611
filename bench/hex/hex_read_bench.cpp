// Reads a large Intel HEX file with ReadHexImage and converts the same file to
// binary with srec_cat, prints both rates side by side and compares the image
// with srec_cat's binary byte for byte.
//   hex_read_bench [MiB]   (default 8 MiB of random data in 16-byte records)
#include "hex_image.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Reads the whole file into memory. A file that cannot be opened gives an empty image instead of
// an error, so the failure shows up only in Compare, as a difference in length.
FirmwareImage Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return FirmwareImage(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixed seed yields the same bytes for a given size, so repeated benchmark runs read the same
// data.
void WriteRandomBinary(const fs::path& path, std::size_t size)
{
    std::mt19937_64 random(20261216);
    std::vector<char> bytes(size);
    for (char& b : bytes)
        b = static_cast<char>(random());
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before srec_cat opens it.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
}

// The command goes through the shell, which is why callers put the paths in single quotes. Any
// status other than 0 counts as failure.
bool Run(const std::string& command)
{
    if (std::system(command.c_str()) == 0)
        return true;
    std::fprintf(stderr, "hex_read_bench: failed: %s\n", command.c_str());
    return false;
}

// Best of several runs: the least disturbed by other work on the machine.
double BestOf(const std::function<void()>& work)
{
    // Starts above any real duration, so the first run always replaces it.
    double best = 1e30;
    for (int run = 0; run < kRuns; ++run) {
        const Clock::time_point start = Clock::now();
        work();
        best = std::min(best, Seconds(start));
    }
    return best;
}

void PrintRate(const char* reader, double seconds, std::uintmax_t fileBytes, std::size_t imageBytes)
{
    std::printf("%-26s %9.4f s %12.1f MB/s %12.1f MB/s\n", reader, seconds, fileBytes / seconds / 1e6,
                imageBytes / seconds / 1e6);
}

int Compare(const FirmwareImage& ours, const FirmwareImage& theirs)
{
    // With both ends given, the search stops at the shorter image, so both iterators must be at
    // their end for a match. If ours has 100 bytes and theirs the same 100 plus 20 more, only the
    // first is, and the result is "DIFFERENT from byte 100 (100 vs 120 bytes)".
    const auto mismatch = std::mismatch(ours.begin(), ours.end(), theirs.begin(), theirs.end());
    if (mismatch.first == ours.end() && mismatch.second == theirs.end()) {
        std::printf("image compared with srec_cat's binary: identical, %zu bytes\n", ours.size());
        return 0;
    }
    std::printf("image compared with srec_cat's binary: DIFFERENT from byte %td (%zu vs %zu bytes)\n",
                mismatch.first - ours.begin(), ours.size(), theirs.size());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t mebibytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 8;
    // Text that is not a number parses as 0, which is raised to 1 MiB here.
    const std::size_t dataBytes = std::max<std::size_t>(mebibytes, 1) * 1024 * 1024;
    // The process id keeps benchmarks running at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("gy-hex-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string binary = (dir / "random.bin").string();
    const std::string hex = (dir / "random.hex").string();
    const std::string converted = (dir / "srec_cat.bin").string();

    WriteRandomBinary(binary, dataBytes);
    if (!Run("srec_cat '" + binary + "' -Binary -Output '" + hex + "' -Intel -Output_Block_Size 16")) {
        fs::remove_all(dir);
        return 1;
    }
    const std::uintmax_t hexBytes = fs::file_size(hex);
    std::printf("HEX file: %.1f MiB holding %zu MiB of random data in 16-byte records; best of %d runs\n\n",
                hexBytes / 1048576.0, dataBytes / 1048576, kRuns);
    std::printf("%-26s %11s %17s %17s\n", "reader", "time", "HEX bytes/s", "image bytes/s");

    FirmwareImage image;
    const double readSeconds = BestOf([&] { ReadHexImage(hex, image); });
    PrintRate("ReadHexImage", readSeconds, hexBytes, image.size());
    bool converts = true;
    // This time includes starting the shell and srec_cat and writing the output file, whereas
    // ReadHexImage runs inside this process.
    const double srecSeconds = BestOf([&] {
        // After one failure the && skips the command in the remaining runs, making them nearly
        // instant; the time is therefore printed only if converts is still true.
        converts = converts && Run("srec_cat '" + hex + "' -Intel -Output '" + converted + "' -Binary");
    });
    // Stays 1 when the conversion fails, so the exit status is 0 only for identical images.
    int result = 1;
    if (converts) {
        const FirmwareImage reference = Slurp(converted);
        PrintRate("srec_cat -Intel to -Binary", srecSeconds, hexBytes, reference.size());
        std::printf("\n");
        result = Compare(image, reference);
    }
    fs::remove_all(dir);
    return result;
}
