#include "platform/video/MjpegAviStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <system_error>

#include "platform/video/FfmpegSupport.h"

using namespace common;

namespace platform {
namespace {

constexpr int kIoBufferBytes = 256 * 1024;
// Room for what the muxer writes at the end beside the index entries: the index chunks'
// headers and the header fields it rewrites in place, with a wide margin.
constexpr int64_t kTrailerSlack = 1024 * 1024;
// The AVI index holds 16 bytes a frame (idx1) and the OpenDML index 8 more; the chunk header
// of a frame is 8 bytes and its padding 1.
constexpr int64_t kIndexBytesPerFrame = 32;
constexpr int64_t kChunkOverhead = 16;

using ffmpeg::ErrorText;
using ffmpeg::QualityToQscale;

// BGR to full-range 4:2:0 (JPEG's luma spans 0..255, not the video range 16..235 the
// converter makes by default). Same size both sides: only the colours change, so the fastest
// filter loses nothing.
SwsContext* FullRangeConverter(int32_t width, int32_t height)
{
    SwsContext* scaler = sws_alloc_context();
    if (scaler == nullptr)
        return nullptr;
    const bool set = av_opt_set_int(scaler, "srcw", width, 0) >= 0 &&
                     av_opt_set_int(scaler, "srch", height, 0) >= 0 &&
                     av_opt_set_int(scaler, "dstw", width, 0) >= 0 &&
                     av_opt_set_int(scaler, "dsth", height, 0) >= 0 &&
                     av_opt_set_int(scaler, "src_format", AV_PIX_FMT_BGR24, 0) >= 0 &&
                     av_opt_set_int(scaler, "dst_format", AV_PIX_FMT_YUV420P, 0) >= 0 &&
                     av_opt_set_int(scaler, "dst_range", 1, 0) >= 0 &&
                     av_opt_set_int(scaler, "sws_flags", SWS_POINT, 0) >= 0;
    if (!set || sws_init_context(scaler, nullptr, nullptr) < 0) {
        sws_freeContext(scaler);
        return nullptr;
    }
    return scaler;
}

} // namespace

struct MjpegAviStream::Parts {
    RecordingFile* file = nullptr;
    std::string name;
    int64_t position = 0; // where the muxer writes next
    int64_t end = 0;      // one past the last byte written
    int ioError = 0;      // errno value of the first refused write
    std::string lastError;
    int64_t frames = 0;

    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;

    ~Parts()
    {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&picture);
        avcodec_free_context(&encoder);
        if (format != nullptr)
            avformat_free_context(format);
        if (io != nullptr) {
            av_freep(&io->buffer); // avio may have replaced the buffer it was given
            avio_context_free(&io);
        }
    }

    // The muxer's writes, onto the file at the muxer's position.
    static int WritePacket(void* opaque, uint8_t* data, int size)
    {
        Parts* parts = static_cast<Parts*>(opaque);
        const int rc = parts->file->WriteAt(parts->position, data, static_cast<std::size_t>(size));
        if (rc != 0) {
            parts->ioError = parts->ioError != 0 ? parts->ioError : rc;
            return AVERROR(rc);
        }
        parts->position += size;
        parts->end = std::max(parts->end, parts->position);
        return size;
    }

    // The muxer goes back to fill in sizes; the end is the clip's, not the file's (a capture
    // file is longer than what it holds).
    static int64_t Seek(void* opaque, int64_t offset, int whence)
    {
        Parts* parts = static_cast<Parts*>(opaque);
        whence &= ~AVSEEK_FORCE;
        if (whence == AVSEEK_SIZE)
            return parts->end;
        const int64_t base = whence == SEEK_CUR   ? parts->position
                             : whence == SEEK_END ? parts->end
                                                  : 0;
        if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
            return AVERROR(EINVAL);
        if (base + offset < 0)
            return AVERROR(EINVAL);
        parts->position = base + offset;
        return parts->position;
    }

    // Room for `more` bytes at the muxer's position and the index of one more frame.
    int ReserveFor(int64_t more)
    {
        const int64_t need = avio_tell(format->pb) + more + kChunkOverhead +
                             (frames + 1) * kIndexBytesPerFrame + kTrailerSlack;
        return file->Reserve(need);
    }

    Status Fail(const std::string& reason)
    {
        lastError = reason;
        return Status::Fail("Cannot write " + name + ": " + reason + ".");
    }
};

MjpegAviStream::MjpegAviStream() : m_parts(std::make_unique<Parts>()) {}

MjpegAviStream::~MjpegAviStream() = default;

Status MjpegAviStream::Open(RecordingFile& file, const std::string& name, int32_t width,
                            int32_t height, int frameRate, int quality)
{
    Parts& p = *m_parts;
    p.file = &file;
    p.name = name;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (codec == nullptr)
        return p.Fail("this FFmpeg has no Motion-JPEG encoder");
    if (avformat_alloc_output_context2(&p.format, nullptr, "avi", nullptr) < 0 ||
        p.format == nullptr)
        return p.Fail("this FFmpeg cannot write AVI files");
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    if (buffer != nullptr)
        p.io = avio_alloc_context(buffer, kIoBufferBytes, 1, &p, nullptr, &Parts::WritePacket,
                                  &Parts::Seek);
    if (p.io == nullptr)
        av_free(buffer);
    p.format->pb = p.io;
    p.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    p.encoder = avcodec_alloc_context3(codec);
    p.packet = av_packet_alloc();
    p.picture = av_frame_alloc();
    p.stream = avformat_new_stream(p.format, nullptr);
    if (p.io == nullptr || p.encoder == nullptr || p.packet == nullptr || p.picture == nullptr ||
        p.stream == nullptr)
        throw std::bad_alloc();

    const int rate = std::clamp(frameRate, 1, 60);
    p.encoder->width = width;
    p.encoder->height = height;
    // The full-range 4:2:0 layout every JPEG decoder reads, named without the deprecated
    // "J" formats so the converter does not warn on every recording.
    p.encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    p.encoder->color_range = AVCOL_RANGE_JPEG;
    p.encoder->time_base = AVRational{1, rate};
    p.encoder->framerate = AVRational{rate, 1};
    p.encoder->flags |= AV_CODEC_FLAG_QSCALE;
    p.encoder->global_quality = QualityToQscale(quality) * FF_QP2LAMBDA;
    int rc = avcodec_open2(p.encoder, codec, nullptr);
    if (rc >= 0)
        rc = avcodec_parameters_from_context(p.stream->codecpar, p.encoder);
    p.stream->time_base = p.encoder->time_base;
    if (rc < 0)
        return p.Fail(ErrorText(rc));

    p.picture->format = p.encoder->pix_fmt;
    p.picture->width = width;
    p.picture->height = height;
    if (av_frame_get_buffer(p.picture, 0) < 0)
        throw std::bad_alloc();
    p.scaler = FullRangeConverter(width, height);
    if (p.scaler == nullptr)
        return p.Fail("the frames cannot be converted for the encoder");

    rc = p.ReserveFor(0);
    if (rc != 0)
        return p.Fail(std::generic_category().message(rc));
    rc = avformat_write_header(p.format, nullptr);
    if (rc < 0)
        return p.Fail(p.ioError != 0 ? std::generic_category().message(p.ioError) : ErrorText(rc));
    return Status::Ok();
}

StreamWrite MjpegAviStream::Write(const VideoFrame& frame)
{
    Parts& p = *m_parts;
    if (av_frame_make_writable(p.picture) < 0)
        throw std::bad_alloc();
    const uint8_t* source[1] = {frame.pixels.data()};
    const int sourceStride[1] = {frame.width * 3};
    sws_scale(p.scaler, source, sourceStride, 0, frame.height, p.picture->data,
              p.picture->linesize);
    p.picture->pts = p.frames;
    p.picture->quality = p.encoder->global_quality;
    int rc = avcodec_send_frame(p.encoder, p.picture);
    if (rc >= 0)
        rc = avcodec_receive_packet(p.encoder, p.packet);
    if (rc < 0) {
        p.lastError = ErrorText(rc);
        return StreamWrite::EncodeFailed;
    }
    rc = p.ReserveFor(p.packet->size);
    if (rc != 0) {
        av_packet_unref(p.packet);
        p.lastError = std::generic_category().message(rc);
        return StreamWrite::DiskFull;
    }
    av_packet_rescale_ts(p.packet, p.encoder->time_base, p.stream->time_base);
    p.packet->stream_index = p.stream->index;
    rc = av_write_frame(p.format, p.packet);
    av_packet_unref(p.packet);
    if (rc < 0 || p.ioError != 0) {
        p.lastError = p.ioError != 0 ? std::generic_category().message(p.ioError) : ErrorText(rc);
        return StreamWrite::WriteFailed;
    }
    ++p.frames;
    return StreamWrite::Written;
}

Status MjpegAviStream::Finish()
{
    Parts& p = *m_parts;
    if (p.ioError != 0)
        return p.Fail(std::generic_category().message(p.ioError));
    int rc = av_write_trailer(p.format);
    if (rc >= 0)
        avio_flush(p.format->pb);
    if (p.ioError != 0)
        return p.Fail(std::generic_category().message(p.ioError));
    if (rc < 0)
        return p.Fail(ErrorText(rc));
    return Status::Ok();
}

int64_t MjpegAviStream::Size() const
{
    return m_parts->end;
}

std::string MjpegAviStream::LastError() const
{
    return m_parts->lastError;
}

} // namespace platform
