#include "hex_check.h"

#include "hex_digit.h"

#include <cstdio>
#include <fstream>
#include <vector>

namespace {

constexpr unsigned kDataType = 0;
constexpr unsigned kEndOfFileType = 1;
constexpr unsigned kExtendedSegmentType = 2;
constexpr unsigned kExtendedLinearType = 4;
constexpr unsigned kLastRecordType = 5;
// Data bytes of each record type but data: end of file, extended segment
// address, start segment address, extended linear address, start linear address.
constexpr unsigned kTypeByteCounts[] = {0, 0, 2, 4, 2, 4};
// Byte count, two address bytes, type and checksum.
constexpr std::size_t kRecordOverhead = 5;
// The image reader takes 16 bytes from each record of 15 to 43 data bytes.
constexpr std::size_t kImageRecordBytes = 16;
constexpr std::size_t kLongestReadRecord = 43;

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

// Checks one non-empty line and decodes its bytes.
bool CheckRecord(const std::string& line, std::vector<unsigned>& bytes, std::string& reason)
{
    if (line[0] != ':') {
        reason = "does not start with ':'";
        return false;
    }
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
    return true;
}

std::string Hex(unsigned long value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%04lX", value);
    return text;
}

// What the image reader makes of a data record of `count` bytes other than 16.
std::string MisreadRecordReason(std::size_t count)
{
    const std::string start = "a record of " + std::to_string(count) + " data bytes, which the image reader would ";
    if (count < kImageRecordBytes - 1 || count > kLongestReadRecord)
        return start + "skip (it takes only records of 16 data bytes)";
    if (count == kImageRecordBytes - 1)
        return start + "pad to 16 with its checksum byte (it takes only records of 16 data bytes)";
    return start + "cut to its first 16 bytes (it takes only records of 16 data bytes)";
}

// Follows the addresses of the data records: the image reader puts each
// record's 16 bytes after the previous record's whatever its address says, so
// the file is read as it describes itself only when every data record holds
// 16 bytes at the address right after the previous one.
class ImageLayout {
public:
    bool Take(const std::vector<unsigned>& bytes, std::string& reason)
    {
        const unsigned type = bytes[3];
        if (type == kExtendedSegmentType)
            m_base = Word(bytes, 4) << 4;
        else if (type == kExtendedLinearType)
            m_base = Word(bytes, 4) << 16;
        if (type != kDataType || bytes[0] == 0)
            return true;
        if (bytes[0] != kImageRecordBytes) {
            reason = MisreadRecordReason(bytes[0]);
            return false;
        }
        const unsigned long address = m_base + Word(bytes, 1);
        if (m_started && address != m_next) {
            reason = AddressReason(address);
            return false;
        }
        m_started = true;
        m_dataBase = m_base;
        m_next = address + kImageRecordBytes;
        return true;
    }

private:
    static unsigned long Word(const std::vector<unsigned>& bytes, std::size_t at)
    {
        return bytes[at] * 256ul + bytes[at + 1];
    }

    std::string AddressReason(unsigned long address) const
    {
        if (m_base != m_dataBase)
            return "data in another address segment (" + Hex(address) + ") than the records before it, which end at " +
                   Hex(m_next);
        if (address > m_next)
            return "address " + Hex(address) + " does not follow the previous record: a gap after " + Hex(m_next);
        return "address " + Hex(address) + " does not follow the previous record: it overlaps the data before " +
               Hex(m_next);
    }

    bool m_started = false;
    unsigned long m_base = 0;
    unsigned long m_dataBase = 0;
    unsigned long m_next = 0;
};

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
    ImageLayout layout;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (ended)
            return Refused(number, "text after the end-of-file record");
        std::string reason;
        std::vector<unsigned> bytes;
        if (!CheckRecord(line, bytes, reason) || !layout.Take(bytes, reason))
            return Refused(number, reason);
        ended = bytes[3] == kEndOfFileType;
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
