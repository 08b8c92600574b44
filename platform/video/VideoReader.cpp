#include "platform/video/VideoReader.h"

#include <cmath>
#include <new>

#include "platform/video/FfmpegSupport.h"
#include "platform/video/VideoFileOpen.h"

using namespace common;
using namespace platform::ffmpeg;

namespace platform {
namespace {

namespace fs = std::filesystem;

// Stands in for a frame rate the file does not give, so playback still has a pace.
constexpr double kStandInFrameRate = 25;
// Faster than any camera the scanner works with: a rate above it is taken for no rate at all.
constexpr double kMaxFrameRate = 240;

} // namespace

struct VideoReader::State {
    fs::path file;
    OpenedVideoFile opened;
    AVStream* stream = nullptr;
    CodecContextPtr decoder;
    PacketPtr packet;
    FramePtr frame;
    VideoFileInfo info;
    int64_t startTime = 0;   // stream time of frame 0
    AVRational frameTime{};  // one frame's duration in seconds
    int64_t held = -1;       // number of the frame in `frame`; -1: none
    int64_t next = 0;        // number Next() delivers; decoding from here reaches it
    bool inputEnded = false; // the decoder was told the input ended
    bool needKey = false;    // after a seek: frames before the first key frame are broken

    FrameConverter toBgr{AV_PIX_FMT_BGR24};

    Status Fail(const std::string& what) const
    {
        return Status::Fail("Cannot read " + file.string() + ": " + what);
    }
    int64_t NumberOf(const AVFrame& decoded) const;
    int Feed();
    Result<DecodedFrame> Decode();
    Status Seek(int64_t number);
    Result<DecodedFrame> DecodeUntil(int64_t number);
    Status CheckFirstFrame();
    Result<int64_t> CountAndIndex();
};

int64_t VideoReader::State::NumberOf(const AVFrame& decoded) const
{
    const int64_t stamp = decoded.best_effort_timestamp;
    if (stamp == AV_NOPTS_VALUE)
        return held + 1;
    const double seconds = static_cast<double>(stamp - startTime) * av_q2d(stream->time_base);
    return std::llround(seconds / av_q2d(frameTime));
}

// Hands the decoder the next packet of the video stream, or the end of the input. A broken
// packet is left out: the frames around it still play, and its number is simply missing.
int VideoReader::State::Feed()
{
    AVFormatContext* input = opened.input.get();
    for (;;) {
        int rc = av_read_frame(input, packet.get());
        if (rc < 0) {
            // Any read error ends the input: a recording cut short plays up to its cut.
            inputEnded = true;
            return avcodec_send_packet(decoder.get(), nullptr);
        }
        if (packet->stream_index != stream->index) {
            av_packet_unref(packet.get());
            continue;
        }
        rc = avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
        if (rc != AVERROR_INVALIDDATA)
            return rc;
    }
}

// The next frame in presentation order with its number; a null frame at the end.
Result<DecodedFrame> VideoReader::State::Decode()
{
    for (;;) {
        int rc = avcodec_receive_frame(decoder.get(), frame.get());
        if (rc == 0) {
            const int64_t number = NumberOf(*frame);
            if (number < 0)
                continue; // before the clip's first frame
            held = number;
            next = number + 1;
            return {{frame.get(), number}, Status::Ok()};
        }
        held = -1;
        if (rc == AVERROR_EOF)
            return {{}, Status::Ok()};
        if (rc != AVERROR(EAGAIN) || inputEnded)
            return {{}, Fail(ErrorText(rc) + ".")};
        rc = Feed();
        if (rc < 0 && rc != AVERROR_EOF)
            return {{}, Fail(ErrorText(rc) + ".")};
    }
}

Status VideoReader::State::Seek(int64_t number)
{
    const int64_t stamp = startTime + av_rescale_q(number, frameTime, stream->time_base);
    const int rc = av_seek_frame(opened.input.get(), stream->index, stamp, AVSEEK_FLAG_BACKWARD);
    if (rc < 0)
        return Fail("cannot seek to frame " + std::to_string(number) + " (" + ErrorText(rc) + ").");
    avcodec_flush_buffers(decoder.get());
    inputEnded = false;
    needKey = true;
    held = -1;
    next = number; // the decoder now stands at or before it
    return Status::Ok();
}

// Decodes forward to frame `number`. A seek that landed after it (an index that was off) is
// retried from the start of the file, which is slow but exact.
Result<DecodedFrame> VideoReader::State::DecodeUntil(int64_t number)
{
    bool fromStart = false;
    for (;;) {
        Result<DecodedFrame> decoded = Decode();
        if (!decoded.status.ok)
            return decoded;
        if (decoded.value.frame == nullptr)
            return {{}, Fail("the file ends before frame " + std::to_string(number) + ".")};
        if (needKey && decoded.value.frame->key_frame == 0)
            continue;
        needKey = false;
        if (decoded.value.number == number)
            return decoded;
        if (decoded.value.number < number)
            continue;
        if (fromStart)
            return {{}, Fail("frame " + std::to_string(number) + " cannot be decoded.")};
        if (Status status = Seek(0); !status.ok)
            return {{}, status};
        fromStart = true;
    }
}

// For files whose header does not count the frames (ASF): one packet a frame. Every key frame
// seen goes into the demuxer's index as well, so a seek lands on the key frame right before
// its target; ASF's own index has one entry a second, which made a grab decode up to a
// second of frames.
Result<int64_t> VideoReader::State::CountAndIndex()
{
    AVFormatContext* input = opened.input.get();
    int64_t count = 0;
    while (av_read_frame(input, packet.get()) >= 0) {
        if (packet->stream_index == stream->index) {
            ++count;
            if ((packet->flags & AV_PKT_FLAG_KEY) != 0 && packet->pos >= 0 &&
                packet->dts != AV_NOPTS_VALUE)
                av_add_index_entry(stream, packet->pos, packet->dts, 0, 0, AVINDEX_KEYFRAME);
        }
        av_packet_unref(packet.get());
    }
    if (Status status = Seek(0); !status.ok)
        return {0, status};
    return {count, Status::Ok()};
}

// The header alone can claim anything: frame 0 must decode, at the size the header gives.
// Then back to the start, so playing begins with it.
Status VideoReader::State::CheckFirstFrame()
{
    Result<DecodedFrame> first = DecodeUntil(0);
    if (!first.status.ok)
        return Status::Fail("Cannot open " + file.string() + ": its first frame cannot be read.");
    if (first.value.frame->width != info.width || first.value.frame->height != info.height)
        return Status::Fail("Cannot open " + file.string() + ": its frames are " +
                            std::to_string(first.value.frame->width) + " x " +
                            std::to_string(first.value.frame->height) + ", its header says " +
                            std::to_string(info.width) + " x " + std::to_string(info.height) + ".");
    return Seek(0);
}

VideoReader::VideoReader() = default;
VideoReader::~VideoReader() = default;

bool VideoReader::IsOpen() const
{
    return m_state != nullptr;
}

const VideoFileInfo& VideoReader::Info() const
{
    static const VideoFileInfo none;
    return m_state ? m_state->info : none;
}

const fs::path& VideoReader::File() const
{
    static const fs::path none;
    return m_state ? m_state->file : none;
}

void VideoReader::Close()
{
    m_state.reset();
}

Status VideoReader::Rewind()
{
    if (!m_state)
        return Status::Fail("No video file is open.");
    return m_state->Seek(0);
}

int64_t VideoReader::NextNumber() const
{
    return m_state ? m_state->next : 0;
}

namespace {

// The stream's frame rate, or the stand-in when the file gives none or an absurd one.
void ReadFrameRate(AVFormatContext* input, AVStream* stream, VideoFileInfo& info,
                   AVRational& frameTime)
{
    const AVRational rate = av_guess_frame_rate(input, stream, nullptr);
    const double perSecond = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    // A file with a single frame has no rate to see; FFmpeg then reports the time stamps' own
    // unit (1000 for ASF), which would make every later use of the rate wrong.
    info.frameRateKnown = perSecond > 0 && perSecond <= kMaxFrameRate;
    info.frameRate = info.frameRateKnown ? perSecond : kStandInFrameRate;
    frameTime = info.frameRateKnown ? av_inv_q(rate) : AVRational{1, 25};
}

Result<CodecContextPtr> OpenDecoder(const AVStream& stream, const fs::path& file)
{
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (codec == nullptr)
        return {{},
                Status::Fail("Cannot open " + file.string() +
                             ": this FFmpeg has no decoder for its video.")};
    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder)
        throw std::bad_alloc();
    int rc = avcodec_parameters_to_context(decoder.get(), stream.codecpar);
    // Slices only: frame threads would hold frames back and make a single grab wait for several.
    decoder->thread_type = FF_THREAD_SLICE;
    decoder->thread_count = 0;
    decoder->pkt_timebase = stream.time_base;
    if (rc >= 0)
        rc = avcodec_open2(decoder.get(), codec, nullptr);
    if (rc < 0)
        return {{},
                Status::Fail("Cannot open " + file.string() + ": its video cannot be decoded (" +
                             ErrorText(rc) + ").")};
    return {std::move(decoder), Status::Ok()};
}

Status CheckFrameSize(const AVCodecParameters& parameters, const fs::path& file)
{
    if (parameters.width > 0 && parameters.height > 0 && parameters.width <= kMaxVideoSide &&
        parameters.height <= kMaxVideoSide)
        return Status::Ok();
    return Status::Fail("Cannot open " + file.string() + ": its frame size " +
                        std::to_string(parameters.width) + " x " +
                        std::to_string(parameters.height) + " is not usable.");
}

} // namespace

Status VideoReader::Open(const fs::path& file)
{
    m_state.reset();
    auto state = std::make_unique<State>();
    state->file = file;
    Result<OpenedVideoFile> opened = OpenVideoFile(file);
    if (!opened.status.ok)
        return opened.status;
    state->opened = std::move(opened.value);
    AVFormatContext* input = state->opened.input.get();
    state->stream = input->streams[state->opened.videoStream];
    const AVCodecParameters& parameters = *state->stream->codecpar;
    if (Status status = CheckFrameSize(parameters, file); !status.ok)
        return status;
    Result<CodecContextPtr> decoder = OpenDecoder(*state->stream, file);
    if (!decoder.status.ok)
        return decoder.status;
    state->decoder = std::move(decoder.value);
    VideoFileInfo& info = state->info;
    info.width = parameters.width;
    info.height = parameters.height;
    ReadFrameRate(input, state->stream, info, state->frameTime);
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(parameters.codec_id);
    info.codecName = descriptor != nullptr ? descriptor->name : "";
    state->startTime = state->stream->start_time != AV_NOPTS_VALUE ? state->stream->start_time : 0;
    state->packet.reset(av_packet_alloc());
    state->frame.reset(av_frame_alloc());
    if (!state->packet || !state->frame)
        throw std::bad_alloc();
    info.frameCount = state->stream->nb_frames;
    if (info.frameCount <= 0) {
        Result<int64_t> counted = state->CountAndIndex();
        if (!counted.status.ok)
            return counted.status;
        info.frameCount = counted.value;
    }
    if (info.frameCount <= 0)
        return Status::Fail("Cannot open " + file.string() + ": it holds no frames.");
    if (Status status = state->CheckFirstFrame(); !status.ok)
        return status;
    m_state = std::move(state);
    return Status::Ok();
}

Result<DecodedFrame> VideoReader::Next()
{
    if (!m_state)
        return {{}, Status::Fail("No video file is open.")};
    if (m_state->next >= m_state->info.frameCount)
        return {{}, Status::Ok()};
    return Frame(m_state->next);
}

Result<DecodedFrame> VideoReader::Frame(int64_t number)
{
    if (!m_state)
        return {{}, Status::Fail("No video file is open.")};
    State& state = *m_state;
    if (number < 0 || number >= state.info.frameCount)
        return {{},
                state.Fail("there is no frame " + std::to_string(number) + "; it has frames 0 to " +
                           std::to_string(state.info.frameCount - 1) + ".")};
    if (number == state.held)
        return {{state.frame.get(), number}, Status::Ok()};
    if (number != state.next) {
        if (Status status = state.Seek(number); !status.ok)
            return {{}, status};
    }
    return state.DecodeUntil(number);
}

Result<VideoFrame> VideoReader::ToBgr(const DecodedFrame& decoded)
{
    if (!m_state || decoded.frame == nullptr)
        return {{}, Status::Fail("No frame to convert.")};
    State& state = *m_state;
    const AVFrame& source = *decoded.frame;
    VideoFrame frame = MakeVideoFrame(source.width, source.height);
    uint8_t* rows[4] = {frame.pixels.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {source.width * 3, 0, 0, 0};
    if (!state.toBgr.Convert(source, source.width, source.height, rows, strides))
        return {{}, state.Fail("its frames cannot be converted to colour bitmaps.")};
    frame.number = decoded.number;
    frame.seconds = static_cast<double>(decoded.number) * av_q2d(state.frameTime);
    return {std::move(frame), Status::Ok()};
}

} // namespace platform
