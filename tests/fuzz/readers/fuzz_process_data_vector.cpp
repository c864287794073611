// Any bytes as a Process module reported by the receiver. Encoding the record
// again gives the first six bytes back (missing ones as zero), with the invert
// flag normalised.
#include "module_process.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const DataVector received(data, data + size);
    ModuleProcess process;
    process.FromDataVector(received);
    DataVector expected(received.begin(), received.begin() + static_cast<long>(std::min<std::size_t>(size, 6)));
    expected.resize(6, 0);
    expected[2] = expected[2] != 0 ? 1 : 0;
    DataVector sent;
    process.ToDataVector(sent);
    if (sent != expected)
        std::abort();
    return 0;
}
