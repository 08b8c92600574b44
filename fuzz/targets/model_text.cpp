// The builder's model file reader on the unpacked text: a refused text leaves the store as it
// was, an accepted one keeps the header and texture limits.

#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "fuzz/targets/ModelTextChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    fuzz::CheckModelText(fuzz::BytesOf(data, size));
    return 0;
}
