#include "common/RandomName.h"

#include <random>
#include <string_view>

#include <sys/random.h>

namespace common {

std::string RandomLetters(std::size_t count)
{
    constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string bytes(count, '\0');
    if (::getrandom(bytes.data(), count, 0) != static_cast<ssize_t>(count)) {
        // Without the system call (an old kernel or a sandbox that forbids it) the library's
        // device serves.
        std::random_device device;
        for (char& b : bytes)
            b = static_cast<char>(device());
    }
    std::string letters(count, 'x');
    for (std::size_t i = 0; i < count; ++i)
        letters[i] = kLetters[static_cast<unsigned char>(bytes[i]) % kLetters.size()];
    return letters;
}

} // namespace common
