// The check a firmware file passes before any of it is sent to a receiver:
// every line must be a well-formed Intel HEX record whose own checksum adds
// up, and the file must end with its end-of-file record. A receiver flashed
// with a damaged or cut-off file does not start again, so the check refuses
// such a file whole instead of sending the lines that look usable.
//
// Error contract: nothing throws. The result names the first line at fault.
#pragma once

#include <istream>
#include <string>

struct HexFileProblem
{
    // 1-based line number; 0 when the file could not be read at all.
    int line = 0;
    std::string reason;
};

struct HexFileCheck
{
    bool ok = false;
    HexFileProblem problem;
};

// Lines end with a line feed, optionally after a carriage return; empty lines
// are allowed. A record is ':' followed by hex digit pairs: byte count,
// address (two bytes), type (00 to 05), the data and a checksum that makes the
// sum of all its bytes 0 modulo 256. Records other than data carry the number
// of bytes their type has (none for the end-of-file record). Nothing but an empty line may follow the
// end-of-file record (type 01).
// The file must also be read by the image reader as it describes itself: from
// the first data record on, every data record holds 16 bytes at the address
// right after the previous one (extended address records included), so a
// record the reader would cut, pad or skip, a gap, an overlap or data in
// another address segment is refused at its line.
HexFileCheck CheckHexText(std::istream& in);
HexFileCheck CheckHexFile(const std::string& path);
