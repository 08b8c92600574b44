// The builder's model file as it lies on disc: one zlib stream around the model text. A file
// that does not unpack is refused with a reason; the text of one that does goes through the
// model text checks.

#include <cstdint>
#include <string>

#include "builder/core/ioFilePakagingPM.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/targets/ModelTextChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::filesystem::path file =
        fuzz::WriteScratchFile("model.kmf", fuzz::BytesOf(data, size));
    std::string text;
    const common::Status unpacked = builder::UnpackModelText(file, text);
    if (!unpacked.ok) {
        FUZZ_CHECK(!unpacked.message.empty(), "a refusal without a reason");
        return 0;
    }
    FUZZ_CHECK(text.size() <= builder::kMaxModelTextBytes, std::to_string(text.size()));
    fuzz::CheckModelText(text);
    return 0;
}
