// Intel HEX text for test images: 16-byte data records from address 0, an
// extended linear address record at each 64 KiB boundary, and the end record.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

inline std::string HexRecord(unsigned type, unsigned address, const std::vector<unsigned char>& data)
{
    char field[16];
    std::snprintf(field, sizeof field, ":%02X%04X%02X", static_cast<unsigned>(data.size()),
                  address & 0xFFFF, type);
    std::string line = field;
    unsigned sum = static_cast<unsigned>(data.size()) + (address & 0xFF) + ((address >> 8) & 0xFF) + type;
    for (unsigned char byte : data) {
        std::snprintf(field, sizeof field, "%02X", byte);
        line += field;
        sum += byte;
    }
    std::snprintf(field, sizeof field, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return line + field + "\n";
}

inline std::string HexTextOf(const std::vector<unsigned char>& image)
{
    std::string text;
    for (std::size_t at = 0; at < image.size(); at += 16) {
        if (at > 0 && at % 0x10000 == 0) {
            const unsigned upper = static_cast<unsigned>(at >> 16);
            text += HexRecord(4, 0, {static_cast<unsigned char>(upper >> 8), static_cast<unsigned char>(upper)});
        }
        const std::size_t end = std::min(at + 16, image.size());
        text += HexRecord(0, static_cast<unsigned>(at), {image.begin() + static_cast<long>(at),
                                                         image.begin() + static_cast<long>(end)});
    }
    return text + HexRecord(1, 0, {});
}

// An image of `size` bytes (a multiple of 16) whose first 24,560 bytes sum to
// `checksum` modulo 65,536: the sum is spread over the first bytes, the rest is zero.
inline std::vector<unsigned char> ImageWithChecksum(std::size_t size, unsigned checksum)
{
    std::vector<unsigned char> image(size, 0);
    for (std::size_t at = 0; at < size && checksum > 0; ++at) {
        const unsigned byte = checksum > 0xFF ? 0xFF : checksum;
        image[at] = static_cast<unsigned char>(byte);
        checksum -= byte;
    }
    return image;
}
