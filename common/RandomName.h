#pragma once

#include <cstddef>
#include <string>

namespace common {

// `count` letters and digits drawn from the system's random source, for file names that no
// other program picks and nobody can foresee.
std::string RandomLetters(std::size_t count);

} // namespace common
