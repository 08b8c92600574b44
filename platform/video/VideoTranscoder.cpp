/*
 * Re-encodes a range of frames from a video file into a WMV2 stream in an ASF file. PrepareJob
 * checks the request, opens a VideoReader, fixes the stop frame and makes a named temporary file
 * beside the target. Encode fetches each frame by number, converts it to even-sized YUV420P and
 * passes it to the Writer's encoder. RunJob then publishes the temporary file or discards it.
 * VideoTranscoder runs one job at a time on a jthread; m_mutex guards m_running, and Stop() asks
 * the run to stop, then joins it unless called from the run's own thread.
 */
#include "platform/video/VideoTranscoder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include <unistd.h>

#include "common/PendingFile.h"
#include "platform/video/FfmpegSupport.h"
#include "platform/video/VideoReader.h"

using namespace common;
using namespace platform::ffmpeg;

namespace platform {
namespace {

using ffmpeg::EncodeAndWrite;
using ffmpeg::Lower;
using ffmpeg::Output;

namespace fs = std::filesystem;

// Fine enough that the re-encoded frames look like the source; the files are working copies.
constexpr int kQuantiser = 3;
// A key frame every so many frames keeps seeking in the result quick.
constexpr int kKeyFrameDistance = 12;

// A checked request with its source open and the temporary file made.
struct Job {
    // A stopFrame of -1, or one past the last frame, becomes count - 1: a 100-frame source with
    // stopFrame -1 runs to frame 99.
    TranscodeRequest request; // stopFrame resolved to a real frame
    PendingFile temporary;    // beside the target, under a name: the encoder opens it by name
    std::unique_ptr<VideoReader> reader;
};

Status CheckPaths(const TranscodeRequest& request)
{
    const std::string target = request.target.string();
    if (Lower(request.target.extension().string()) != ".wmv")
        return Status::Fail("Cannot transcode into " + target +
                            ": the new file must be a .wmv file.");
    // With the error_code overloads, a failure inside exists or equivalent returns false, so a
    // target that cannot be examined passes this check.
    std::error_code ec;
    // By identity, not by spelling: "x.wmv", "./x.wmv" and a link to it are all the source.
    if (fs::exists(request.target, ec) && fs::equivalent(request.source, request.target, ec))
        return Status::Fail("Cannot transcode " + request.source.string() +
                            " into itself; choose another name for the new file.");
    return Status::Ok();
}

Status CheckRange(const TranscodeRequest& request)
{
    if (request.startFrame < 0)
        return Status::Fail("Cannot transcode " + request.source.string() +
                            ": the start frame must not be negative.");
    // Only -1 is exempt; any other stopFrame below startFrame fails, for example stopFrame -5 with
    // startFrame 0.
    if (request.stopFrame != -1 && request.stopFrame < request.startFrame)
        return Status::Fail("Cannot transcode " + request.source.string() +
                            ": the start frame comes after the stop frame.");
    return Status::Ok();
}

Result<Job> PrepareJob(const TranscodeRequest& request)
{
    if (Status status = CheckPaths(request); !status.ok)
        return {{}, status};
    if (Status status = CheckRange(request); !status.ok)
        return {{}, status};
    Job job;
    job.request = request;
    job.reader = std::make_unique<VideoReader>();
    if (Status status = job.reader->Open(request.source); !status.ok)
        return {{}, status};
    const int64_t count = job.reader->Info().frameCount;
    // For a 100-frame source, startFrame 100 fails with "frames 0 to 99".
    if (request.startFrame >= count)
        return {{},
                Status::Fail("Cannot transcode " + request.source.string() +
                             ": it has frames 0 to " + std::to_string(count - 1) + ".")};
    if (request.stopFrame == -1 || request.stopFrame >= count)
        job.request.stopFrame = count - 1;
    // Made beside the target, so the final rename stays within one file system.
    if (Status made = job.temporary.CreateNamed(request.target); !made.ok)
        return {{}, made};
    // The descriptor is not needed: avio_open in Writer::Open reopens the file by its name.
    if (Status closed = job.temporary.Close(); !closed.ok)
        return {{}, closed};
    return {std::move(job), Status::Ok()};
}

// The encoder takes even sizes only: an odd size loses its last column or row.
int EvenSize(int size)
{
    // Clears the low bit, so 641 becomes 640 and 640 stays 640.
    return size & ~1;
}

// The encoder and the ASF file it writes into, up to the written header.
struct Writer {
    Output output;
    CodecContextPtr encoder;
    AVStream* stream = nullptr;
    // Allocated at construction; Writer::Open throws bad_alloc when either of these is null.
    PacketPtr packet{av_packet_alloc()};
    FramePtr picture{av_frame_alloc()};
    FrameConverter toYuv{AV_PIX_FMT_YUV420P};

    int Open(const VideoFileInfo& info, const fs::path& file);
};

int Writer::Open(const VideoFileInfo& info, const fs::path& file)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMV2);
    if (codec == nullptr)
        return AVERROR_ENCODER_NOT_FOUND;
    // A null context that comes with no error code is reported as AVERROR_MUXER_NOT_FOUND.
    int rc = avformat_alloc_output_context2(&output.format, nullptr, "asf", nullptr);
    if (rc < 0 || output.format == nullptr)
        return rc < 0 ? rc : AVERROR_MUXER_NOT_FOUND;
    encoder.reset(avcodec_alloc_context3(codec));
    stream = avformat_new_stream(output.format, nullptr);
    if (!encoder || !packet || !picture || stream == nullptr)
        throw std::bad_alloc();
    // The rate becomes a fraction with parts of at most 65535 (25.0 gives 25/1). The time base is
    // its inverse, so each pts step is one frame.
    const AVRational rate = av_d2q(info.frameRate, 65535);
    encoder->width = EvenSize(info.width);
    encoder->height = EvenSize(info.height);
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->time_base = av_inv_q(rate);
    encoder->framerate = rate;
    encoder->gop_size = kKeyFrameDistance;
    encoder->flags |= AV_CODEC_FLAG_QSCALE;
    // QSCALE with global_quality (in lambda units) holds every frame at the fixed quantiser
    // instead of a bit rate.
    encoder->global_quality = kQuantiser * FF_QP2LAMBDA;
    if ((output.format->oformat->flags & AVFMT_GLOBALHEADER) != 0)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    rc = avcodec_open2(encoder.get(), codec, nullptr);
    if (rc >= 0)
        rc = avcodec_parameters_from_context(stream->codecpar, encoder.get());
    stream->time_base = encoder->time_base;
    const std::string url = "file:" + file.string();
    if (rc >= 0)
        rc = avio_open(&output.format->pb, url.c_str(), AVIO_FLAG_WRITE);
    if (rc >= 0)
        rc = avformat_write_header(output.format, nullptr);
    // The picture takes the encoder's even size; its buffer is allocated only when every step
    // above succeeded.
    picture->format = encoder->pix_fmt;
    picture->width = encoder->width;
    picture->height = encoder->height;
    if (rc >= 0 && av_frame_get_buffer(picture.get(), 0) < 0)
        throw std::bad_alloc();
    return rc;
}

Status Stopped(const Job& job)
{
    return Status::Fail("Transcoding " + job.request.source.string() + " was stopped.");
}

Status Encode(Job& job, const std::stop_token& stop, const std::function<void(int)>& progress)
{
    const VideoFileInfo& info = job.reader->Info();
    const std::string target = job.request.target.string();
    Writer writer;
    int rc = writer.Open(info, job.temporary.Name());
    if (rc < 0)
        return Status::Fail("Cannot write " + target + ": " + ErrorText(rc) + ".");
    const int64_t first = job.request.startFrame;
    // The range is inclusive: frames 10 to 19 give a total of 10.
    const int64_t total = job.request.stopFrame - first + 1;
    int reported = -1;
    for (int64_t number = first; number <= job.request.stopFrame; ++number) {
        if (stop.stop_requested())
            return Stopped(job);
        Result<DecodedFrame> decoded = job.reader->Frame(number);
        if (!decoded.status.ok)
            return decoded.status;
        const AVFrame& source = *decoded.value.frame;
        // Compared against the size read at open, not the even size, so a stream whose size
        // changes mid-file is refused.
        if (source.width != info.width || source.height != info.height)
            return Status::Fail("Cannot transcode " + job.request.source.string() +
                                ": its frame size changes at frame " + std::to_string(number) +
                                ".");
        // The encoder may still hold a reference to the previous buffer; writing into it without
        // this could corrupt the earlier frame.
        if (av_frame_make_writable(writer.picture.get()) < 0)
            throw std::bad_alloc();
        if (!writer.toYuv.Convert(source, writer.encoder->width, writer.encoder->height,
                                  writer.picture->data, writer.picture->linesize))
            return Status::Fail("Cannot transcode " + job.request.source.string() +
                                ": its frames cannot be converted.");
        // Time stamps restart at 0 for startFrame, so the result begins at time zero.
        writer.picture->pts = number - first;
        writer.picture->quality = writer.encoder->global_quality;
        rc = EncodeAndWrite(writer.encoder.get(), writer.picture.get(), writer.output.format,
                            writer.stream, writer.packet.get());
        if (rc < 0)
            return Status::Fail("Cannot write " + target + ": " + ErrorText(rc) + ".");
        // With 3 frames this reports 33, 66, then 100; a value is reported only when it rises.
        const int percent = static_cast<int>((number - first + 1) * 100 / total);
        if (percent > reported && progress)
            progress(percent);
        reported = std::max(reported, percent);
    }
    // A null frame drains the packets the encoder still holds back.
    rc = EncodeAndWrite(writer.encoder.get(), nullptr, writer.output.format, writer.stream,
                        writer.packet.get());
    if (rc >= 0)
        rc = av_write_trailer(writer.output.format);
    // The close is checked too, so a failing final flush reports as a write error.
    if (rc >= 0)
        rc = avio_closep(&writer.output.format->pb);
    if (rc < 0)
        return Status::Fail("Cannot write " + target + ": " + ErrorText(rc) + ".");
    return Status::Ok();
}

// Encodes, then puts the result in place or removes it.
Status RunJob(Job& job, const std::stop_token& stop, const std::function<void(int)>& progress)
{
    Status status;
    try {
        status = Encode(job, stop, progress);
    } catch (const std::bad_alloc&) {
        status =
            Status::Fail("Cannot transcode " + job.request.source.string() + ": out of memory.");
    }
    // The reader closes on every path before the file is published or discarded.
    job.reader.reset();
    // A stop that arrives after the last frame still discards the result.
    if (status.ok && stop.stop_requested())
        status = Stopped(job);
    if (status.ok)
        return job.temporary.Publish();
    job.temporary.Discard();
    return status;
}

} // namespace

VideoTranscoder::~VideoTranscoder()
{
    // Joins a running job; from inside the run's own callbacks it only requests the stop.
    Stop();
}

Status VideoTranscoder::Start(const TranscodeRequest& request, TranscodeCallbacks callbacks)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_running)
            return Status::Fail("A video is being transcoded already.");
    }
    // A run that completed has finished its thread or is about to.
    if (m_thread.joinable())
        m_thread.join();
    // This runs on the caller's thread, so a failure here returns directly and no callback comes.
    Result<Job> job = PrepareJob(request);
    if (!job.status.ok)
        return job.status;
    // Held while the thread is created, so the run's final reset of m_running (below) waits until
    // this Start has returned.
    std::lock_guard lock(m_mutex);
    m_running = true;
    m_thread = std::jthread([this, job = std::make_shared<Job>(std::move(job.value)),
                             callbacks = std::move(callbacks)](std::stop_token stop) {
        if (callbacks.started)
            callbacks.started();
        const Status status = RunJob(*job, stop, callbacks.progress);
        if (callbacks.completed)
            callbacks.completed(status);
        // Cleared only after completed returns, so Running() stays true inside that callback and a
        // Start() from it fails.
        std::lock_guard done(m_mutex);
        m_running = false;
    });
    return Status::Ok();
}

bool VideoTranscoder::Running() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

void VideoTranscoder::Stop()
{
    // Nothing to do when no run was started or its thread has already been joined.
    if (!m_thread.joinable())
        return;
    m_thread.request_stop();
    // From the run's own callbacks: the run ends when the callback returns.
    if (std::this_thread::get_id() == m_thread.get_id())
        return;
    m_thread.join();
}

} // namespace platform
