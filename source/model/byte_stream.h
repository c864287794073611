// Fixed-width integers, fixed-length string fields and byte-vector conversions
// that every binary format of the editor is made of.
//
// Byte order flag: 0 is big-endian (preset files), anything else little-endian
// (report buffers). Integers are unsigned on the wire; a negative value is
// written as the low bytes of its two's complement and never sign-extended on
// reading.
//
// Error contract: the primitives never report stream errors. A read that runs
// past the end delivers zero for the bytes it could not read (never bytes left
// over from an earlier read) and leaves the stream in its failed state, which
// the record readers check after each record.
//
// All stream primitives share one scratch buffer, so they are not re-entrant;
// the editor calls them from the GUI thread only.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

using DataVector = std::vector<unsigned char>;

constexpr int kBigEndian = 0;
constexpr int kLittleEndian = 1;

// Reads `width` bytes (1 to 4) and combines them; width 0 or less gives 0.
uint32_t ReadInt(std::istream& in, int width, int order);

// Writes the low `width` bytes of `value`. Returns 1.
int WriteInt(std::ostream& out, int width, int64_t value, int order);

// Stores the low `width` bytes of `value` at `dest`. Returns 1.
int PutInt(unsigned char* dest, int width, int64_t value, int order);

// Appends up to `count` bytes read from `in` to `text`; stops early at the end
// of the stream. Returns 1.
int ReadString(std::istream& in, std::string& text, unsigned count);

// Writes a field of exactly `length` bytes: the start of `text`, then zeros. Returns 1.
int WriteString(std::ostream& out, const std::string& text, unsigned length);

void StringToBytes(const std::string& text, DataVector& bytes);
void BytesToString(const DataVector& bytes, std::string& text);

// Keeps the low 8 bits of each wide character; no character-set conversion.
std::string NarrowString(const std::wstring& wide);
