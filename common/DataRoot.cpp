/*
 * Picks the folder the suite's programs keep their data in. It prefers the documents folder when
 * the data folder there holds "settings", and otherwise falls back to the program's own folder.
 */
#include "common/DataRoot.h"

#include <system_error>

namespace common {

namespace {

std::string WithTrailingSlash(std::string folder)
{
    // Adds '/' only when it is missing: "/opt/app" becomes "/opt/app/", and an empty string
    // becomes "/".
    if (folder.empty() || folder.back() != '/')
        folder.push_back('/');
    return folder;
}

} // namespace

bool IsSuiteSetUpIn(const std::filesystem::path& documentsFolder)
{
    if (documentsFolder.empty())
        return false;
    std::error_code ec;
    // With error_code, an unreadable path gives false instead of throwing.
    return std::filesystem::is_directory(documentsFolder / kDataFolderName / "settings", ec);
}

std::string ChooseDataRoot(const std::filesystem::path& documentsFolder,
                           const std::filesystem::path& programFolder)
{
    const std::filesystem::path base =
        IsSuiteSetUpIn(documentsFolder) ? documentsFolder : programFolder;
    return WithTrailingSlash((base / kDataFolderName).lexically_normal().generic_string());
}

std::string GetProgramFolder()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return WithTrailingSlash(std::filesystem::current_path(ec).generic_string());
    return WithTrailingSlash(exe.parent_path().generic_string());
}

} // namespace common
