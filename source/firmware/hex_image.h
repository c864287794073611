// Firmware images from Intel HEX files, and the checksum the receiver reports
// after a transfer. Standard library only.
//
// The image is not placed at the record addresses: it is the data of the
// file's full-length lines in file order. Every line of at least 41 characters
// before its line end, starting with ':', gives the 16 byte pairs after the
// colon, byte count, address and type (a 16-byte data record gives its data).
// Shorter lines (end-of-file, extended address, short data records) give
// nothing; a line of more than 99 characters, line feed included, is skipped
// whole. A pair that is not two hex digits repeats the line's previous byte (0
// at the start of the line).
#pragma once

#include <istream>
#include <string>
#include <vector>

using FirmwareImage = std::vector<unsigned char>;

// Bytes summed by the firmware update: the first 24,560 bytes of the image.
constexpr long kFirmwareChecksumLength = 0x5FF0;

// Replaces `image` with the image of the HEX text read from `in`.
// Returns false when the stream failed with a read error (the image then holds
// what was read before it); true otherwise, also when no line was usable.
bool ReadHexImage(std::istream& in, FirmwareImage& image);

// The same from a file. Returns false, with an empty image, when the file
// cannot be opened; callers that only flash an image check it is not empty.
bool ReadHexImage(const std::string& path, FirmwareImage& image);

// 16-bit wrapping sum of the first `length` bytes of `image`, of all of them
// when `length` is negative or not smaller than the image.
int ImageChecksum(const FirmwareImage& image, long length);
