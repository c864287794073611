/*
 * Converts a Process module between its fields and two byte forms, both of which fix the order of
 * the same six values: enabled, input, invert, calibration, smooth, depth. The file form adds a
 * tag, a version and the name, which the device form does not carry. Both readers go through Reset
 * before storing values, so nothing of the earlier record survives a load.
 */
#include "module_process.h"

#include "record_io.h"

#include <tuple>

using namespace record_io;

namespace {

constexpr int kProcessVersion = 1;
constexpr int kDefaultCalibration = 127;

} // namespace

ModuleProcess::ModuleProcess()
{
    Reset();
}

void ModuleProcess::Reset()
{
    m_name.clear();
    m_enabled = 1;
    m_input = -1;
    m_invert = 0;
    m_calibration = kDefaultCalibration;
    m_smooth = 0;
    m_depth = 0;
}

int ModuleProcess::WriteStream(std::ostream& out) const
{
    WriteTag(out, "PROC");
    WriteInt(out, 2, kProcessVersion, kBigEndian);
    WriteName(out, m_name);
    for (int value : {m_enabled, m_input, m_invert, m_calibration, m_smooth, m_depth})
        WriteByte(out, value);
    return 1;
}

int ModuleProcess::ReadStream(std::istream& in)
{
    if (!ReadTag(in, "PROC"))
        return 0;
    // Only the low byte of the version counts, as it always has.
    if ((ReadInt(in, 2, kBigEndian) & 0xFF) != kProcessVersion || !in)
        return 0;
    // Reset waits until tag and version have matched, which keeps the old record intact on a
    // mismatch.
    Reset();
    m_name = ReadName(in);
    m_enabled = ReadByte(in);
    m_input = ReadIndexByte(in);
    m_invert = ReadByte(in);
    m_calibration = ReadByte(in);
    m_smooth = ReadByte(in);
    m_depth = ReadByte(in);
    return in ? 1 : 0;
}

int ModuleProcess::ToDataVector(DataVector& bytes) const
{
    // Invert collapses to 0 or 1, so 5 goes out as 1; the masked fields keep their low 8 bits, so
    // a depth of 300 goes out as 44.
    bytes = {static_cast<unsigned char>(m_enabled & 0xFF),
             IndexByte(m_input),
             static_cast<unsigned char>(m_invert != 0 ? 1 : 0),
             static_cast<unsigned char>(m_calibration & 0xFF),
             static_cast<unsigned char>(m_smooth & 0xFF),
             static_cast<unsigned char>(m_depth & 0xFF)};
    return 1;
}

int ModuleProcess::FromDataVector(const DataVector& bytes)
{
    // This also empties the name, and nothing below refills it, so a caller who needs it must save
    // it first.
    Reset();
    m_enabled = ByteAt(bytes, 0);
    m_input = IndexFromByte(ByteAt(bytes, 1));
    m_invert = ByteAt(bytes, 2);
    m_calibration = ByteAt(bytes, 3);
    m_smooth = ByteAt(bytes, 4);
    m_depth = ByteAt(bytes, 5);
    LogDataVector("Init Module Process from DataVector: 0x", bytes);
    return 1;
}

bool ModuleProcess::operator==(const ModuleProcess& other) const
{
    return std::tie(m_name, m_enabled, m_input, m_invert, m_calibration, m_smooth, m_depth)
        == std::tie(other.m_name, other.m_enabled, other.m_input, other.m_invert,
                    other.m_calibration, other.m_smooth, other.m_depth);
}
