#include "developer_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A picked file counts only up to the size limit: a HEX record at its start is
// read while the file is within the limit and ignored once it is beyond.
TEST(ReadPickedHexFile, AFileBeyondTheSizeLimitGivesTheEmptyImage)
{
    char pattern[] = "/tmp/gy_picked_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/big.hex";
    for (const std::uintmax_t size : {kMaxPickedHexFileBytes, kMaxPickedHexFileBytes + 1}) {
        SCOPED_TRACE(size);
        std::ofstream(path, std::ios::binary) << ":10000000000102030405060708090A0B0C0D0E0F78\n";
        fs::resize_file(path, size);

        const FirmwareImage image = ReadPickedHexFile(path);

        EXPECT_EQ(image.size(), size == kMaxPickedHexFileBytes ? 16u : 0u);
    }
    fs::remove_all(pattern);
}

} // namespace
