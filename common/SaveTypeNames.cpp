/*
 * Works out save-dialog file names: TypeLineExtension takes a type line's extension, which
 * NameForChosenType puts in the name box when the type changes and WithExtension adds to the name
 * finally chosen unless already there.
 */
#include "common/SaveTypeNames.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace common {

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    // The four-iterator form also compares lengths, so ".rs" never matches ".rsd".
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

} // namespace

std::string TypeLineExtension(const std::string& typeLine)
{
    const std::size_t open = typeLine.rfind('(');
    const std::size_t close = typeLine.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return {};
    const std::string patterns = typeLine.substr(open + 1, close - open - 1);
    const std::size_t start = patterns.find_first_not_of(' ');
    if (start == std::string::npos)
        return {};
    // With one pattern find gives npos, and the huge count makes substr take the rest.
    const std::string first = patterns.substr(start, patterns.find(' ', start) - start);
    const std::size_t dot = first.rfind('.');
    // "*" or "*." names no extension; "*.jp?" is a pattern, not one extension.
    if (dot == std::string::npos || dot + 1 == first.size() ||
        first.find_first_of("*?[", dot) != std::string::npos)
        return {};
    return first.substr(dot);
}

std::string NameForChosenType(const std::string& typed, const std::string& extension)
{
    const std::size_t slash = typed.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (extension.empty() || nameStart == typed.size())
        return typed;
    const std::size_t dot = typed.rfind('.');
    // "shots.d/frame" with ".ply": the dot (5) lies before nameStart (8), so ".ply" is appended.
    if (dot == std::string::npos || dot < nameStart)
        return typed + extension;
    return typed.substr(0, dot) + extension;
}

std::string WithExtension(const std::string& chosen, const std::string& extension)
{
    const std::string present = std::filesystem::path(chosen).extension().string();
    // "a.rsd.bak" has ".bak", so it becomes "a.rsd.bak.rsd".
    return SameIgnoringCase(present, extension) ? chosen : chosen + extension;
}

} // namespace common
