#pragma once

// Owners and helpers for FFmpeg objects, for the layer's .cpp files only (it pulls in FFmpeg's
// headers, which the layer's own headers keep out).

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

namespace platform::ffmpeg {

struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFree>;

// A muxer's output: closes its file and frees the muxer on every path.
struct Output {
    AVFormatContext* format = nullptr;
    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output()
    {
        if (format == nullptr)
            return;
        if (format->pb != nullptr)
            avio_closep(&format->pb);
        avformat_free_context(format);
    }
};

// `text` in lower case (ASCII), for comparing extensions.
inline std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// FFmpeg's words for one of its error codes.
inline std::string ErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// JPEG quality 25..100 (clamped) onto FFmpeg's quantiser scale 31..2, 2 being the finest it
// uses: what the Motion-JPEG encoder takes as its global quality, times FF_QP2LAMBDA.
int QualityToQscale(int quality);

// Sends `frame` (null: flush) and writes every packet the encoder hands back. Returns FFmpeg's
// code: 0 or more when all went.
int EncodeAndWrite(AVCodecContext* encoder, AVFrame* frame, AVFormatContext* format,
                   AVStream* stream, AVPacket* packet);

// A converter from decoded frames of any format to one fixed format of the same size, made anew
// only when the source's size or format changes.
class FrameConverter {
public:
    explicit FrameConverter(AVPixelFormat target) : m_target(target) {}
    // Converts the top left `width` x `height` of `source` (at most its own size) into
    // `rows`/`strides` (the target format's planes); false when the source's format cannot be
    // converted.
    bool Convert(const AVFrame& source, int width, int height, uint8_t* const rows[],
                 const int strides[]);

private:
    AVPixelFormat m_target;
    SwsPtr m_scaler;
    int m_width = 0, m_height = 0, m_format = -1, m_fullRange = -1;
};

} // namespace platform::ffmpeg
