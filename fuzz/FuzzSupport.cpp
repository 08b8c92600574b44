/*
 * Gives the fuzz targets one scratch folder per process, made on first use by a function-local
 * static and removed by its destructor at exit, and writes and reads whole files inside it.
 */
#include "fuzz/FuzzSupport.h"

#include <fstream>
#include <system_error>

#include <unistd.h>

#include "common/WholeFile.h"

namespace fuzz {

namespace {

struct Scratch {
    std::filesystem::path folder;

    Scratch()
    {
        std::error_code ec;
        // Memory-backed when the system has it: the targets write a file per input.
        std::filesystem::path base = "/dev/shm";
        if (!std::filesystem::is_directory(base, ec))
            base = std::filesystem::temp_directory_path();
        // mkdtemp fills in the trailing XXXXXX in place, so afterwards the string names the folder
        // it made; a failure aborts through Fail.
        std::string pattern = (base / "scan-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            Fail("mkdtemp", pattern, __FILE__, __LINE__);
        folder = pattern;
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

} // namespace

const std::filesystem::path& ScratchFolder()
{
    static const Scratch scratch;
    return scratch.folder;
}

std::filesystem::path WriteScratchFile(const std::filesystem::path& name, std::string_view bytes)
{
    const std::filesystem::path path = ScratchFolder() / name;
    std::error_code ec;
    // Errors are ignored here: a folder that cannot be made shows up as the stream failing, which
    // the check below catches.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    FUZZ_CHECK(out.good(), "cannot write " + path.string());
    return path;
}

std::string ReadWholeFile(const std::filesystem::path& path)
{
    common::Result<std::string> read = common::ReadWholeFile(path);
    // Any read failure yields an empty string, so an unreadable file looks the same as an empty
    // one.
    return read.status.ok ? std::move(read.value) : std::string();
}

} // namespace fuzz
