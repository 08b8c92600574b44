// The video layer's file opening: the first byte chooses the extension, the rest is the file.
// A file opens only as the format its extension names, so a playlist or a concatenation list
// dressed up as a video can never make the demuxer read another file or reach the network.

#include <cstdint>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

#include "fuzz/FuzzSupport.h"
#include "platform/video/VideoFileOpen.h"

using namespace platform;

namespace {

constexpr const char* kExtensions[] = {".avi", ".wmv", ".mpg", ".mov", ".m3u8", ".txt"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string extension = kExtensions[data[0] % std::size(kExtensions)];
    const std::filesystem::path file =
        fuzz::WriteScratchFile("clip" + extension, fuzz::BytesOf(data + 1, size - 1));
    const std::string demuxer = VideoDemuxerFor(file);
    const common::Result<OpenedVideoFile> opened = OpenVideoFile(file);
    if (!opened.status.ok) {
        FUZZ_CHECK(opened.status.message.find(file.string()) != std::string::npos,
                   opened.status.message);
        return 0;
    }
    FUZZ_CHECK(!demuxer.empty(), "a file of extension " + extension + " opened");
    const AVFormatContext* input = opened.value.input.get();
    FUZZ_CHECK(input != nullptr && input->iformat != nullptr, "opened without a format");
    const std::string format = input->iformat->name;
    FUZZ_CHECK(format.find(demuxer) != std::string::npos,
               "opened as " + format + " instead of " + demuxer);
    FUZZ_CHECK(opened.value.videoStream >= 0 &&
                   opened.value.videoStream < static_cast<int>(input->nb_streams),
               "no video stream");
    return 0;
}
