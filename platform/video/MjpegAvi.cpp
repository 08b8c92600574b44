/*
 * Turns a folder of numbered still images into a Motion-JPEG AVI clip and reads such clips back.
 * WriteMjpegAvi makes a temporary file beside the target and hands its name to WriteClip.
 * WriteClip decodes each image through DecodeImageFile, converts it to the encoder's layout,
 * encodes it and muxes it into the temporary file, which is published only on success. ReadAviInfo
 * and ReadMjpegFrames open a clip through OpenClip and walk its packets, counting them or copying
 * them out. VideoLayerAvailable tells whether this FFmpeg build has the muxer and codecs the
 * writer and reader call for.
 */
#include "platform/video/MjpegAvi.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <memory>
#include <new>
#include <system_error>

#include <unistd.h>

#include "common/PendingFile.h"
#include "common/WholeFile.h"
#include "platform/video/FfmpegSupport.h"
#include "platform/video/VideoFileOpen.h"

using namespace common;

namespace platform {
namespace {

namespace fs = std::filesystem;

using ffmpeg::CodecContextPtr;
using ffmpeg::EncodeAndWrite;
using ffmpeg::ErrorText;
using ffmpeg::FramePtr;
using ffmpeg::Lower;
using ffmpeg::Output;
using ffmpeg::PacketPtr;
using ffmpeg::QualityToQscale;
using ffmpeg::SwsFree;

// Decodes one still image file. The decoder is chosen by the extension, because the series'
// files carry no container that FFmpeg could probe reliably.
Result<FramePtr> DecodeImageFile(const fs::path& file)
{
    // The extension is lower-cased, so "Frame.JPG" and ".jpg" choose the same decoder; the
    // extension keeps its leading dot.
    const std::string extension = Lower(file.extension().string());
    const AVCodecID id = extension == ".bmp"                           ? AV_CODEC_ID_BMP
                         : extension == ".jpg" || extension == ".jpeg" ? AV_CODEC_ID_MJPEG
                         : extension == ".png"                         ? AV_CODEC_ID_PNG
                                                                       : AV_CODEC_ID_NONE;
    if (id == AV_CODEC_ID_NONE)
        return {{}, Status::Fail("Cannot read " + file.string() + ": not a BMP or JPEG image.")};
    WholeFileFailure why;
    const Result<std::string> read = ReadWholeFile(file, &why);
    // The open step is checked before the status so that a file that cannot be opened gets this
    // shorter message rather than the reader's own.
    if (why.step == WholeFileFailure::Step::Open)
        return {{}, Status::Fail("Cannot open " + file.string() + ".")};
    if (!read.status.ok)
        return {{}, read.status};
    const std::string& bytes = read.value;
    if (bytes.empty())
        return {{}, Status::Fail("Cannot read " + file.string() + ": the file is empty.")};

    const AVCodec* codec = avcodec_find_decoder(id);
    if (codec == nullptr)
        return {
            {},
            Status::Fail("Cannot read " + file.string() + ": this FFmpeg has no decoder for it.")};
    CodecContextPtr context(avcodec_alloc_context3(codec));
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    // A null from any allocator can only mean memory ran out, so it throws rather than returning a
    // status.
    if (!context || !packet || !frame)
        throw std::bad_alloc();
    int rc = avcodec_open2(context.get(), codec, nullptr);
    if (rc >= 0)
        rc = av_new_packet(packet.get(), static_cast<int>(bytes.size()));
    if (rc >= 0) {
        std::copy(bytes.begin(), bytes.end(), packet->data);
        rc = avcodec_send_packet(context.get(), packet.get());
    }
    // A single-image decoder may hold its frame until it sees end of input; the null packet drains
    // it, so one receive then returns the picture.
    if (rc >= 0)
        rc = avcodec_send_packet(context.get(), nullptr); // end of input: release the frame
    if (rc >= 0)
        rc = avcodec_receive_frame(context.get(), frame.get());
    if (rc < 0)
        return {{}, Status::Fail("Cannot read " + file.string() + ": " + ErrorText(rc) + ".")};
    return {std::move(frame), Status::Ok()};
}

Status WriteClip(const fs::path& folder, const std::string& extension, const fs::path& temporary,
                 const fs::path& target, const MjpegAviSettings& settings,
                 const FrameWritten& onFrame, int& written)
{
    // Frame 0 must exist and decode: its size fixes the clip's size, and every later image is
    // scaled to it.
    Result<FramePtr> first = DecodeImageFile(SeriesFramePath(folder, 0, extension));
    if (!first.status.ok)
        return first.status;
    const int width = first.value->width;
    const int height = first.value->height;
    // The rate is clamped to 1 .. 60 frames a second; a setting of 0 writes a 1 fps clip.
    const int rate = std::clamp(settings.frameRate, 1, 60);

    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (codec == nullptr)
        return Status::Fail("Cannot write " + target.string() +
                            ": this FFmpeg has no Motion-JPEG encoder.");
    Output output;
    int rc = avformat_alloc_output_context2(&output.format, nullptr, "avi", temporary.c_str());
    if (rc < 0 || output.format == nullptr)
        return Status::Fail("Cannot write " + target.string() +
                            ": this FFmpeg cannot write AVI files.");
    CodecContextPtr encoder(avcodec_alloc_context3(codec));
    PacketPtr packet(av_packet_alloc());
    FramePtr picture(av_frame_alloc());
    AVStream* stream = avformat_new_stream(output.format, nullptr);
    if (!encoder || !packet || !picture || stream == nullptr)
        throw std::bad_alloc();
    encoder->width = width;
    encoder->height = height;
    // The full-range 4:2:0 layout every JPEG decoder reads.
    encoder->pix_fmt = AV_PIX_FMT_YUVJ420P;
    // With a time base of one over the rate, a frame's pts is simply its number: frame 25 at 25
    // fps sits at 1 second.
    encoder->time_base = AVRational{1, rate};
    encoder->framerate = AVRational{rate, 1};
    encoder->flags |= AV_CODEC_FLAG_QSCALE;
    // Fixed-quantiser mode: the qscale from QualityToQscale, in lambda units, sets every frame's
    // quality, and each picture gets it again below.
    encoder->global_quality = QualityToQscale(settings.quality) * FF_QP2LAMBDA;
    if ((output.format->oformat->flags & AVFMT_GLOBALHEADER) != 0)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    rc = avcodec_open2(encoder.get(), codec, nullptr);
    if (rc >= 0)
        rc = avcodec_parameters_from_context(stream->codecpar, encoder.get());
    // The muxer may choose its own stream time base when the header is written; EncodeAndWrite
    // rescales each packet from the encoder's base to the stream's.
    stream->time_base = encoder->time_base;
    if (rc >= 0)
        rc = avio_open(&output.format->pb, temporary.c_str(), AVIO_FLAG_WRITE);
    if (rc >= 0)
        rc = avformat_write_header(output.format, nullptr);
    if (rc < 0)
        return Status::Fail("Cannot write " + target.string() + ": " + ErrorText(rc) + ".");

    picture->format = encoder->pix_fmt;
    picture->width = width;
    picture->height = height;
    if (av_frame_get_buffer(picture.get(), 0) < 0)
        throw std::bad_alloc();

    // sws_getCachedContext may free the context it is given and return another, so the raw pointer
    // is the one passed around and scalerOwner only frees whatever is current when the function
    // returns.
    SwsContext* scaler = nullptr;
    std::unique_ptr<SwsContext, SwsFree> scalerOwner;
    FramePtr source = std::move(first.value);
    for (int number = 0;; ++number) {
        if (number > 0) {
            const fs::path file = SeriesFramePath(folder, number, extension);
            std::error_code ec;
            // The series ends at the first missing number: with 0, 1, 2 and 4 present, 4 is never
            // read.
            if (!fs::is_regular_file(file, ec))
                break;
            Result<FramePtr> next = DecodeImageFile(file);
            if (!next.status.ok)
                return next.status;
            source = std::move(next.value);
        }
        scaler = sws_getCachedContext(scaler, source->width, source->height,
                                      static_cast<AVPixelFormat>(source->format), width, height,
                                      encoder->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
        // The previous context is released without being freed, because sws_getCachedContext has
        // already freed it or handed it back as the new one.
        scalerOwner.release();
        scalerOwner.reset(scaler);
        if (scaler == nullptr)
            return Status::Fail("Cannot convert " +
                                SeriesFramePath(folder, number, extension).string() +
                                " for the clip.");
        // The encoder may still hold a reference to the last picture's buffers, so they are made
        // writable before being overwritten.
        if (av_frame_make_writable(picture.get()) < 0)
            throw std::bad_alloc();
        sws_scale(scaler, source->data, source->linesize, 0, source->height, picture->data,
                  picture->linesize);
        picture->pts = number;
        picture->quality = encoder->global_quality;
        rc = EncodeAndWrite(encoder.get(), picture.get(), output.format, stream, packet.get());
        if (rc < 0)
            return Status::Fail("Cannot write " + target.string() + ": " + ErrorText(rc) + ".");
        // The count is updated before the callback, so a stop requested after frame 9 still
        // reports 10 frames written.
        written = number + 1;
        // Returning false from the callback stops reading images but not the clip: the loop breaks
        // into the normal flush and trailer, so the frames so far make a complete file.
        if (onFrame && !onFrame(number))
            break;
    }
    // The null frame flushes the encoder's remaining packets; the trailer writes the AVI index.
    rc = EncodeAndWrite(encoder.get(), nullptr, output.format, stream, packet.get());
    if (rc >= 0)
        rc = av_write_trailer(output.format);
    // Closing is checked because buffered bytes are written then; the closed pb is null
    // afterwards, so Output's destructor does not close it again.
    if (rc >= 0)
        rc = avio_closep(&output.format->pb);
    if (rc < 0)
        return Status::Fail("Cannot write " + target.string() + ": " + ErrorText(rc) + ".");
    return Status::Ok();
}

// Through the layer's safe opening: a clip named .avi is read as AVI and nothing else.
Result<VideoInput> OpenClip(const fs::path& file, int& videoStream)
{
    Result<OpenedVideoFile> opened = OpenVideoFile(file);
    if (!opened.status.ok)
        return {{}, opened.status};
    videoStream = opened.value.videoStream;
    return {std::move(opened.value.input), Status::Ok()};
}

} // namespace

// Numbers are not zero-padded: number 12 with ".bmp" is folder/"12.bmp".
fs::path SeriesFramePath(const fs::path& folder, int number, const std::string& extension)
{
    return folder / (std::to_string(number) + extension);
}

Result<int> WriteMjpegAvi(const fs::path& folder, const std::string& extension,
                          const fs::path& target, const MjpegAviSettings& settings,
                          const FrameWritten& onFrame)
{
    // Written beside the target and renamed at the end, so a failure leaves an existing clip
    // as it was. The encoder opens the file by its name.
    PendingFile temporary;
    // The temporary is closed straight away because WriteClip reopens it by name through FFmpeg.
    if (Status made = temporary.CreateNamed(target); !made.ok)
        return {0, made};
    if (Status closed = temporary.Close(); !closed.ok)
        return {0, closed};
    int written = 0;
    Status status =
        WriteClip(folder, extension, temporary.Name(), target, settings, onFrame, written);
    // Only a fully written clip replaces the target; on any failure the count returned is 0, not
    // the frames written before it.
    if (status.ok)
        status = temporary.Publish();
    if (!status.ok)
        return {0, status};
    return {written, Status::Ok()};
}

Result<AviInfo> ReadAviInfo(const fs::path& file)
{
    int index = -1;
    Result<VideoInput> opened = OpenClip(file, index);
    if (!opened.status.ok)
        return {{}, opened.status};
    AVFormatContext* input = opened.value.get();
    const AVStream* stream = input->streams[index];
    AviInfo info;
    info.width = stream->codecpar->width;
    info.height = stream->codecpar->height;
    // The average rate is preferred; a rate with denominator 0 reports 0 rather than dividing.
    const AVRational rate =
        stream->avg_frame_rate.num != 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    info.frameRate = rate.den != 0 ? av_q2d(rate) : 0;
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(stream->codecpar->codec_id);
    info.codecName = descriptor != nullptr ? descriptor->name : "";
    PacketPtr packet(av_packet_alloc());
    if (!packet)
        throw std::bad_alloc();
    int rc = 0;
    // The frame count is the number of packets in the video stream, which reads the whole file;
    // any read error other than end of file fails the call.
    while ((rc = av_read_frame(input, packet.get())) >= 0) {
        info.frameCount += packet->stream_index == index ? 1 : 0;
        av_packet_unref(packet.get());
    }
    if (rc != AVERROR_EOF)
        return {{}, Status::Fail("Cannot read " + file.string() + ": " + ErrorText(rc) + ".")};
    return {info, Status::Ok()};
}

Result<std::vector<std::vector<uint8_t>>> ReadMjpegFrames(const fs::path& file)
{
    int index = -1;
    Result<VideoInput> opened = OpenClip(file, index);
    if (!opened.status.ok)
        return {{}, opened.status};
    AVFormatContext* input = opened.value.get();
    if (input->streams[index]->codecpar->codec_id != AV_CODEC_ID_MJPEG)
        return {{},
                Status::Fail("Cannot play " + file.string() + ": its video is not Motion-JPEG.")};
    std::vector<std::vector<uint8_t>> frames;
    PacketPtr packet(av_packet_alloc());
    if (!packet)
        throw std::bad_alloc();
    int rc = 0;
    // Each packet of the video stream is copied into its own vector, so the whole clip is held in
    // memory as separate JPEG images.
    while ((rc = av_read_frame(input, packet.get())) >= 0) {
        if (packet->stream_index == index)
            frames.emplace_back(packet->data, packet->data + packet->size);
        av_packet_unref(packet.get());
    }
    if (rc != AVERROR_EOF)
        return {{}, Status::Fail("Cannot read " + file.string() + ": " + ErrorText(rc) + ".")};
    return {std::move(frames), Status::Ok()};
}

bool VideoLayerAvailable()
{
    // Checks the AVI muxer, the Motion-JPEG encoder and decoder, and the BMP decoder.
    return av_guess_format("avi", nullptr, nullptr) != nullptr &&
           avcodec_find_encoder(AV_CODEC_ID_MJPEG) != nullptr &&
           avcodec_find_decoder(AV_CODEC_ID_MJPEG) != nullptr &&
           avcodec_find_decoder(AV_CODEC_ID_BMP) != nullptr;
}

} // namespace platform
