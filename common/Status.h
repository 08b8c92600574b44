#pragma once

#include <string>
#include <utility>
#include <vector>

namespace common {

// The result of an operation that can fail for reasons outside the program's control
// (missing file, malformed data, full disk, cancel). `message` is one sentence fit to show
// the user as it is.
struct [[nodiscard]] Status {
    bool ok = true;
    std::string message;

    static Status Ok() { return {}; }
    static Status Fail(std::string text) { return {false, std::move(text)}; }
};

template <class T> struct [[nodiscard]] Result {
    T value{};
    Status status;
};

// Problems that do not stop a job; callers decide whether to show them.
using Warnings = std::vector<std::string>;

} // namespace common
