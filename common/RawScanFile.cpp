#include "common/RawScanFile.h"

#include "common/PrintableText.h"
#include "common/TextReader.h"

namespace common {

Result<std::string> ReadRawScanFile(const std::filesystem::path& path, int32_t maxFrames,
                                    WholeFileFailure* why)
{
    Result<std::string> result;
    WholeFileFailure local;
    WholeFileFailure& failure = why != nullptr ? *why : local;
    failure = {};
    const std::string name = path.string();
    auto fail = [&](Status status) {
        result.value.clear();
        result.status = std::move(status);
        return result;
    };
    auto refuse = [&](std::string message) { return fail(Status::Fail(std::move(message))); };

    InputFile file;
    if (Status opened = file.Open(path, &failure); !opened.ok)
        return fail(std::move(opened));
    std::string& bytes = result.value;
    if (Status read = file.ReadUpTo(bytes, kMaxRawScanHeaderBytes, &failure); !read.ok)
        return fail(std::move(read));
    if (LooksBinary(bytes))
        return refuse(NotRawScanFileText(name));

    // The header is read from the file's first bytes with the rules of the readers; when it
    // does not end within them, more of the file could change what it says.
    const std::size_t readable = RawScanReadableText(bytes).size();
    const bool textInHead = file.Ended() || readable < bytes.size();
    TextReader in;
    in.OpenText(bytes.substr(0, readable), name);
    RawScanHeaderLine header;
    std::string malformed;
    try {
        header = ReadRawScanHeaderLine(in);
    } catch (const TextReadError& e) {
        malformed = e.what();
    }
    if (in.Eof() && !textInHead)
        return refuse("Cannot read " + name + ": its header does not end within its first " +
                      std::to_string(kMaxRawScanHeaderBytes) + " bytes.");
    if (!malformed.empty())
        return refuse(std::move(malformed));
    if (header.ScanType != 2) {
        // The readers read nothing after such a type.
        bytes.resize(readable);
        return result;
    }
    if (std::string refusal = RawScanHeaderRefusal(header, name, maxFrames); !refusal.empty())
        return refuse(std::move(refusal));

    const uint64_t largest = LargestRawScanBytes(header, maxFrames);
    auto tooLarge = [&] {
        failure = {WholeFileFailure::Step::TooLarge, 0};
        return refuse("Cannot read " + name + ": it is larger than the " + std::to_string(largest) +
                      " bytes a raw scan with its header can hold.");
    };
    if (file.StatedSize() > largest)
        return tooLarge();
    if (!textInHead) {
        // One byte beyond the largest size tells a file that grew while it was read.
        if (Status read = file.ReadUpTo(bytes, static_cast<std::size_t>(largest) + 1, &failure);
            !read.ok)
            return fail(std::move(read));
        if (bytes.size() > largest)
            return tooLarge();
    }
    bytes.resize(RawScanReadableText(bytes).size());
    return result;
}

} // namespace common
