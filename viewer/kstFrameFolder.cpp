/*
 * Reads and writes frame folders whose JPEG files are named 0.jpg, 1.jpg and so on, and cleans up
 * after an export. CountFrameFiles finds the unbroken run of frames from 0, and FrameGapText
 * reports numbered frames beyond the first gap. ReadFrameFile and WriteWholeFile move whole files,
 * and RemoveExportedFrames undoes what an export wrote into a folder made by CreateNewFolder.
 * Failures come back as Status messages naming the path and the system's error text, or as
 * ready-made sentences.
 */
#include "viewer/kstFrameFolder.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "common/AtomicFile.h"
#include "common/WholeFile.h"

using namespace common;

namespace viewer {

namespace {

Status FailFile(const char* action, const std::filesystem::path& path, int error)
{
    return Status::Fail(std::string("Cannot ") + action + " " + path.string() + ": " +
                        std::strerror(error) + ".");
}

} // namespace

std::string FrameFileName(int index, const std::string& extension)
{
    return std::to_string(index) + extension;
}

int CountFrameFiles(const std::filesystem::path& folder)
{
    int count = 0;
    std::error_code ec;
    // The error_code overload returns false instead of throwing, so a missing or unreadable folder
    // counts 0. With 0.jpg, 1.jpg and 3.jpg present, the count is 2.
    while (std::filesystem::is_regular_file(folder / FrameFileName(count, ".jpg"), ec))
        ++count;
    return count;
}

std::string FrameGapText(const std::filesystem::path& folder, int count)
{
    int later = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".jpg") != 0)
            continue;
        const std::string digits = name.substr(0, name.size() - 4);
        int number = 0;
        const auto [stop, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), number);
        // Only names as the frames are written: no sign, no leading zero.
        if (error != std::errc{} || stop != digits.data() + digits.size() ||
            FrameFileName(number, "") != digits || number <= count)
            continue;
        std::error_code typeError;
        if (it->is_regular_file(typeError))
            ++later;
    }
    if (later == 0)
        return {};
    // With count 2 and 3.jpg and 5.jpg present, this gives "Frames stop at 1: …/2.jpg is missing,
    // so the 2 frames numbered after it are not loaded."
    return "Frames stop at " + std::to_string(count - 1) + ": " +
           (folder / FrameFileName(count, ".jpg")).string() + " is missing, so the " +
           std::to_string(later) + (later == 1 ? " frame" : " frames") + " numbered after it " +
           (later == 1 ? "is" : "are") + " not loaded.";
}

Result<FrameBytes> ReadFrameFile(const std::filesystem::path& path)
{
    Result<FrameBytes> result;
    InputFile file;
    if (result.status = file.Open(path); !result.status.ok)
        return result;
    // The buffer is sized from StatedSize at open; bytes added to the file after that are not
    // read.
    FrameBytes bytes(static_cast<std::size_t>(file.StatedSize()));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.Descriptor(), bytes.data() + done, bytes.size() - done);
        // A read interrupted by a signal is retried and does not count as a failure.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            result.status = FailFile("read", path, errno);
            return result;
        }
        if (got == 0)
            break; // the file shrank while we read it; keep what is there
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    result.value = std::move(bytes);
    return result;
}

Status WriteWholeFile(const std::filesystem::path& path, const FrameBytes& bytes)
{
    AtomicFile file;
    if (Status opened = file.Open(path); !opened.ok)
        return opened;
    file.Write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The result is Commit's status; an open that fails returns before anything is written.
    return file.Commit();
}

std::string RemoveExportedFrames(const ExportedFrames& exported)
{
    if (exported.folder.empty())
        return {};
    int left = 0;
    std::error_code firstError;
    for (int i = 0; i < exported.count; ++i) {
        std::error_code ec;
        // The error_code overload reports no error for a file that is already gone, so only files
        // that exist but cannot be removed count as left.
        std::filesystem::remove(exported.folder / FrameFileName(i, exported.extension), ec);
        if (ec) {
            if (left == 0)
                firstError = ec;
            ++left;
        }
    }
    // While any frame remains, the folder is not touched, since it still holds files of the
    // export.
    if (left > 0)
        return std::to_string(left) + " of the " + std::to_string(exported.count) +
               " frames written are left in " + exported.folder.string() +
               ": they could not be removed (" + firstError.message() + ").";
    // Only an empty folder goes: whatever else is in it is not the export's.
    std::error_code ec;
    // Removing a folder that still holds other files fails, which keeps them, and the message then
    // says the folder stays.
    std::filesystem::remove(exported.folder, ec);
    const std::string frames =
        std::to_string(exported.count) + (exported.count == 1 ? " frame" : " frames");
    if (ec)
        return "The " + frames + " written " + (exported.count == 1 ? "was" : "were") +
               " removed; the folder " + exported.folder.string() + " stays (" + ec.message() +
               ").";
    if (exported.count == 0)
        return "The folder " + exported.folder.string() + " made for them was removed.";
    return "The folder and the " + frames + " written to it were removed.";
}

Status CreateNewFolder(const std::filesystem::path& folder)
{
    // mkdir fails with EEXIST on an existing folder, so success means the folder is new; the 0777
    // mode is narrowed by the process umask.
    if (::mkdir(folder.c_str(), 0777) != 0)
        return FailFile("create the folder", folder, errno);
    return Status::Ok();
}

} // namespace viewer
