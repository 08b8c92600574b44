#include "platform/video/FfmpegSupport.h"

#include <algorithm>
#include <cmath>

namespace platform::ffmpeg {

int QualityToQscale(int quality)
{
    const int q = std::clamp(quality, 25, 100);
    return static_cast<int>(std::lround(2.0 + (100 - q) * 29.0 / 75.0));
}

int EncodeAndWrite(AVCodecContext* encoder, AVFrame* frame, AVFormatContext* format,
                   AVStream* stream, AVPacket* packet)
{
    int rc = avcodec_send_frame(encoder, frame);
    while (rc >= 0) {
        rc = avcodec_receive_packet(encoder, packet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return 0;
        if (rc < 0)
            return rc;
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        rc = av_interleaved_write_frame(format, packet);
    }
    return rc;
}
namespace {

// The JPEG pixel formats are their plain counterparts in full range; the scaler wants the
// plain format and the range told separately.
AVPixelFormat PlainFormat(AVPixelFormat format, bool& fullRange)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        fullRange = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        fullRange = true;
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        fullRange = true;
        return AV_PIX_FMT_YUV411P;
    default:
        return format;
    }
}

} // namespace

bool FrameConverter::Convert(const AVFrame& source, int width, int height, uint8_t* const rows[],
                             const int strides[])
{
    bool fullRange = source.color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat format = PlainFormat(static_cast<AVPixelFormat>(source.format), fullRange);
    width = std::min(width, source.width);
    height = std::min(height, source.height);
    if (!m_scaler || m_width != width || m_height != height || m_format != format ||
        m_fullRange != static_cast<int>(fullRange)) {
        // The source's rows keep their stride, so a smaller size reads its top left corner.
        m_scaler.reset(sws_getContext(width, height, format, width, height, m_target, SWS_BILINEAR,
                                      nullptr, nullptr, nullptr));
        if (!m_scaler)
            return false;
        // RGB targets ignore the target range; YUV targets get the video range encoders expect.
        const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
        sws_setColorspaceDetails(m_scaler.get(), coefficients, fullRange ? 1 : 0, coefficients, 0,
                                 0, 1 << 16, 1 << 16);
        m_width = width;
        m_height = height;
        m_format = format;
        m_fullRange = fullRange ? 1 : 0;
    }
    sws_scale(m_scaler.get(), source.data, source.linesize, 0, height, rows, strides);
    return true;
}

} // namespace platform::ffmpeg
