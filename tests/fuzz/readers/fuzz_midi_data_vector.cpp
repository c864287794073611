// Any bytes as a MIDI module reported by the receiver. The decoded record must
// encode again into a device form of 4 to 14 bytes, and when the file form
// reads back it must give the same record.
#include "module_midi.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    ModuleMidi midi;
    midi.FromDataVector(DataVector(data, data + size));
    DataVector sent;
    midi.ToDataVector(sent);
    if (sent.size() < 4 || sent.size() > 14)
        std::abort();
    std::stringstream file;
    midi.WriteStream(file);
    ModuleMidi read;
    if (read.ReadStream(file) == 1 && read != midi)
        std::abort();
    return 0;
}
