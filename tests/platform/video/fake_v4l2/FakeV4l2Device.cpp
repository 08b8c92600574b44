// A capture device for machines without one: preloaded into a test program, it takes over the
// calls on one device file (open, ioctl, mmap, poll, close) and answers them the way a
// Video4Linux2 camera driver does. See FakeV4l2.h for what the device offers.

#include "tests/platform/video/fake_v4l2/FakeV4l2.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// The next definitions of the calls taken over: the C library's (or a sanitizer's in front).
template <class Function> Function Next(const char* name)
{
    // RTLD_NEXT looks the name up in the objects loaded after this library, so a wrapper reaches
    // the real call rather than itself. The lookup is repeated on every call.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

using OpenAtCall = int (*)(int, const char*, int, ...);
using CloseCall = int (*)(int);
using IoctlCall = int (*)(int, unsigned long, ...);
using MmapCall = void* (*)(void*, size_t, int, int, int, off_t);
using MunmapCall = int (*)(void*, size_t);
using PollCall = int (*)(pollfd*, nfds_t, int);
using PpollCall = int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*);

// A frame's width and height in pixels.
struct Size {
    uint32_t width;
    uint32_t height;
};

// A pixel format with the discrete sizes it offers. Device::current reuses the type and keeps
// exactly one size, in sizes[0].
struct Format {
    uint32_t pixelFormat;
    std::vector<Size> sizes;
};

// The order here is the order VIDIOC_ENUM_FMT reports. Adjust falls back to the last offered
// entry, which is YUYV unless YUYV is left out, and then NV12.
const std::vector<Format>& AllFormats()
{
    static const std::vector<Format> formats = {
        {V4L2_PIX_FMT_MJPEG, {{640, 480}, {1280, 960}}},
        {V4L2_PIX_FMT_NV12, {{1920, 1080}}},
        {V4L2_PIX_FMT_YUYV, {{320, 240}, {640, 480}}},
    };
    return formats;
}

// A control's limits as VIDIOC_QUERYCTRL reports them. Its current value lives in Device::values
// at the same index as in AllControls.
struct Control {
    uint32_t id;
    uint32_t type;
    const char* name;
    int32_t minimum, maximum, step, defaultValue;
    uint32_t flags;
};

// ControlIndex turns a pointer into this vector into an index of Device::values, so entries must
// keep their order and the vector must not be rebuilt.
const std::vector<Control>& AllControls()
{
    static const std::vector<Control> controls = {
        {V4L2_CID_BRIGHTNESS, V4L2_CTRL_TYPE_INTEGER, "Brightness", -64, 64, 1, 0, 0},
        {V4L2_CID_CONTRAST, V4L2_CTRL_TYPE_INTEGER, "Contrast", 0, 100, 5, 50, 0},
        {V4L2_CID_AUTOGAIN, V4L2_CTRL_TYPE_BOOLEAN, "Gain, Automatic", 0, 1, 1, 1, 0},
        {V4L2_CID_GAIN, V4L2_CTRL_TYPE_INTEGER, "Gain", 0, 255, 1, 32, V4L2_CTRL_FLAG_READ_ONLY},
        {V4L2_CID_POWER_LINE_FREQUENCY, V4L2_CTRL_TYPE_MENU, "Power Line Frequency", 0, 2, 1, 1, 0},
    };
    return controls;
}

// A buffer handed out by VIDIOC_REQBUFS: whether it waits in the queue, and the memory mmap gave
// it, or null while unmapped.
struct Buffer {
    bool queued = false;
    void* mapped = nullptr;
    size_t mappedLength = 0;
};

// Room for the largest discrete size at two bytes a pixel. The stepwise maximum, 800x600x2 =
// 960000 bytes, fits too.
constexpr uint32_t kBufferLength = 1280 * 960 * 2;
// This step exceeds kBufferLength, so no two buffers' ranges meet. Buffer 2 sits at offset
// 8388608, and mmap gets 2 back by dividing.
constexpr uint32_t kOffsetStep = 1u << 22; // mmap offsets of the buffers, page aligned

// The one device, shared by every descriptor open on it.
struct Device {
    std::mutex mutex;
    // Set by FakeV4l2Reset. While it is empty, DevicePath falls back to the environment.
    std::string path;
    // The real descriptors the real open returned for the fake path; their calls are answered
    // here.
    std::set<int> descriptors;
    bool vanished = false;
    bool waitFails = true; // once vanished: how waiting on the device reports it
    bool offerYuyv = true;
    bool stepwiseYuyv = false; // YUYV in any size of kYuyvRange instead of its two sizes
    // The stream's format, with exactly one size, as set by VIDIOC_S_FMT.
    Format current{V4L2_PIX_FMT_YUYV, {{640, 480}}};
    int input = 0;
    // Sized by VIDIOC_REQBUFS, at most 8. It is emptied when the last descriptor closes.
    std::vector<Buffer> buffers;
    // Indices of queued buffers in the order VIDIOC_QBUF gave them; VIDIOC_DQBUF takes from the
    // front.
    std::deque<uint32_t> queue;
    bool streaming = false;
    // Frames the test still lets through. VIDIOC_DQBUF spends one per frame.
    long allowed = 0;
    // Counts frames served across streams until FakeV4l2Reset. sinceStreamOn restarts at each
    // VIDIOC_STREAMON and numbers the frames.
    long served = 0;
    long sinceStreamOn = 0;
    // A frame number to serve at half size, or -1 for none.
    long wrongSizeAt = -1;
    // Filled with the defaults by FakeV4l2Reset, parallel to AllControls.
    std::vector<int32_t> values;
    int ready = -1;           // an event counter that is readable while a frame can be taken
    std::set<void*> mappings; // outlive the descriptors, as a driver's mappings do
};

// Never destroyed: a call made while the program ends must still find it.
Device& TheDevice()
{
    static Device* device = new Device;
    return *device;
}

std::atomic<int> g_openCount{0}; // lets the calls on other files pass without the lock

// The caller must hold device.mutex.
bool IsFakeLocked(Device& device, int fd)
{
    return device.descriptors.count(fd) != 0;
}

bool IsFake(int fd)
{
    // No fake descriptor is open, so calls on every other file skip the lock.
    if (g_openCount.load() == 0)
        return false;
    Device& device = TheDevice();
    std::lock_guard lock(device.mutex);
    return IsFakeLocked(device, fd);
}

void UpdateReadiness(Device& device)
{
    // Waiting succeeds once the device has vanished, so the waiter learns of it. Otherwise a
    // VIDIOC_DQBUF must be able to succeed: streaming, a buffer queued and a frame allowed.
    const bool ready =
        device.vanished || (device.streaming && !device.queue.empty() && device.allowed > 0);
    uint64_t count = 0;
    // Reading an eventfd not in semaphore mode returns its count and resets it to zero. When the
    // count is already zero the non-blocking read fails, and that failure is ignored.
    [[maybe_unused]] ssize_t done = ::read(device.ready, &count, sizeof count); // drain
    if (ready) {
        const uint64_t one = 1;
        // After the drain, the count is either 0 or 1, so poll sees the current state however
        // often this runs.
        done = ::write(device.ready, &one, sizeof one);
    }
}

// Only YUYV can be withdrawn; the other formats are always offered.
bool Offered(const Device& device, uint32_t pixelFormat)
{
    return pixelFormat != V4L2_PIX_FMT_YUYV || device.offerYuyv;
}

std::vector<const Format*> OfferedFormats(const Device& device)
{
    std::vector<const Format*> formats;
    for (const Format& format : AllFormats())
        if (Offered(device, format.pixelFormat))
            formats.push_back(&format);
    return formats;
}

const Format* FindFormat(const Device& device, uint32_t pixelFormat)
{
    for (const Format* format : OfferedFormats(device))
        if (format->pixelFormat == pixelFormat)
            return format;
    return nullptr;
}

// Reports two bytes a pixel for every format, so sizeimage is width*height*2 even for Motion JPEG
// and NV12.
void FillPix(const Device& device, v4l2_pix_format& pix, uint32_t pixelFormat, Size size)
{
    pix = {};
    pix.width = size.width;
    pix.height = size.height;
    pix.pixelformat = pixelFormat;
    // Input 1, "Composite", reports interlaced fields; input 0 reports progressive.
    pix.field = device.input == 1 ? V4L2_FIELD_INTERLACED : V4L2_FIELD_NONE;
    // Compressed frames have no fixed line length, so Motion JPEG reports 0.
    pix.bytesperline = pixelFormat == V4L2_PIX_FMT_MJPEG ? 0 : size.width * 2;
    pix.sizeimage = size.width * size.height * 2;
    pix.colorspace = V4L2_COLORSPACE_SRGB;
}

// The format the device would take for `asked`: its own nearest, as drivers adjust.
constexpr v4l2_frmsize_stepwise kYuyvRange = {160, 800, 32, 120, 600, 8};

// The range's size nearest `asked`: inside it, on its steps.
Size InRange(Size asked)
{
    // Clamps the value, then rounds down to a step counted from the low end, not to the nearest
    // step. A request of 650x500 becomes 640 (160+15*32) by 496 (120+47*8). A request of 1000x50
    // becomes 800x120.
    const auto snap = [](uint32_t value, uint32_t low, uint32_t high, uint32_t step) {
        value = std::clamp(value, low, high);
        return low + (value - low) / step * step;
    };
    return {
        snap(asked.width, kYuyvRange.min_width, kYuyvRange.max_width, kYuyvRange.step_width),
        snap(asked.height, kYuyvRange.min_height, kYuyvRange.max_height, kYuyvRange.step_height)};
}

// Rewrites `pix` to what VIDIOC_S_FMT or VIDIOC_TRY_FMT would give, using only the pixel format,
// width and height the caller asked for.
void Adjust(const Device& device, v4l2_pix_format& pix)
{
    const Format* format = FindFormat(device, pix.pixelformat);
    // An unknown or withdrawn format is replaced by the last offered one, as drivers pick a format
    // of their own rather than fail.
    if (format == nullptr)
        format = OfferedFormats(device).back();
    // In stepwise mode any size in range is accepted after snapping.
    if (format->pixelFormat == V4L2_PIX_FMT_YUYV && device.stepwiseYuyv) {
        FillPix(device, pix, format->pixelFormat, InRange({pix.width, pix.height}));
        return;
    }
    // A size not listed exactly falls back to the first one: Motion JPEG at 800x600 becomes
    // 640x480.
    Size size = format->sizes.front();
    for (const Size& s : format->sizes)
        if (s.width == pix.width && s.height == pix.height)
            size = s;
    FillPix(device, pix, format->pixelFormat, size);
}

// --- frames ---

void PutYuyvFrame(const Device& device, uint8_t* out, long number)
{
    // Writes width*height*2 bytes of packed YUYV, Y0 U Y1 V for each pair of pixels. For 640
    // columns, x < 160 is red.
    const uint32_t width = device.current.sizes[0].width;
    const uint32_t height = device.current.sizes[0].height;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; x += 2, out += 4) {
            const bool red = x < width / 4;
            // The gray level cycles through 220 values: at frame 219, row 0 gives 235 and row 1
            // wraps to 16.
            const uint8_t luma = red ? 81 : static_cast<uint8_t>(16 + (y + number) % 220);
            out[0] = luma;
            // 128 is the neutral chroma, so the other columns stay gray.
            out[1] = red ? 90 : 128;
            out[2] = luma;
            out[3] = red ? 240 : 128;
        }
}

std::vector<uint8_t> PatternRgb(uint32_t width, uint32_t height, long number)
{
    // Three bytes a pixel, row by row, which is the layout EncodeJpeg feeds to libjpeg.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    // Repeats every ten frames: frame 7 gives 180, and frame 13 gives 100.
    const uint8_t gray = static_cast<uint8_t>(40 + 20 * (number % 10));
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            // When the width is not a multiple of 4, the last columns can reach band 4, so the min
            // below folds them into band 3. At width 320, column 250 is band 3, gray.
            const uint32_t band = x / (width / 4);
            const uint8_t colours[4][3] = {{255, 0, 0},
                                           {0, static_cast<uint8_t>(y < height / 2 ? 255 : 0),
                                            static_cast<uint8_t>(y < height / 2 ? 0 : 255)},
                                           {255, 255, 255},
                                           {gray, gray, gray}};
            std::memcpy(p, colours[std::min<uint32_t>(band, 3)], 3);
        }
    return rgb;
}

std::vector<uint8_t> EncodeJpeg(uint32_t width, uint32_t height, long number)
{
    // Compresses the pattern at quality 95 into memory that libjpeg allocates and grows.
    const std::vector<uint8_t> rgb = PatternRgb(width, height, number);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest writes `buffer` and `size` when the compression finishes; both are read only
    // after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < height) {
        // libjpeg takes non-const row pointers but only reads the rows.
        JSAMPROW row =
            const_cast<uint8_t*>(&rgb[static_cast<size_t>(cinfo.next_scanline) * width * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> jpeg(buffer, buffer + size);
    // The memory from jpeg_mem_dest is the caller's to free.
    std::free(buffer);
    return jpeg;
}

// Drops the Huffman table segments before the scan, as cameras do to save bandwidth.
std::vector<uint8_t> WithoutHuffmanTables(const std::vector<uint8_t>& jpeg)
{
    // Keeps the two-byte start-of-image marker, then walks the segments after it.
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    size_t at = 2;
    // Each segment is 0xFF, a marker byte and a two-byte big-endian length. The walk stops at
    // start-of-scan (0xDA), at a byte that is not 0xFF, or when fewer than four bytes remain.
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
        // The length counts its own two bytes but not the marker: length bytes 0x00 0x43 give 67 +
        // 2 = 69 bytes.
        const size_t length = 2 + (static_cast<size_t>(jpeg[at + 2]) << 8 | jpeg[at + 3]);
        // 0xC4 marks a Huffman table segment, which is skipped; every other segment is copied.
        if (jpeg[at + 1] != 0xC4)
            out.insert(out.end(), jpeg.begin() + at, jpeg.begin() + at + length);
        at += length;
    }
    // Everything from the scan on, including the entropy-coded data, is copied as it stands.
    out.insert(out.end(), jpeg.begin() + at, jpeg.end());
    return out;
}

uint32_t PutFrame(Device& device, const Buffer& buffer, long number)
{
    // Returns the byte count VIDIOC_DQBUF reports as bytesused. It writes the frame only if the
    // buffer is mapped.
    const Size size = device.current.sizes[0];
    if (device.current.pixelFormat == V4L2_PIX_FMT_YUYV) {
        if (buffer.mapped != nullptr)
            PutYuyvFrame(device, static_cast<uint8_t*>(buffer.mapped), number);
        // YUYV frames always have the stream's size; the wrong-size frame applies only to the JPEG
        // path.
        return size.width * size.height * 2;
    }
    // Every current format other than YUYV takes the JPEG path. At frame wrongSizeAt, 1280x960 is
    // encoded as 640x480.
    const bool wrong = number == device.wrongSizeAt;
    const std::vector<uint8_t> jpeg = WithoutHuffmanTables(EncodeJpeg(
        wrong ? size.width / 2 : size.width, wrong ? size.height / 2 : size.height, number));
    if (buffer.mapped != nullptr)
        std::memcpy(buffer.mapped, jpeg.data(), std::min<size_t>(jpeg.size(), buffer.mappedLength));
    return static_cast<uint32_t>(jpeg.size());
}

// --- ioctl ---

int Fail(int error)
{
    // Sets errno and returns -1, the way the real calls report failure.
    errno = error;
    return -1;
}

int QueryCapability(v4l2_capability& capability)
{
    capability = {};
    std::snprintf(reinterpret_cast<char*>(capability.driver), sizeof capability.driver, "fakev4l2");
    std::snprintf(reinterpret_cast<char*>(capability.card), sizeof capability.card,
                  "Fake Turntable Camera");
    std::snprintf(reinterpret_cast<char*>(capability.bus_info), sizeof capability.bus_info,
                  "usb-fake-1");
    capability.version = 0x060100;
    capability.device_caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    // V4L2_CAP_DEVICE_CAPS tells the caller that device_caps is filled in.
    capability.capabilities = capability.device_caps | V4L2_CAP_DEVICE_CAPS;
    return 0;
}

int EnumFormat(Device& device, v4l2_fmtdesc& description)
{
    const std::vector<const Format*> formats = OfferedFormats(device);
    // The index counts only offered formats, so index 2 fails while YUYV is withdrawn.
    if (description.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || description.index >= formats.size())
        return Fail(EINVAL);
    const uint32_t index = description.index;
    description = {};
    description.index = index;
    description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    description.pixelformat = formats[index]->pixelFormat;
    // Only Motion JPEG is flagged as compressed.
    description.flags =
        description.pixelformat == V4L2_PIX_FMT_MJPEG ? V4L2_FMT_FLAG_COMPRESSED : 0;
    return 0;
}

int EnumFrameSizes(Device& device, v4l2_frmsizeenum& size)
{
    // Withdrawn or unknown formats have no sizes. NV12 still enumerates its one size.
    const Format* format = FindFormat(device, size.pixel_format);
    // Stepwise mode reports the whole range once, at index 0.
    if (format != nullptr && format->pixelFormat == V4L2_PIX_FMT_YUYV && device.stepwiseYuyv) {
        if (size.index != 0)
            return Fail(EINVAL);
        size.type = V4L2_FRMSIZE_TYPE_STEPWISE;
        size.stepwise = kYuyvRange;
        return 0;
    }
    if (format == nullptr || size.index >= format->sizes.size())
        return Fail(EINVAL);
    size.type = V4L2_FRMSIZE_TYPE_DISCRETE;
    size.discrete.width = format->sizes[size.index].width;
    size.discrete.height = format->sizes[size.index].height;
    return 0;
}

int EnumInput(v4l2_input& input)
{
    static const char* names[] = {"Camera", "Composite"};
    if (input.index >= 2)
        return Fail(EINVAL);
    const uint32_t index = input.index;
    input = {};
    input.index = index;
    std::snprintf(reinterpret_cast<char*>(input.name), sizeof input.name, "%s", names[index]);
    input.type = V4L2_INPUT_TYPE_CAMERA;
    return 0;
}

int HandleFormat(Device& device, unsigned long request, v4l2_format& format)
{
    if (format.type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
        return Fail(EINVAL);
    // VIDIOC_G_FMT reports the current format without looking at what the caller filled in.
    if (request == VIDIOC_G_FMT) {
        FillPix(device, format.fmt.pix, device.current.pixelFormat, device.current.sizes[0]);
        return 0;
    }
    Adjust(device, format.fmt.pix);
    // VIDIOC_TRY_FMT reports the adjusted format but stores nothing.
    if (request == VIDIOC_TRY_FMT)
        return 0;
    // The format cannot change while buffers exist, from a nonzero VIDIOC_REQBUFS until one with
    // count 0 or until the last descriptor closes.
    if (!device.buffers.empty())
        return Fail(EBUSY);
    // Stores what Adjust chose, not what was asked.
    device.current = {format.fmt.pix.pixelformat, {{format.fmt.pix.width, format.fmt.pix.height}}};
    return 0;
}

int Parameters(v4l2_streamparm& parameters)
{
    if (parameters.type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
        return Fail(EINVAL);
    // VIDIOC_S_PARM is answered like VIDIOC_G_PARM: the requested rate is ignored and 30 frames a
    // second is always reported.
    parameters.parm.capture = {};
    parameters.parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
    parameters.parm.capture.timeperframe = {1, 30};
    parameters.parm.capture.readbuffers = 4;
    return 0;
}

int RequestBuffers(Device& device, int fd, v4l2_requestbuffers& request)
{
    if (request.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || request.memory != V4L2_MEMORY_MMAP)
        return Fail(EINVAL);
    // Buffers cannot be reallocated while streaming; VIDIOC_STREAMOFF comes first.
    if (device.streaming)
        return Fail(EBUSY);
    (void)fd;
    // New buffers start unqueued and unmapped. Their old mappings stay counted in `mappings` until
    // munmap.
    device.queue.clear();
    // Caps the count at 8, and count 0 frees all buffers. The granted count is written back to the
    // caller.
    device.buffers.assign(std::min<uint32_t>(request.count, 8), Buffer{});
    request.count = static_cast<uint32_t>(device.buffers.size());
    request.capabilities = V4L2_BUF_CAP_SUPPORTS_MMAP;
    return 0;
}

void DescribeBuffer(const Device& device, uint32_t index, v4l2_buffer& buffer)
{
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.length = kBufferLength;
    // The offset that mmap takes to find this buffer again.
    buffer.m.offset = index * kOffsetStep;
    buffer.flags = V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC;
    if (device.buffers[index].mapped != nullptr)
        buffer.flags |= V4L2_BUF_FLAG_MAPPED;
    if (device.buffers[index].queued)
        buffer.flags |= V4L2_BUF_FLAG_QUEUED;
}

int QueryBuffer(Device& device, v4l2_buffer& buffer)
{
    // The caller's index is left in place, since DescribeBuffer does not write it.
    if (buffer.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || buffer.index >= device.buffers.size())
        return Fail(EINVAL);
    DescribeBuffer(device, buffer.index, buffer);
    return 0;
}

int QueueBuffer(Device& device, v4l2_buffer& buffer)
{
    // Queuing a buffer twice fails with EINVAL.
    if (buffer.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || buffer.memory != V4L2_MEMORY_MMAP ||
        buffer.index >= device.buffers.size() || device.buffers[buffer.index].queued)
        return Fail(EINVAL);
    device.buffers[buffer.index].queued = true;
    device.queue.push_back(buffer.index);
    DescribeBuffer(device, buffer.index, buffer);
    return 0;
}

int DequeueBuffer(Device& device, v4l2_buffer& buffer)
{
    if (buffer.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || !device.streaming)
        return Fail(EINVAL);
    // Too early is reported as EAGAIN, as a non-blocking device does, whether the queue is empty
    // or no frame is allowed.
    if (device.queue.empty() || device.allowed <= 0)
        return Fail(EAGAIN);
    const uint32_t index = device.queue.front();
    device.queue.pop_front();
    device.buffers[index].queued = false;
    --device.allowed;
    // Numbers frames from 0 at each VIDIOC_STREAMON; that number sets the pattern, the sequence
    // and the timestamp.
    const long number = device.sinceStreamOn++;
    ++device.served;
    DescribeBuffer(device, index, buffer);
    buffer.index = index;
    buffer.bytesused = PutFrame(device, device.buffers[index], number);
    buffer.field = device.input == 1 ? V4L2_FIELD_INTERLACED : V4L2_FIELD_NONE;
    buffer.sequence = static_cast<uint32_t>(number);
    // Thirty frames a second, from an arbitrary point of the clock as a driver's stamps are.
    const long micros = 5000000 + number * 33333;
    // Frame 3 gives 5099999 microseconds, or {5 s, 99999 us}.
    buffer.timestamp = {micros / 1000000, micros % 1000000};
    return 0;
}

int Stream(Device& device, int fd, unsigned long request)
{
    if (request == VIDIOC_STREAMON) {
        // Streaming needs buffers from VIDIOC_REQBUFS.
        if (device.buffers.empty())
            return Fail(EINVAL);
        device.streaming = true;
        // Frames allowed before streaming began stay allowed.
        device.sinceStreamOn = 0;
        (void)fd;
        return 0;
    }
    // Any request routed here other than VIDIOC_STREAMON stops the stream and returns every buffer
    // to the caller, unqueued.
    device.streaming = false;
    device.queue.clear();
    for (Buffer& buffer : device.buffers)
        buffer.queued = false;
    return 0;
}

const Control* FindControl(uint32_t id)
{
    for (const Control& control : AllControls())
        if (control.id == id)
            return &control;
    return nullptr;
}

int QueryControl(v4l2_queryctrl& query)
{
    const Control* found = nullptr;
    // With V4L2_CTRL_FLAG_NEXT_CTRL, the reply is the control with the smallest id above the given
    // one. Starting with the bare flag, which leaves 0, walks every control in id order until
    // EINVAL.
    if ((query.id & V4L2_CTRL_FLAG_NEXT_CTRL) != 0) {
        const uint32_t after =
            query.id & ~(V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND);
        for (const Control& control : AllControls())
            if (control.id > after && (found == nullptr || control.id < found->id))
                found = &control;
    } else {
        found = FindControl(query.id);
    }
    if (found == nullptr)
        return Fail(EINVAL);
    query = {};
    query.id = found->id;
    query.type = found->type;
    std::snprintf(reinterpret_cast<char*>(query.name), sizeof query.name, "%s", found->name);
    query.minimum = found->minimum;
    query.maximum = found->maximum;
    query.step = found->step;
    query.default_value = found->defaultValue;
    query.flags = found->flags;
    return 0;
}

size_t ControlIndex(const Control* control)
{
    // Valid only for pointers into AllControls(), such as those FindControl returns.
    return static_cast<size_t>(control - AllControls().data());
}

int GetControl(Device& device, v4l2_control& control)
{
    const Control* found = FindControl(control.id);
    if (found == nullptr)
        return Fail(EINVAL);
    control.value = device.values[ControlIndex(found)];
    return 0;
}

// Strict, as drivers may be: a value off the range or off the steps is refused.
int SetControl(Device& device, v4l2_control& control)
{
    const Control* found = FindControl(control.id);
    // Menu controls cannot be set here, and they fail with EINVAL just like unknown ids.
    if (found == nullptr || found->type == V4L2_CTRL_TYPE_MENU)
        return Fail(EINVAL);
    // Gain is read-only, so setting it fails with EACCES.
    if ((found->flags & V4L2_CTRL_FLAG_READ_ONLY) != 0)
        return Fail(EACCES);
    // Contrast runs from 0 in steps of 5, so 55 is taken and 52 fails with ERANGE. Brightness
    // below -64 fails too.
    if (control.value < found->minimum || control.value > found->maximum ||
        (control.value - found->minimum) % found->step != 0)
        return Fail(ERANGE);
    device.values[ControlIndex(found)] = control.value;
    return 0;
}

int Ioctl(Device& device, int fd, unsigned long request, void* argument)
{
    // Once unplugged, every request fails with ENODEV before it is looked at.
    if (device.vanished)
        return Fail(ENODEV);
    switch (request) {
    case VIDIOC_QUERYCAP:
        return QueryCapability(*static_cast<v4l2_capability*>(argument));
    case VIDIOC_ENUM_FMT:
        return EnumFormat(device, *static_cast<v4l2_fmtdesc*>(argument));
    case VIDIOC_ENUM_FRAMESIZES:
        return EnumFrameSizes(device, *static_cast<v4l2_frmsizeenum*>(argument));
    case VIDIOC_ENUMINPUT:
        return EnumInput(*static_cast<v4l2_input*>(argument));
    case VIDIOC_G_INPUT:
        *static_cast<int*>(argument) = device.input;
        return 0;
    case VIDIOC_S_INPUT: {
        const int input = *static_cast<int*>(argument);
        if (input < 0 || input > 1)
            return Fail(EINVAL);
        // The input cannot change while streaming.
        if (device.streaming)
            return Fail(EBUSY);
        device.input = input;
        return 0;
    }
    case VIDIOC_G_FMT:
    case VIDIOC_S_FMT:
    case VIDIOC_TRY_FMT:
        return HandleFormat(device, request, *static_cast<v4l2_format*>(argument));
    case VIDIOC_G_PARM:
    case VIDIOC_S_PARM:
        return Parameters(*static_cast<v4l2_streamparm*>(argument));
    case VIDIOC_REQBUFS:
        return RequestBuffers(device, fd, *static_cast<v4l2_requestbuffers*>(argument));
    case VIDIOC_QUERYBUF:
        return QueryBuffer(device, *static_cast<v4l2_buffer*>(argument));
    case VIDIOC_QBUF:
        return QueueBuffer(device, *static_cast<v4l2_buffer*>(argument));
    case VIDIOC_DQBUF:
        return DequeueBuffer(device, *static_cast<v4l2_buffer*>(argument));
    case VIDIOC_STREAMON:
    case VIDIOC_STREAMOFF:
        return Stream(device, fd, request);
    case VIDIOC_QUERYCTRL:
        return QueryControl(*static_cast<v4l2_queryctrl*>(argument));
    case VIDIOC_G_CTRL:
        return GetControl(device, *static_cast<v4l2_control*>(argument));
    case VIDIOC_S_CTRL:
        return SetControl(device, *static_cast<v4l2_control*>(argument));
    default:
        // ENOTTY is what the kernel returns for a request a driver does not know.
        return Fail(ENOTTY);
    }
}

// --- descriptors ---

std::string DevicePath(Device& device)
{
    // A path from FakeV4l2Reset wins over FAKE_V4L2_DEVICE. An empty result means no file is
    // faked.
    if (!device.path.empty())
        return device.path;
    const char* path = std::getenv("FAKE_V4L2_DEVICE");
    return path != nullptr ? path : "";
}

int AfterOpen(int fd, const char* path)
{
    // The real open has already run, so the fake path must name a file that can really be opened.
    // Its descriptor is kept, and the calls on it are answered here.
    if (fd < 0 || path == nullptr)
        return fd;
    Device& device = TheDevice();
    std::lock_guard lock(device.mutex);
    const std::string fake = DevicePath(device);
    // Compares the string exactly; the directory descriptor is ignored, and another spelling of
    // the same file does not match.
    if (fake.empty() || fake != path)
        return fd;
    // Opening a vanished device fails like opening a missing file, after the real descriptor is
    // closed so none leaks.
    if (device.vanished) {
        Next<CloseCall>("close")(fd);
        return Fail(ENOENT);
    }
    // The event counter is created on first use, either here or in FakeV4l2Reset.
    if (device.ready < 0)
        device.ready = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    device.descriptors.insert(fd);
    ++g_openCount;
    return fd;
}

// Whether the caller passed a mode: only for a file it may create.
bool NeedsMode(int flags)
{
    // O_TMPFILE shares bits with O_DIRECTORY, so every one of its bits must be set, not just any.
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

int OpenAt(int dirfd, const char* path, int flags, mode_t mode)
{
    // Every open variant ends here, and the real openat is used for all of them.
    return AfterOpen(Next<OpenAtCall>("openat")(dirfd, path, flags, mode), path);
}

// The last descriptor gone ends the stream, as closing a device does.
void ForgetDescriptor(Device& device, int fd)
{
    device.descriptors.erase(fd);
    --g_openCount;
    // Buffers and queue go with the last descriptor. Mappings stay until munmap, as
    // stats.mappedBuffers shows.
    if (device.descriptors.empty()) {
        device.streaming = false;
        device.queue.clear();
        device.buffers.clear();
    }
    UpdateReadiness(device);
}

// Lays the device's readiness over each fake descriptor; returns false when none was fake.
bool Substitute(pollfd* fds, nfds_t count, std::vector<int>& originals)
{
    if (g_openCount.load() == 0)
        return false;
    Device& device = TheDevice();
    std::lock_guard lock(device.mutex);
    bool any = false;
    // -1 marks a descriptor that is left as it is. Restore uses these entries to put the caller's
    // descriptors back.
    originals.assign(count, -1);
    for (nfds_t i = 0; i < count; ++i)
        if (IsFakeLocked(device, fds[i].fd)) {
            originals[i] = fds[i].fd;
            // The real poll then waits on the event counter, which UpdateReadiness keeps readable
            // exactly while a frame can be taken.
            fds[i].fd = device.ready;
            any = true;
        }
    return any;
}

int Restore(pollfd* fds, nfds_t count, const std::vector<int>& originals, int result)
{
    // A failed poll is returned as it is.
    if (result < 0)
        return result;
    Device& device = TheDevice();
    std::lock_guard lock(device.mutex);
    int ready = 0;
    for (nfds_t i = 0; i < count; ++i) {
        if (originals[i] >= 0) {
            fds[i].fd = originals[i];
            // A vanished device reports an error and hangup when waitFails is set. Otherwise it
            // looks readable, though VIDIOC_DQBUF then fails with ENODEV.
            if (device.vanished && device.waitFails)
                fds[i].revents = POLLERR | POLLHUP;
            else if (device.vanished)
                fds[i].revents = static_cast<short>(fds[i].events & (POLLIN | POLLRDNORM));
            else if ((fds[i].revents & POLLIN) != 0)
                fds[i].revents = static_cast<short>(fds[i].events & (POLLIN | POLLRDNORM));
            else
                fds[i].revents = 0;
        }
        // The result is recounted over all entries, since the rewritten revents can differ from
        // what the real poll counted.
        ready += fds[i].revents != 0;
    }
    return ready;
}

} // namespace

// --- the calls taken over ---

extern "C" {

// The mode is read only when the flags say one was passed, as reading a missing variadic argument
// is undefined.
__attribute__((visibility("default"))) int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (NeedsMode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    return OpenAt(AT_FDCWD, path, flags, mode);
}

__attribute__((visibility("default"))) int open64(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (NeedsMode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    return OpenAt(AT_FDCWD, path, flags, mode);
}

__attribute__((visibility("default"))) int openat(int dirfd, const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (NeedsMode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    return OpenAt(dirfd, path, flags, mode);
}

__attribute__((visibility("default"))) int openat64(int dirfd, const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (NeedsMode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    return OpenAt(dirfd, path, flags, mode);
}

// What the fortified headers call instead of open for a flag set not known when compiling.
__attribute__((visibility("default"))) int __open_2(const char* path, int flags)
{
    // These callers never create files, so no mode is passed.
    return OpenAt(AT_FDCWD, path, flags, 0);
}

__attribute__((visibility("default"))) int __open64_2(const char* path, int flags)
{
    return OpenAt(AT_FDCWD, path, flags, 0);
}

__attribute__((visibility("default"))) int close(int fd)
{
    // The unlocked check skips the lock for ordinary files. The check is repeated under the lock,
    // since another thread may have closed the descriptor in between.
    if (IsFake(fd)) {
        Device& device = TheDevice();
        std::lock_guard lock(device.mutex);
        if (IsFakeLocked(device, fd))
            ForgetDescriptor(device, fd);
    }
    // The real descriptor is always closed too.
    return Next<CloseCall>("close")(fd);
}

__attribute__((visibility("default"))) int ioctl(int fd, unsigned long request, ...)
{
    va_list arguments;
    va_start(arguments, request);
    // Every fake request takes a single pointer argument, so one is read whatever the request.
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (!IsFake(fd))
        return Next<IoctlCall>("ioctl")(fd, request, argument);
    Device& device = TheDevice();
    std::lock_guard lock(device.mutex);
    const int result = Ioctl(device, fd, request, argument);
    // Any request can change streaming, the queue or the allowance, so readiness is recomputed
    // after each one.
    UpdateReadiness(device);
    return result;
}

__attribute__((visibility("default"))) void* mmap(void* address, size_t length, int protection,
                                                  int flags, int fd, off_t offset)
{
    if (!IsFake(fd))
        return Next<MmapCall>("mmap")(address, length, protection, flags, fd, offset);
    Device& device = TheDevice();
    std::lock_guard lock(device.mutex);
    // The offset selects the buffer, as DescribeBuffer laid them out.
    const size_t index = static_cast<size_t>(offset) / kOffsetStep;
    if (device.vanished || offset % kOffsetStep != 0 || index >= device.buffers.size() ||
        length > kBufferLength || (flags & MAP_SHARED) == 0) {
        errno = device.vanished ? ENODEV : EINVAL;
        return MAP_FAILED;
    }
    // The buffer is plain anonymous memory; the caller's address and protection are not used.
    // Frames are copied into it at each VIDIOC_DQBUF.
    void* memory = Next<MmapCall>("mmap")(nullptr, length, PROT_READ | PROT_WRITE,
                                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory != MAP_FAILED) {
        // Mapping again replaces the buffer's pointer, while the older mapping stays in
        // `mappings`.
        device.buffers[index] = {device.buffers[index].queued, memory, length};
        device.mappings.insert(memory);
    }
    return memory;
}

__attribute__((visibility("default"))) void* mmap64(void* address, size_t length, int protection,
                                                    int flags, int fd, off_t offset)
{
    // Forwards to the mmap above, so fake descriptors are handled there too.
    return mmap(address, length, protection, flags, fd, offset);
}

__attribute__((visibility("default"))) int munmap(void* address, size_t length)
{
    {
        Device& device = TheDevice();
        std::lock_guard lock(device.mutex);
        // Every unmap is checked against the fake buffers, since it carries no descriptor;
        // addresses that are not the device's match nothing.
        device.mappings.erase(address);
        for (Buffer& buffer : device.buffers)
            if (buffer.mapped == address)
                buffer = {buffer.queued, nullptr, 0};
    }
    return Next<MunmapCall>("munmap")(address, length);
}

__attribute__((visibility("default"))) int poll(pollfd* fds, nfds_t count, int timeout)
{
    std::vector<int> originals;
    // Without a fake descriptor in the set, the real poll runs on the caller's array unchanged.
    if (!Substitute(fds, count, originals))
        return Next<PollCall>("poll")(fds, count, timeout);
    return Restore(fds, count, originals, Next<PollCall>("poll")(fds, count, timeout));
}

__attribute__((visibility("default"))) int ppoll(pollfd* fds, nfds_t count, const timespec* timeout,
                                                 const sigset_t* mask)
{
    std::vector<int> originals;
    if (!Substitute(fds, count, originals))
        return Next<PpollCall>("ppoll")(fds, count, timeout, mask);
    return Restore(fds, count, originals, Next<PpollCall>("ppoll")(fds, count, timeout, mask));
}

// What the fortified headers call instead of poll and ppoll when they know the array's size.
__attribute__((visibility("default"))) int __poll_chk(pollfd* fds, nfds_t count, int timeout,
                                                      size_t)
{
    // The array's size argument is not checked here.
    return poll(fds, count, timeout);
}

__attribute__((visibility("default"))) int
__ppoll_chk(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask, size_t)
{
    return ppoll(fds, count, timeout, mask);
}

// --- the test's controls ---

__attribute__((visibility("default"))) void FakeV4l2Reset(const char* path)
{
    Device& device = TheDevice();
    std::lock_guard lock(device.mutex);
    // Descriptors, buffers, mappings, the stream state and waitFails are left as they are.
    device.path = path;
    device.vanished = false;
    device.offerYuyv = true;
    device.stepwiseYuyv = false;
    device.current = {V4L2_PIX_FMT_YUYV, {{640, 480}}};
    device.input = 0;
    device.allowed = 0;
    device.served = 0;
    device.wrongSizeAt = -1;
    // Every control returns to its default, in the order AllControls lists them.
    device.values.clear();
    for (const Control& control : AllControls())
        device.values.push_back(control.defaultValue);
    if (device.ready < 0)
        device.ready = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Clears any readiness from before, since allowed is now 0 and vanished is false.
    UpdateReadiness(device);
}

__attribute__((visibility("default"))) void FakeV4l2AllowFrames(long count)
{
    Device& device = TheDevice();
    std::lock_guard lock(device.mutex);
    // Adds to the frames still allowed rather than replacing them.
    device.allowed += count;
    UpdateReadiness(device);
}

__attribute__((visibility("default"))) void FakeV4l2Vanish(int waitFails)
{
    Device& device = TheDevice();
    std::lock_guard lock(device.mutex);
    // Readiness becomes true whatever the stream's state, so a waiting poll wakes. Restore then
    // decides between error and readable.
    device.vanished = true;
    device.waitFails = waitFails != 0;
    UpdateReadiness(device);
}

__attribute__((visibility("default"))) void FakeV4l2OfferYuyv(int offer)
{
    Device& device = TheDevice();
    std::lock_guard lock(device.mutex);
    // Only what is offered changes; a current YUYV format stays current.
    device.offerYuyv = offer != 0;
}

__attribute__((visibility("default"))) void FakeV4l2StepwiseYuyv(int stepwise)
{
    Device& device = TheDevice();
    std::lock_guard lock(device.mutex);
    // Takes effect at the next VIDIOC_ENUM_FRAMESIZES, VIDIOC_TRY_FMT or VIDIOC_S_FMT.
    device.stepwiseYuyv = stepwise != 0;
}

__attribute__((visibility("default"))) void FakeV4l2WrongSizeAt(long number)
{
    Device& device = TheDevice();
    std::lock_guard lock(device.mutex);
    // The number counts from the last VIDIOC_STREAMON, and -1 turns the effect off.
    device.wrongSizeAt = number;
}

__attribute__((visibility("default"))) FakeV4l2Stats FakeV4l2GetStats()
{
    Device& device = TheDevice();
    std::lock_guard lock(device.mutex);
    FakeV4l2Stats stats = {};
    stats.openDescriptors = static_cast<int>(device.descriptors.size());
    // Counts mappings made and not yet unmapped, including those whose descriptors are closed.
    stats.mappedBuffers = static_cast<int>(device.mappings.size());
    stats.streaming = device.streaming;
    stats.input = device.input;
    stats.pixelFormat = device.current.pixelFormat;
    stats.width = device.current.sizes[0].width;
    stats.height = device.current.sizes[0].height;
    stats.served = device.served;
    return stats;
}

__attribute__((visibility("default"))) int32_t FakeV4l2ControlValue(uint32_t id)
{
    Device& device = TheDevice();
    std::lock_guard lock(device.mutex);
    const Control* found = FindControl(id);
    // Unknown ids, and any id before the first FakeV4l2Reset has filled the values, give 0.
    return found == nullptr || device.values.empty() ? 0 : device.values[ControlIndex(found)];
}

} // extern "C"
