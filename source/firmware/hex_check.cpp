#include "hex_check.h"

#include "hex_digit.h"

#include <fstream>
#include <vector>

namespace {

constexpr unsigned kDataType = 0;
constexpr unsigned kEndOfFileType = 1;
constexpr unsigned kLastRecordType = 5;
// Data bytes of each record type but data: end of file, extended segment
// address, start segment address, extended linear address, start linear address.
constexpr unsigned kTypeByteCounts[] = {0, 0, 2, 4, 2, 4};
// Byte count, two address bytes, type and checksum.
constexpr std::size_t kRecordOverhead = 5;

// The bytes written after the colon, or an explanation of why they are not bytes.
bool DecodePairs(const std::string& digits, std::vector<unsigned>& bytes, std::string& reason)
{
    if (digits.size() % 2 != 0) {
        reason = "odd number of hex digits";
        return false;
    }
    for (std::size_t at = 0; at < digits.size(); at += 2) {
        const int high = HexDigitValue(digits[at]);
        const int low = HexDigitValue(digits[at + 1]);
        if (high < 0 || low < 0) {
            // Counted from 1 with the colon as character 1.
            const std::size_t column = at + (high < 0 ? 2 : 3);
            reason = "character " + std::to_string(column) + " is not a hex digit";
            return false;
        }
        bytes.push_back(static_cast<unsigned>(high * 16 + low));
    }
    return true;
}

// Checks one non-empty line; sets `endOfFile` when it is the end-of-file record.
bool CheckRecord(const std::string& line, bool& endOfFile, std::string& reason)
{
    if (line[0] != ':') {
        reason = "does not start with ':'";
        return false;
    }
    std::vector<unsigned> bytes;
    if (!DecodePairs(line.substr(1), bytes, reason))
        return false;
    if (bytes.size() < kRecordOverhead) {
        reason = "record too short";
        return false;
    }
    if (bytes.size() != bytes[0] + kRecordOverhead) {
        reason = "byte count " + std::to_string(bytes[0]) + " does not match the " +
                 std::to_string(bytes.size() - kRecordOverhead) + " data bytes of the line";
        return false;
    }
    const unsigned type = bytes[3];
    if (type > kLastRecordType) {
        reason = "unknown record type " + std::to_string(type);
        return false;
    }
    if (type != kDataType && bytes[0] != kTypeByteCounts[type]) {
        reason = "record type " + std::to_string(type) + " with " + std::to_string(bytes[0]) + " data bytes";
        return false;
    }
    unsigned sum = 0;
    for (unsigned byte : bytes)
        sum += byte;
    if (sum % 256 != 0) {
        reason = "record checksum does not match";
        return false;
    }
    endOfFile = type == kEndOfFileType;
    return true;
}

HexFileCheck Refused(int line, std::string reason)
{
    return {false, {line, std::move(reason)}};
}

} // namespace

HexFileCheck CheckHexText(std::istream& in)
{
    std::string line;
    int number = 0;
    bool ended = false;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (ended)
            return Refused(number, "text after the end-of-file record");
        std::string reason;
        if (!CheckRecord(line, ended, reason))
            return Refused(number, reason);
    }
    if (in.bad())
        return Refused(0, "the file could not be read");
    if (!ended)
        return Refused(number + 1, "the file ends without its end-of-file record");
    return {true, {}};
}

HexFileCheck CheckHexFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Refused(0, "the file cannot be opened");
    return CheckHexText(in);
}
