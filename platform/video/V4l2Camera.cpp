#include "platform/video/V4l2Camera.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/video/CameraPixels.h"

using namespace common;

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kBufferCount = 4;

// The formats the layer converts, in the order it prefers them: uncompressed YUV costs the
// least to convert and loses nothing; JPEG lets a USB camera send large frames fast.
constexpr uint32_t kPreferredFormats[] = {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_BGR24,
                                          V4L2_PIX_FMT_RGB24};

bool Convertible(uint32_t pixelFormat)
{
    return std::find(std::begin(kPreferredFormats), std::end(kPreferredFormats), pixelFormat) !=
           std::end(kPreferredFormats);
}

// A signal arriving during a call restarts it, as the interface asks of its callers.
int Xioctl(int fd, unsigned long request, void* argument)
{
    int result = 0;
    do
        result = ::ioctl(fd, request, argument);
    while (result == -1 && errno == EINTR);
    return result;
}

std::string ErrnoText(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

// A file descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { Reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    void Reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// The number N of an entry named video<N>, or -1 for any other name.
int VideoNodeNumber(const std::string& name)
{
    constexpr std::string_view prefix = "video";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return -1;
    int number = -1;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    const auto [end, error] = std::from_chars(first, last, number);
    return error == std::errc() && end == last ? number : -1;
}

// The video<N> entries of `folder`, by number, so video2 comes before video10.
std::vector<fs::path> VideoNodes(const fs::path& folder)
{
    std::vector<std::pair<int, fs::path>> nodes;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const int number = VideoNodeNumber(it->path().filename().string());
        if (number >= 0)
            nodes.emplace_back(number, it->path());
    }
    std::sort(nodes.begin(), nodes.end());
    std::vector<fs::path> paths;
    for (auto& node : nodes)
        paths.push_back(std::move(node.second));
    return paths;
}

int OpenDevice(const fs::path& path)
{
    int fd = -1;
    do
        fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    while (fd == -1 && errno == EINTR);
    return fd;
}

// True when the open device captures video through streaming buffers. A camera's driver often
// offers a second node for metadata only; that one is left out.
bool QueryCapture(int fd, v4l2_capability& capability)
{
    capability = {};
    if (Xioctl(fd, VIDIOC_QUERYCAP, &capability) == -1)
        return false;
    const uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) != 0
                              ? capability.device_caps
                              : capability.capabilities;
    return (caps & V4L2_CAP_VIDEO_CAPTURE) != 0 && (caps & V4L2_CAP_STREAMING) != 0;
}

std::string CardName(const v4l2_capability& capability)
{
    const char* card = reinterpret_cast<const char*>(capability.card);
    return std::string(card, strnlen(card, sizeof capability.card));
}

std::vector<uint32_t> PixelFormats(int fd)
{
    std::vector<uint32_t> formats;
    v4l2_fmtdesc description = {};
    description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    while (Xioctl(fd, VIDIOC_ENUM_FMT, &description) == 0) {
        formats.push_back(description.pixelformat);
        ++description.index;
    }
    return formats;
}

// The sizes a stepwise or continuous range offers: the usual camera sizes inside it that its
// steps reach, and its two ends. Listing every step would give the user thousands of sizes.
std::vector<VideoSize> StepwiseSizes(const v4l2_frmsize_stepwise& range)
{
    static constexpr VideoSize kUsual[] = {
        {160, 120},  {320, 240},  {352, 288},  {640, 480},   {720, 480},   {720, 576},  {800, 600},
        {1024, 768}, {1280, 720}, {1280, 960}, {1280, 1024}, {1600, 1200}, {1920, 1080}};
    const auto reaches = [](uint32_t value, uint32_t low, uint32_t high, uint32_t step) {
        return value >= low && value <= high && (step == 0 || (value - low) % step == 0);
    };
    std::vector<VideoSize> sizes = {
        {static_cast<int32_t>(range.min_width), static_cast<int32_t>(range.min_height)},
        {static_cast<int32_t>(range.max_width), static_cast<int32_t>(range.max_height)}};
    for (const VideoSize& size : kUsual)
        if (reaches(size.width, range.min_width, range.max_width, range.step_width) &&
            reaches(size.height, range.min_height, range.max_height, range.step_height))
            sizes.push_back(size);
    return sizes;
}

std::vector<VideoSize> FrameSizes(int fd, uint32_t pixelFormat)
{
    std::vector<VideoSize> sizes;
    v4l2_frmsizeenum size = {};
    size.pixel_format = pixelFormat;
    while (Xioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0) {
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            sizes.push_back({static_cast<int32_t>(size.discrete.width),
                             static_cast<int32_t>(size.discrete.height)});
            ++size.index;
            continue;
        }
        // A stepwise or continuous range is the only entry, at index 0.
        const std::vector<VideoSize> range = StepwiseSizes(size.stepwise);
        sizes.insert(sizes.end(), range.begin(), range.end());
        break;
    }
    std::erase_if(sizes, [](const VideoSize& s) { return s.width <= 0 || s.height <= 0; });
    return sizes;
}

void SortUnique(std::vector<VideoSize>& sizes)
{
    const auto less = [](const VideoSize& a, const VideoSize& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    };
    std::sort(sizes.begin(), sizes.end(), less);
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
}

std::vector<VideoSize> ConvertibleSizes(int fd)
{
    std::vector<VideoSize> sizes;
    for (uint32_t format : PixelFormats(fd)) {
        if (!Convertible(format))
            continue;
        const std::vector<VideoSize> more = FrameSizes(fd, format);
        sizes.insert(sizes.end(), more.begin(), more.end());
    }
    SortUnique(sizes);
    return sizes;
}

std::vector<std::string> Inputs(int fd)
{
    std::vector<std::string> inputs;
    v4l2_input input = {};
    while (Xioctl(fd, VIDIOC_ENUMINPUT, &input) == 0) {
        const char* name = reinterpret_cast<const char*>(input.name);
        inputs.emplace_back(name, strnlen(name, sizeof input.name));
        ++input.index;
    }
    return inputs;
}

bool IsInterlaced(uint32_t field)
{
    switch (field) {
    case V4L2_FIELD_INTERLACED:
    case V4L2_FIELD_INTERLACED_TB:
    case V4L2_FIELD_INTERLACED_BT:
    case V4L2_FIELD_SEQ_TB:
    case V4L2_FIELD_SEQ_BT:
    case V4L2_FIELD_ALTERNATE:
        return true;
    default:
        return false;
    }
}

// The size the device is set to when the layer can read it there (so a camera opened again
// keeps its size), else the first it offers.
VideoSize CurrentOrFirst(int fd, const std::vector<VideoSize>& sizes)
{
    v4l2_format current = {};
    current.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Xioctl(fd, VIDIOC_G_FMT, &current) == 0) {
        const VideoSize size = {static_cast<int32_t>(current.fmt.pix.width),
                                static_cast<int32_t>(current.fmt.pix.height)};
        if (sizes.empty() || std::find(sizes.begin(), sizes.end(), size) != sizes.end())
            return size;
    }
    return sizes.empty() ? VideoSize{} : sizes.front();
}

// Errors that mean the device is gone (unplugged, its driver unbound), not a passing fault.
bool DeviceGone(int error)
{
    return error == ENODEV || error == EIO || error == ENXIO || error == EBADF;
}

} // namespace

// One open, streaming device. Built and torn down by its owner's thread; between Start and
// Stop only the capture thread reads the buffers, the owner reads the fixed facts.
struct V4l2Camera::Stream {
    struct Buffer {
        void* start = MAP_FAILED;
        std::size_t length = 0;
    };

    std::string path;
    std::string deviceName;
    Descriptor device;
    Descriptor wake; // an event counter the owner bumps to end the capture thread's wait
    std::vector<Buffer> buffers;
    v4l2_pix_format format = {};
    bool streaming = false;
    CameraCallbacks callbacks;
    std::thread thread;
    std::atomic<bool> alive{false}; // streaming and not lost
    int64_t frameNumber = 0;
    double firstStamp = -1;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    bool damageReported = false;
    std::string startMessage;

    ~Stream();
    Status Open(const CameraRequest& request, const CameraDevice& chosen);
    Status SelectInput(int input);
    Status NegotiateFormat(const VideoSize& size);
    bool SetFormat(uint32_t pixelFormat, const VideoSize& size, int& refusal);
    void NegotiateFrameRate();
    Status MapBuffers();
    Status QueueBuffer(uint32_t index);
    Status StartStreaming();
    void Halt();
    void AskToEnd() const;
    bool OnOwnThread() const { return thread.get_id() == std::this_thread::get_id(); }

    void Run();
    bool Wait();
    bool TakeFrame();
    void Deliver(const v4l2_buffer& buffer);
    Status Convert(const v4l2_buffer& buffer, VideoFrame& frame) const;
    double Seconds(const v4l2_buffer& buffer);
    void Lose(const std::string& reason);
    void Log(VideoLogSeverity severity, const std::string& text) const;
    Status Fail(const std::string& what, int error) const;
};

V4l2Camera::Stream::~Stream()
{
    for (const Buffer& buffer : buffers)
        if (buffer.start != MAP_FAILED)
            ::munmap(buffer.start, buffer.length);
}

Status V4l2Camera::Stream::Fail(const std::string& what, int error) const
{
    return Status::Fail("The camera " + path + " " + what + ": " + ErrnoText(error) + ".");
}

void V4l2Camera::Stream::Log(VideoLogSeverity severity, const std::string& text) const
{
    if (callbacks.log)
        callbacks.log(severity, text);
}

Status V4l2Camera::Stream::Open(const CameraRequest& request, const CameraDevice& chosen)
{
    path = chosen.path;
    device.Reset(OpenDevice(chosen.path));
    if (device.Get() < 0)
        return Fail("cannot be opened", errno);
    v4l2_capability capability;
    if (!QueryCapture(device.Get(), capability))
        return Status::Fail("The camera " + path + " no longer captures video.");
    deviceName = CardName(capability);
    if (Status status = SelectInput(request.input); !status.ok)
        return status;
    const VideoSize wanted =
        request.size >= 0 ? chosen.sizes[request.size] : CurrentOrFirst(device.Get(), chosen.sizes);
    if (Status status = NegotiateFormat(wanted); !status.ok)
        return status;
    NegotiateFrameRate();
    if (Status status = MapBuffers(); !status.ok)
        return status;
    return StartStreaming();
}

Status V4l2Camera::Stream::SelectInput(int input)
{
    if (input < 0)
        return Status::Ok();
    if (Xioctl(device.Get(), VIDIOC_S_INPUT, &input) == -1)
        return Fail("refused input " + std::to_string(input), errno);
    return Status::Ok();
}

// The first format in the layer's order that the device offers at `size`.
Status V4l2Camera::Stream::NegotiateFormat(const VideoSize& size)
{
    const std::vector<uint32_t> offered = PixelFormats(device.Get());
    int refusal = 0;
    for (uint32_t candidate : kPreferredFormats) {
        if (std::find(offered.begin(), offered.end(), candidate) == offered.end())
            continue;
        const std::vector<VideoSize> sizes = FrameSizes(device.Get(), candidate);
        if (!sizes.empty() && std::find(sizes.begin(), sizes.end(), size) == sizes.end())
            continue;
        if (SetFormat(candidate, size, refusal))
            return Status::Ok();
    }
    // A device busy with another program refuses every format; that is the news then.
    if (refusal != 0)
        return Fail("refused the frame format", refusal);
    return Status::Fail("The camera " + path + " offers no frame format this program reads at " +
                        std::to_string(size.width) + " x " + std::to_string(size.height) + ".");
}

// Sets `pixelFormat` at `size` (or the size the driver makes of it). False when the device
// refuses, with its reason in `refusal`, or answers with another format.
bool V4l2Camera::Stream::SetFormat(uint32_t pixelFormat, const VideoSize& size, int& refusal)
{
    v4l2_format asked = {};
    asked.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    asked.fmt.pix.width = static_cast<uint32_t>(size.width);
    asked.fmt.pix.height = static_cast<uint32_t>(size.height);
    asked.fmt.pix.pixelformat = pixelFormat;
    asked.fmt.pix.field = V4L2_FIELD_ANY;
    if (Xioctl(device.Get(), VIDIOC_S_FMT, &asked) == -1) {
        refusal = errno;
        return false;
    }
    v4l2_pix_format& pix = asked.fmt.pix;
    if (pix.pixelformat != pixelFormat || pix.width == 0 || pix.height == 0)
        return false;
    // Some drivers leave the stride out; rows are never shorter than their pixels.
    const uint32_t packed = pix.width * (pixelFormat == V4L2_PIX_FMT_YUYV ? 2 : 3);
    if (pixelFormat != V4L2_PIX_FMT_MJPEG && pix.bytesperline < packed)
        pix.bytesperline = packed;
    format = pix;
    return true;
}

// Asks again for the frame rate the device has: some drivers fall back to their slowest rate
// when the format changes unless the rate is set after it.
void V4l2Camera::Stream::NegotiateFrameRate()
{
    v4l2_streamparm parameters = {};
    parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Xioctl(device.Get(), VIDIOC_G_PARM, &parameters) == -1 ||
        (parameters.parm.capture.capability & V4L2_CAP_TIMEPERFRAME) == 0)
        return;
    const v4l2_fract period = parameters.parm.capture.timeperframe;
    if (period.numerator == 0 || period.denominator == 0)
        return;
    Xioctl(device.Get(), VIDIOC_S_PARM, &parameters);
    const v4l2_fract taken = parameters.parm.capture.timeperframe;
    if (taken.numerator == 0)
        return;
    char rate[32] = {};
    std::to_chars(rate, rate + sizeof rate - 1,
                  static_cast<double>(taken.denominator) / taken.numerator,
                  std::chars_format::general, 4);
    // Said from the capture thread, where the callbacks run.
    startMessage = "The camera " + path + " runs at " + rate + " frames a second.";
}

Status V4l2Camera::Stream::MapBuffers()
{
    v4l2_requestbuffers request = {};
    request.count = kBufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (Xioctl(device.Get(), VIDIOC_REQBUFS, &request) == -1)
        return Fail("has no streaming buffers", errno);
    if (request.count < 2)
        return Status::Fail("The camera " + path + " has too few streaming buffers.");
    // The smallest a buffer of the raw formats may be; a JPEG frame says its own length.
    const std::size_t frameBytes =
        format.pixelformat == V4L2_PIX_FMT_MJPEG
            ? 1
            : static_cast<std::size_t>(format.bytesperline) * format.height;
    buffers.resize(request.count);
    for (uint32_t index = 0; index < request.count; ++index) {
        v4l2_buffer buffer = {};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = index;
        if (Xioctl(device.Get(), VIDIOC_QUERYBUF, &buffer) == -1)
            return Fail("did not describe its buffers", errno);
        if (buffer.length < frameBytes)
            return Status::Fail("The camera " + path + " has buffers too small for its frames.");
        void* start = ::mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED,
                             device.Get(), buffer.m.offset);
        if (start == MAP_FAILED)
            return Fail("did not share its buffers", errno);
        buffers[index] = {start, buffer.length};
        if (Status status = QueueBuffer(index); !status.ok)
            return status;
    }
    return Status::Ok();
}

Status V4l2Camera::Stream::QueueBuffer(uint32_t index)
{
    v4l2_buffer buffer = {};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = index;
    if (Xioctl(device.Get(), VIDIOC_QBUF, &buffer) == -1)
        return Fail("refused a buffer", errno);
    return Status::Ok();
}

Status V4l2Camera::Stream::StartStreaming()
{
    wake.Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (wake.Get() < 0)
        return Fail("cannot be watched", errno);
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Xioctl(device.Get(), VIDIOC_STREAMON, &type) == -1)
        return Fail("refused to stream", errno);
    streaming = true;
    alive = true;
    started = std::chrono::steady_clock::now();
    thread = std::thread([this] { Run(); });
    return Status::Ok();
}

// Ends the capture thread and the stream. The buffers are unmapped and the device closed when
// the stream is destroyed.
void V4l2Camera::Stream::Halt()
{
    if (thread.joinable()) {
        AskToEnd();
        thread.join();
    }
    if (streaming) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        Xioctl(device.Get(), VIDIOC_STREAMOFF, &type); // fails harmlessly on a vanished device
        streaming = false;
    }
    alive = false;
}

// Wakes the capture thread, which then ends instead of waiting for the next frame.
void V4l2Camera::Stream::AskToEnd() const
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake.Get(), &one, sizeof one);
}

void V4l2Camera::Stream::Run()
{
    if (!startMessage.empty())
        Log(VideoLogSeverity::Info, startMessage);
    while (Wait() && TakeFrame()) {
    }
}

// Waits for a frame. False when the owner stops the stream or the device went away.
bool V4l2Camera::Stream::Wait()
{
    for (;;) {
        pollfd watched[2] = {{device.Get(), POLLIN, 0}, {wake.Get(), POLLIN, 0}};
        if (::poll(watched, 2, -1) == -1) {
            if (errno == EINTR)
                continue;
            Lose("cannot be watched: " + ErrnoText(errno));
            return false;
        }
        if (watched[1].revents != 0)
            return false;
        if ((watched[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            Lose("stopped answering");
            return false;
        }
        if ((watched[0].revents & POLLIN) != 0)
            return true;
    }
}

// Takes one filled buffer, delivers its frame and hands the buffer back. False when the
// device went away.
bool V4l2Camera::Stream::TakeFrame()
{
    v4l2_buffer buffer = {};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (Xioctl(device.Get(), VIDIOC_DQBUF, &buffer) == -1) {
        if (errno == EAGAIN)
            return true; // readiness was spurious
        Lose(DeviceGone(errno) ? "was disconnected" : "failed: " + ErrnoText(errno));
        return false;
    }
    if (buffer.index < buffers.size())
        Deliver(buffer);
    if (Xioctl(device.Get(), VIDIOC_QBUF, &buffer) == -1) {
        Lose(DeviceGone(errno) ? "was disconnected" : "failed: " + ErrnoText(errno));
        return false;
    }
    return true;
}

void V4l2Camera::Stream::Deliver(const v4l2_buffer& buffer)
{
    VideoFrame frame;
    Status status = (buffer.flags & V4L2_BUF_FLAG_ERROR) != 0
                        ? Status::Fail("The camera " + path + " delivered a damaged frame.")
                        : Convert(buffer, frame);
    if (!status.ok) {
        // A camera with a bad cable damages frame after frame; one word is enough.
        if (!damageReported)
            Log(VideoLogSeverity::Warning, status.message + " Damaged frames are left out.");
        damageReported = true;
        return;
    }
    frame.number = frameNumber++;
    frame.seconds = Seconds(buffer);
    if (callbacks.frame)
        callbacks.frame(std::move(frame));
}

Status V4l2Camera::Stream::Convert(const v4l2_buffer& buffer, VideoFrame& frame) const
{
    const auto* data = static_cast<const uint8_t*>(buffers[buffer.index].start);
    const std::size_t length = buffers[buffer.index].length;
    const auto width = static_cast<int32_t>(format.width);
    const auto height = static_cast<int32_t>(format.height);
    if (format.pixelformat == V4L2_PIX_FMT_MJPEG) {
        const Status status = DecodeMjpegFrame(
            data, std::min<std::size_t>(buffer.bytesused, length), width, height, frame);
        return status.ok ? status : Status::Fail(status.message + " (" + path + ")");
    }
    // The raw formats fill the whole frame; a short one was cut off.
    const std::size_t needed = static_cast<std::size_t>(format.bytesperline) * format.height;
    if (buffer.bytesused != 0 && buffer.bytesused < needed)
        return Status::Fail("The camera " + path + " delivered a short frame.");
    if (format.pixelformat == V4L2_PIX_FMT_YUYV)
        ConvertYuyvToBgr(data, width, height, format.bytesperline, frame);
    else
        ConvertRgb24ToBgr(data, width, height, format.bytesperline,
                          format.pixelformat == V4L2_PIX_FMT_BGR24, frame);
    return Status::Ok();
}

// Seconds since the first frame, from the driver's capture time when it gives one (it is
// taken when the frame was captured, not when this thread got round to it).
double V4l2Camera::Stream::Seconds(const v4l2_buffer& buffer)
{
    double stamp = static_cast<double>(buffer.timestamp.tv_sec) +
                   static_cast<double>(buffer.timestamp.tv_usec) / 1e6;
    if ((buffer.flags & V4L2_BUF_FLAG_TIMESTAMP_MASK) == V4L2_BUF_FLAG_TIMESTAMP_UNKNOWN ||
        stamp == 0)
        stamp = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (firstStamp < 0)
        firstStamp = stamp;
    return stamp - firstStamp;
}

// The device went away: the stream ends here, and the owner hears of it once.
void V4l2Camera::Stream::Lose(const std::string& reason)
{
    alive = false;
    Log(VideoLogSeverity::Error, "The camera " + path + " " + reason + ".");
    if (callbacks.lost)
        callbacks.lost();
}

V4l2Camera::V4l2Camera(std::filesystem::path deviceFolder) : m_folder(std::move(deviceFolder)) {}

V4l2Camera::~V4l2Camera()
{
    Stop();
}

std::vector<CameraDevice> V4l2Camera::Devices()
{
    std::vector<CameraDevice> devices;
    for (const fs::path& node : VideoNodes(m_folder)) {
        Descriptor fd(OpenDevice(node));
        v4l2_capability capability;
        if (fd.Get() < 0 || !QueryCapture(fd.Get(), capability))
            continue;
        devices.push_back(
            {CardName(capability), node.string(), ConvertibleSizes(fd.Get()), Inputs(fd.Get())});
    }
    return devices;
}

namespace {

// Numbers shown counted from 1, as the user picks them from lists.
Status CheckRequest(const CameraRequest& request, const std::vector<CameraDevice>& devices)
{
    if (request.device < 0 || request.device >= static_cast<int>(devices.size()))
        return Status::Fail("There is no camera number " + std::to_string(request.device + 1) +
                            ".");
    const CameraDevice& chosen = devices[request.device];
    if (request.size >= static_cast<int>(chosen.sizes.size()) || request.size < -1)
        return Status::Fail("The camera " + chosen.path + " has no frame size number " +
                            std::to_string(request.size + 1) + ".");
    if (request.input >= static_cast<int>(chosen.inputs.size()) || request.input < -1)
        return Status::Fail("The camera " + chosen.path + " has no input number " +
                            std::to_string(request.input + 1) + ".");
    return Status::Ok();
}

} // namespace

Status V4l2Camera::Start(const CameraRequest& request, CameraCallbacks callbacks)
{
    Stop();
    const std::vector<CameraDevice> devices = Devices();
    if (Status status = CheckRequest(request, devices); !status.ok)
        return status;
    auto stream = std::make_unique<Stream>();
    stream->callbacks = std::move(callbacks);
    if (Status status = stream->Open(request, devices[request.device]); !status.ok) {
        stream->Halt();
        return status;
    }
    std::lock_guard lock(m_mutex);
    m_stream = std::move(stream);
    return Status::Ok();
}

void V4l2Camera::Stop()
{
    std::unique_ptr<Stream> stream;
    std::unique_ptr<Stream> retired;
    {
        std::lock_guard lock(m_mutex);
        stream = std::move(m_stream);
        retired = std::move(m_retired);
    }
    Release(std::move(retired));
    Release(std::move(stream));
}

// Waited for outside the lock: a callback that asks for the controls meanwhile must not block
// the thread being waited for.
void V4l2Camera::Release(std::unique_ptr<Stream> stream)
{
    if (!stream)
        return;
    if (stream->OnOwnThread()) {
        stream->alive = false;
        stream->AskToEnd();
        std::lock_guard lock(m_mutex);
        m_retired = std::move(stream);
        return;
    }
    stream->Halt();
}

bool V4l2Camera::Running() const
{
    std::lock_guard lock(m_mutex);
    return m_stream && m_stream->alive;
}

VideoSize V4l2Camera::CurrentSize() const
{
    std::lock_guard lock(m_mutex);
    if (!m_stream || !m_stream->alive)
        return {};
    return {static_cast<int32_t>(m_stream->format.width),
            static_cast<int32_t>(m_stream->format.height)};
}

bool V4l2Camera::Interlaced() const
{
    std::lock_guard lock(m_mutex);
    return m_stream && m_stream->alive && IsInterlaced(m_stream->format.field);
}

std::string V4l2Camera::DeviceName() const
{
    std::lock_guard lock(m_mutex);
    return m_stream && m_stream->alive ? m_stream->deviceName : std::string();
}

namespace {

// The control's facts when it is one the layer offers: an integer or an on/off setting the
// user may change.
bool Adjustable(const v4l2_queryctrl& query)
{
    if ((query.flags & (V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY)) != 0)
        return false;
    return query.type == V4L2_CTRL_TYPE_INTEGER || query.type == V4L2_CTRL_TYPE_BOOLEAN;
}

CameraControl Describe(int fd, const v4l2_queryctrl& query)
{
    CameraControl control;
    control.id = query.id;
    const char* name = reinterpret_cast<const char*>(query.name);
    control.name.assign(name, strnlen(name, sizeof query.name));
    control.minimum = query.minimum;
    control.maximum = query.maximum;
    control.step = query.step > 0 ? query.step : 1;
    control.defaultValue = query.default_value;
    control.boolean = query.type == V4L2_CTRL_TYPE_BOOLEAN;
    v4l2_control value = {query.id, query.default_value};
    Xioctl(fd, VIDIOC_G_CTRL, &value);
    control.value = value.value;
    return control;
}

// Walks the controls with the "next control" flag; drivers too old for it are asked about the
// standard and the driver-private numbers one by one.
std::vector<v4l2_queryctrl> QueryControls(int fd)
{
    std::vector<v4l2_queryctrl> found;
    v4l2_queryctrl query = {};
    query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    while (Xioctl(fd, VIDIOC_QUERYCTRL, &query) == 0) {
        found.push_back(query);
        query.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    if (!found.empty())
        return found;
    for (uint32_t id = V4L2_CID_BASE; id < V4L2_CID_LASTP1; ++id) {
        query = {};
        query.id = id;
        if (Xioctl(fd, VIDIOC_QUERYCTRL, &query) == 0)
            found.push_back(query);
    }
    for (uint32_t id = V4L2_CID_PRIVATE_BASE;; ++id) {
        query = {};
        query.id = id;
        if (Xioctl(fd, VIDIOC_QUERYCTRL, &query) == -1)
            break;
        found.push_back(query);
    }
    return found;
}

// The value nearest `value` that the control takes: inside its range, on its steps.
int32_t Admissible(const v4l2_queryctrl& query, int32_t value)
{
    const int64_t low = query.minimum;
    const int64_t high = std::max(query.maximum, query.minimum);
    const int64_t step = query.step > 0 ? query.step : 1;
    int64_t clamped = std::clamp<int64_t>(value, low, high);
    clamped = low + (clamped - low + step / 2) / step * step;
    return static_cast<int32_t>(clamped > high ? clamped - step : clamped);
}

} // namespace

std::vector<CameraControl> V4l2Camera::Controls()
{
    std::lock_guard lock(m_mutex);
    std::vector<CameraControl> controls;
    if (!m_stream || !m_stream->alive)
        return controls;
    for (const v4l2_queryctrl& query : QueryControls(m_stream->device.Get()))
        if (Adjustable(query))
            controls.push_back(Describe(m_stream->device.Get(), query));
    return controls;
}

Status V4l2Camera::SetControl(uint32_t id, int32_t value)
{
    std::lock_guard lock(m_mutex);
    if (!m_stream || !m_stream->alive)
        return Status::Fail("No camera is running.");
    const int fd = m_stream->device.Get();
    v4l2_queryctrl query = {};
    query.id = id;
    if (Xioctl(fd, VIDIOC_QUERYCTRL, &query) == -1 || !Adjustable(query))
        return Status::Fail("The camera " + m_stream->path + " has no setting number " +
                            std::to_string(id) + ".");
    v4l2_control control = {id, Admissible(query, value)};
    if (Xioctl(fd, VIDIOC_S_CTRL, &control) == -1)
        return m_stream->Fail("refused the setting " + Describe(fd, query).name, errno);
    return Status::Ok();
}

} // namespace platform
