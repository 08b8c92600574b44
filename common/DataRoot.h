#pragma once

#include <filesystem>
#include <string>

namespace common {

// The name of the suite's data folder, under the user's documents folder or beside the programs.
inline constexpr const char* kDataFolderName = "Pelmora3DScanner";

// True when the suite is set up under `documentsFolder`: it holds the folder
// "Pelmora3DScanner" and that folder holds "settings". The settings folder is the one every
// program needs, so a bare or half-copied folder does not count.
bool IsSuiteSetUpIn(const std::filesystem::path& documentsFolder);

// The data root every program works under, with '/' separators and a trailing '/':
// "<documents>/Pelmora3DScanner/" when the suite is set up there, else
// "<programFolder>/Pelmora3DScanner/". An empty `documentsFolder` (a desktop without one)
// always gives the folder beside the program. No folder is created.
std::string ChooseDataRoot(const std::filesystem::path& documentsFolder,
                           const std::filesystem::path& programFolder);

// The folder of the running program file (from /proc/self/exe), with a trailing '/'.
std::string GetProgramFolder();

} // namespace common
