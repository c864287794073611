// Helpers shared by the record readers and writers of the model: tags, names,
// single bytes and the log line of a decoded device form.
#pragma once

#include "byte_stream.h"

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>

namespace record_io {

// Longest name or list a one-byte count can describe.
constexpr std::size_t kMaxCount = 255;

void WriteTag(std::ostream& out, const char (&tag)[5]);
// True when the next four bytes are `tag`.
bool ReadTag(std::istream& in, const char (&tag)[5]);

// One-byte length, then the first min(length, 255) bytes of the name.
void WriteName(std::ostream& out, const std::string& name);
std::string ReadName(std::istream& in);

void WriteByte(std::ostream& out, int value);
int ReadByte(std::istream& in);
// A byte where FF stands for "none" (-1).
int ReadIndexByte(std::istream& in);
int IndexFromByte(int byte);
// The byte a device form carries for an index, any negative value as FF.
unsigned char IndexByte(int index);

// Byte `index` of a device form, zero past its end.
int ByteAt(const DataVector& bytes, std::size_t index);

// Prints `prefix`, then the first ten bytes as "%02x ", then a newline, on
// standard output, unless SetDataVectorLogQuiet(true) was called.
void LogDataVector(const char* prefix, const DataVector& bytes);
// gyusb-tool keeps its standard output for results: the editor's diagnostic
// lines of decoded modules would mix with the lines of preset diff.
void SetDataVectorLogQuiet(bool quiet);

} // namespace record_io
