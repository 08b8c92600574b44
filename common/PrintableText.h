#pragma once

#include <string>
#include <string_view>

namespace common {

// Text taken from a file for a message: printable ASCII stays as it is, every other byte is
// written as \xNN, so a damaged or binary field shows what it holds instead of replacement
// characters, and a backslash is doubled so the escapes stay unambiguous.
std::string EscapeForMessage(std::string_view bytes);

// True when the start of a file is plainly not text: it holds a NUL, or more than a tenth of its
// first bytes are control characters or bytes that do not form UTF-8. Only the first
// kTextProbeLength bytes are looked at.
inline constexpr std::size_t kTextProbeLength = 512;
bool LooksBinary(std::string_view bytes);

} // namespace common
