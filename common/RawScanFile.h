#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/RawScanFormat.h"
#include "common/Status.h"
#include "common/WholeFile.h"

namespace common {

// Reads the text of the raw scan file `path` for a reader whose grid holds `maxFrames` frames,
// reading no more of it than its header allows:
// - only a regular file is read (see InputFile);
// - a file whose first bytes are plainly not text is refused (NotRawScanFileText);
// - the header line is read first (it must end within kMaxRawScanHeaderBytes) and refused by
//   the rules both readers keep (RawScanHeaderRefusal); for a type other than 2 only the header
//   line is given, as nothing after it is read;
// - a file larger than its header allows (LargestRawScanBytes) is refused before its data is
//   read, and so is one that grows beyond that while it is read;
// - the text given ends at the first Ctrl-Z (RawScanReadableText).
// A refusal's message names the file (as `path` spells it) and the reason. `why`, when given,
// tells a file that could not be opened or read (steps Open and Read, for which the readers show
// their own box) from one that was refused.
Result<std::string> ReadRawScanFile(const std::filesystem::path& path, int32_t maxFrames,
                                    WholeFileFailure* why = nullptr);

} // namespace common
