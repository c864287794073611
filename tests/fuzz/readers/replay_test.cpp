// Replays a fuzz target's seed corpus and every crash input found so far, so a
// fault the fuzzer once found stays fixed. Built with the regular compiler; the
// target's own checks abort on a wrong result.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::size_t ReplayFolder(const fs::path& folder)
{
    std::size_t replayed = 0;
    if (!fs::is_directory(folder))
        return replayed;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().filename().string().front() == '.')
            continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++replayed;
    }
    return replayed;
}

TEST(FuzzReplay, SeedCorpusAndCrashInputs)
{
    EXPECT_GT(ReplayFolder(GY_FUZZ_CORPUS), 0u) << "empty seed corpus " << GY_FUZZ_CORPUS;
    ReplayFolder(GY_FUZZ_CRASHES);
}

} // namespace
