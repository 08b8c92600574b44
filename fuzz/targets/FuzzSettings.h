#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"

// The settings files are written by the programs and read back at the next start, so whatever a
// reader accepts must save, and what was saved must read again and save to the same text.
namespace fuzz {

// `read(value)` reads the file at `file` into `value` and tells whether it was accepted;
// `write(value)` saves it to the same file and tells whether that worked.
template <class Value, class Read, class Write>
void CheckSettingsRoundTrip(std::string_view bytes, const std::filesystem::path& file, Read read,
                            Write write)
{
    WriteScratchFile(std::filesystem::relative(file, ScratchFolder()), bytes);
    Value value{};
    if (!read(value))
        return;
    FUZZ_CHECK(write(value), "accepted settings do not save");
    const std::string saved = ReadWholeFile(file);
    Value again{};
    FUZZ_CHECK(read(again), "saved settings do not read back:\n" + saved);
    FUZZ_CHECK(write(again), "settings read back do not save");
    FUZZ_CHECK(ReadWholeFile(file) == saved, "saving again wrote another text:\n" + saved);
}

} // namespace fuzz
