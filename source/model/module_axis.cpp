/*
 * Saves an axis name as a tagged, versioned big-endian record and reads it back, checking tag,
 * version and stream before the name is replaced, and the stream again afterwards.
 */
#include "module_axis.h"

#include "byte_stream.h"
#include "record_io.h"

namespace {

constexpr int kAxisVersion = 1;

} // namespace

int ModuleAxis::WriteStream(std::ostream& out) const
{
    record_io::WriteTag(out, "AXIS");
    WriteInt(out, 2, kAxisVersion, kBigEndian);
    record_io::WriteName(out, m_name);
    return 1;
}

int ModuleAxis::ReadStream(std::istream& in)
{
    if (!record_io::ReadTag(in, "AXIS"))
        return 0;
    if ((ReadInt(in, 2, kBigEndian) & 0xFF) != kAxisVersion || !in)
        return 0;
    m_name = record_io::ReadName(in);
    return in ? 1 : 0;
}
