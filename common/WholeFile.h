#pragma once

#include <filesystem>
#include <string>

#include "common/Status.h"

namespace common {

// Why a whole-file read failed, for readers that word the failure their own way.
struct WholeFileFailure {
    enum class Step { None, Open, Read } step = Step::None;
    int error = 0; // errno of the failed call; EISDIR for a folder
};

// Reads every byte of `path` up to its end (files whose size the system does not know, such as
// those under /proc, included). The failure names the file and the system's reason; `why`, when
// given, receives the step that failed and its error number.
Result<std::string> ReadWholeFile(const std::filesystem::path& path,
                                  WholeFileFailure* why = nullptr);

} // namespace common
