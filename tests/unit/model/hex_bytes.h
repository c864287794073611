// Byte tables for the format tests, written as hex text ("50 52 4F 43"),
// and the file form of a record to compare them with.
#pragma once

#include "byte_stream.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>

inline std::string Hex(const std::string& text)
{
    std::string bytes;
    std::string digits;
    for (char c : text) {
        if (c == ' ')
            continue;
        digits.push_back(c);
        if (digits.size() == 2) {
            bytes.push_back(static_cast<char>(std::stoi(digits, nullptr, 16)));
            digits.clear();
        }
    }
    if (!digits.empty())
        throw std::invalid_argument("odd number of hex digits: " + text);
    return bytes;
}

inline DataVector HexVector(const std::string& text)
{
    const std::string bytes = Hex(text);
    return DataVector(bytes.begin(), bytes.end());
}

inline std::string ToHex(const std::string& bytes)
{
    std::string text;
    char pair[4];
    for (unsigned char c : bytes) {
        std::snprintf(pair, sizeof pair, "%02X ", c);
        text += pair;
    }
    return text;
}

inline std::string ToHex(const DataVector& bytes)
{
    return ToHex(std::string(bytes.begin(), bytes.end()));
}

// The file form a record writes.
template <typename Record>
std::string FileForm(const Record& record)
{
    std::ostringstream out;
    record.WriteStream(out);
    return out.str();
}
