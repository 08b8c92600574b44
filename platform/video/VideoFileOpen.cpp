/*
 * Opens a video file for FFmpeg through a fixed chain of checks. The extension must map to a
 * demuxer, and the file must exist, be a regular file and not be empty. It is then opened with
 * only that demuxer and the "file" protocol whitelisted, its stream information is read and the
 * best video stream is chosen. Each failure comes back as a Status naming the file, while a failed
 * allocation is thrown as std::bad_alloc. VideoInput owns the opened context and its deleter
 * closes it, so every early return after the open releases it.
 */
#include "platform/video/VideoFileOpen.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <system_error>

#include "platform/video/FfmpegSupport.h"

using namespace common;
using platform::ffmpeg::ErrorText;

namespace platform {
namespace {

namespace fs = std::filesystem;

// Lowers byte by byte; the cast to unsigned char keeps std::tolower defined for bytes above 127,
// so ".MOV" becomes ".mov".
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

Status CheckFileItself(const fs::path& file)
{
    std::error_code ec;
    // With an error code, a missing or unreachable path yields a status that exists() rejects
    // instead of an exception.
    const fs::file_status status = fs::status(file, ec);
    if (!fs::exists(status))
        return Status::Fail("Cannot open " + file.string() + ": there is no such file.");
    if (!fs::is_regular_file(status))
        return Status::Fail("Cannot open " + file.string() + ": it is not a file.");
    // Empty only when the size was read and is zero; a size that cannot be read is not taken for
    // an empty file.
    if (fs::file_size(file, ec) == 0 && !ec)
        return Status::Fail("Cannot open " + file.string() + ": the file is empty.");
    return Status::Ok();
}

Result<VideoInput> OpenWithDemuxer(const fs::path& file, const std::string& demuxer)
{
    const AVInputFormat* format = av_find_input_format(demuxer.c_str());
    // Null when the linked FFmpeg has no demuxer of that name.
    if (format == nullptr)
        return {{},
                Status::Fail("Cannot open " + file.string() + ": this FFmpeg cannot read " +
                             demuxer + " files.")};
    AVFormatContext* raw = avformat_alloc_context();
    if (raw == nullptr)
        throw std::bad_alloc();
    // Set on the context before opening, so any file a demuxer opens on its own inherits them.
    raw->protocol_whitelist = av_strdup("file");
    raw->format_whitelist = av_strdup(demuxer.c_str());
    // "file:" in front: a name such as "a:b.avi" is a file, never the protocol "a".
    const std::string url = "file:" + file.string();
    // On failure avformat_open_input frees the context itself.
    const int rc = avformat_open_input(&raw, url.c_str(), format, nullptr);
    if (rc < 0)
        return {{},
                Status::Fail("Cannot open " + file.string() + ": it is not a readable " + demuxer +
                             " file (" + ErrorText(rc) + ").")};
    return {VideoInput(raw), Status::Ok()};
}

} // namespace

// avformat_close_input frees the context and nulls the pointer it is given, which here is only the
// parameter's copy.
void VideoInputClose::operator()(AVFormatContext* input) const
{
    avformat_close_input(&input);
}

std::string VideoDemuxerFor(const fs::path& file)
{
    const std::string extension = Lower(file.extension().string());
    if (extension == ".avi")
        return "avi";
    if (extension == ".wmv")
        return "asf";
    if (extension == ".mpg")
        return "mpeg";
    if (extension == ".mov")
        return "mov";
    // A name with no extension, or any other one such as "clip.mp4", ends here.
    return {};
}

Result<OpenedVideoFile> OpenVideoFile(const fs::path& file)
{
    const std::string demuxer = VideoDemuxerFor(file);
    if (demuxer.empty())
        return {{},
                Status::Fail("Cannot open " + file.string() +
                             ": only .avi, .wmv, .mpg and .mov video files can be opened.")};
    // The extension is checked before the disk, so an unsupported name fails without touching the
    // file.
    if (Status status = CheckFileItself(file); !status.ok)
        return {{}, status};
    Result<VideoInput> opened = OpenWithDemuxer(file, demuxer);
    if (!opened.status.ok)
        return {{}, opened.status};
    OpenedVideoFile result;
    result.input = std::move(opened.value);
    // From here an early return destroys `result`, whose deleter closes the input.
    int rc = avformat_find_stream_info(result.input.get(), nullptr);
    if (rc < 0)
        return {{}, Status::Fail("Cannot read " + file.string() + ": " + ErrorText(rc) + ".")};
    // Gives the chosen stream's index, or a negative error when no stream is video.
    rc = av_find_best_stream(result.input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (rc < 0)
        return {{}, Status::Fail("Cannot open " + file.string() + ": it holds no video.")};
    result.videoStream = rc;
    return {std::move(result), Status::Ok()};
}

} // namespace platform
