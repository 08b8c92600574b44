#include "scanner/app/msrVideoGrabber.h"

#include <QMetaObject>

#include <utility>

using platform::CameraDevice;
using platform::VideoFrame;

namespace scanner {

namespace {

std::string TextOf(platform::VideoLogSeverity severity)
{
    return platform::SeverityText(severity);
}

// The scanner's bitmap takes the layer's rows as they are.
FrameBitmap ToBitmap(VideoFrame&& frame)
{
    FrameBitmap bitmap;
    bitmap.width = frame.width;
    bitmap.height = frame.height;
    bitmap.pixels = std::move(frame.bgr);
    return bitmap;
}

} // namespace

std::string VideoGrabber::SizeText(const platform::VideoSize& size)
{
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

VideoGrabber::VideoGrabber(platform::CameraSource& camera, FrameAdjuster adjust, QObject* parent)
    : QObject(parent), m_camera(camera), m_adjust(std::move(adjust))
{
    m_devices = m_camera.Devices();
    m_device = m_devices.empty() ? -1 : 0;
}

VideoGrabber::~VideoGrabber()
{
    // Synchronous: no capture callback runs after this, and the posted ones die with this object.
    m_camera.Stop();
}

void VideoGrabber::SetEvents(VideoComponentEvents* events)
{
    m_events = events;
}

void VideoGrabber::Post(std::function<void()> call)
{
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Devices

const CameraDevice* VideoGrabber::SelectedDevice() const
{
    if (m_device < 0 || static_cast<std::size_t>(m_device) >= m_devices.size())
        return nullptr;
    return &m_devices[static_cast<std::size_t>(m_device)];
}

std::vector<std::string> VideoGrabber::VideoDeviceList()
{
    m_devices = m_camera.Devices();
    if (m_device >= static_cast<int>(m_devices.size()))
        m_device = m_devices.empty() ? -1 : 0;
    else if (m_device < 0 && !m_devices.empty())
        m_device = 0;
    std::vector<std::string> names;
    for (const CameraDevice& device : m_devices)
        names.push_back(device.name);
    return names;
}

int VideoGrabber::VideoDevice()
{
    return m_device;
}

void VideoGrabber::SetVideoDevice(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_devices.size())
        return;
    if (index != m_device) {
        m_device = index;
        m_size = -1;
        m_input = -1;
    }
    if (m_events != nullptr)
        Post([this] {
            if (m_events != nullptr)
                m_events->VideoDeviceSelected();
        });
}

std::vector<std::string> VideoGrabber::VideoSizeList()
{
    std::vector<std::string> sizes;
    if (const CameraDevice* device = SelectedDevice())
        for (const platform::VideoSize& size : device->sizes)
            sizes.push_back(SizeText(size));
    return sizes;
}

int VideoGrabber::VideoSizeIndex()
{
    return m_size;
}

void VideoGrabber::SetVideoSize(int index)
{
    const CameraDevice* device = SelectedDevice();
    if (device != nullptr && index >= 0 && static_cast<std::size_t>(index) < device->sizes.size())
        m_size = index;
}

std::vector<std::string> VideoGrabber::VideoInputList()
{
    const CameraDevice* device = SelectedDevice();
    return device != nullptr ? device->inputs : std::vector<std::string>{};
}

int VideoGrabber::VideoInputIndex()
{
    return m_input;
}

void VideoGrabber::SelectVideoInput(int index)
{
    const CameraDevice* device = SelectedDevice();
    if (device != nullptr && index >= 0 && static_cast<std::size_t>(index) < device->inputs.size())
        m_input = index;
}

// ---------------------------------------------------------------------------------------------
// Preview

void VideoGrabber::StartPreview()
{
    ++m_generation;
    if (SelectedDevice() == nullptr) {
        if (m_events != nullptr)
            m_events->NoVideoDevices();
        return;
    }
    platform::CameraRequest request;
    request.device = m_device;
    request.size = m_size;
    request.input = m_input;
    platform::CameraCallbacks callbacks;
    callbacks.frame = [this](VideoFrame&& frame) { OnCaptured(std::move(frame)); };
    callbacks.lost = [this] {
        Post([this] {
            if (m_events != nullptr)
                m_events->DeviceLost();
        });
    };
    callbacks.log = [this](platform::VideoLogSeverity severity, const std::string& text) {
        const std::string level = TextOf(severity);
        Post([this, level, text] {
            if (m_events != nullptr)
                m_events->Log(level, text);
        });
    };
    const common::Status started = m_camera.Start(request, std::move(callbacks));
    // A start that failed says so before returning, as the window's start routine expects.
    if (!started.ok && m_events != nullptr)
        m_events->Log("ERROR", started.message);
}

void VideoGrabber::EndPreview()
{
    m_camera.Stop();
    ++m_generation;
}

std::string VideoGrabber::VideoDeviceName()
{
    if (m_camera.Running())
        return m_camera.DeviceName();
    const CameraDevice* device = SelectedDevice();
    return device != nullptr ? device->name : std::string();
}

int VideoGrabber::CurrentVideoWidth()
{
    return m_camera.Running() ? m_camera.CurrentSize().width : 0;
}

int VideoGrabber::CurrentVideoHeight()
{
    return m_camera.Running() ? m_camera.CurrentSize().height : 0;
}

bool VideoGrabber::VideoIsInterlaced()
{
    return m_camera.Running() && m_camera.Interlaced();
}

void VideoGrabber::SetFrameDelivery(bool on)
{
    if (on == m_delivery.load())
        return;
    m_delivery.store(on);
    // Frames already on their way belong to the old generation and are dropped on arrival.
    ++m_generation;
}

// The capture thread: adjust, then hand the frame to the window's thread.
void VideoGrabber::OnCaptured(VideoFrame&& frame)
{
    if (!m_delivery.load())
        return;
    if (m_inFlight.load() >= kFramesInFlight) {
        ++m_displayDropped;
        return;
    }
    VideoPicture picture;
    {
        const std::lock_guard<std::mutex> hold(m_pictureLock);
        picture = m_picture;
    }
    if (m_adjust)
        m_adjust(picture, frame);
    ++m_inFlight;
    const uint64_t generation = m_generation.load();
    auto shared = std::make_shared<VideoFrame>(std::move(frame));
    Post([this, generation, shared] { Arrive(generation, shared); });
}

void VideoGrabber::Arrive(uint64_t generation, const std::shared_ptr<VideoFrame>& frame)
{
    --m_inFlight;
    if (!m_delivery.load() || generation != m_generation.load() || m_events == nullptr)
        return;
    const int64_t number = frame->number;
    m_events->FrameCaptureCompleted(ToBitmap(std::move(*frame)), true, number);
}

// ---------------------------------------------------------------------------------------------
// Picture

VideoPicture VideoGrabber::Picture()
{
    const std::lock_guard<std::mutex> hold(m_pictureLock);
    return m_picture;
}

void VideoGrabber::SetPicture(const VideoPicture& picture)
{
    const std::lock_guard<std::mutex> hold(m_pictureLock);
    m_picture = picture;
}

void VideoGrabber::ShowDeviceDialog(DeviceDialogKind)
{
    ReportUnavailable("Device settings");
}

// ---------------------------------------------------------------------------------------------
// Not there yet: each says so through the component's log.

void VideoGrabber::ReportUnavailable(const char* what)
{
    if (m_events != nullptr)
        m_events->Log("ERROR", std::string(what) + " Not Available");
}

void VideoGrabber::SetRecordingFileName(const std::string&) {}
void VideoGrabber::SetFrameGrabber(FrameGrabberMode) {}
void VideoGrabber::SetPreallocCapFile(const std::string&, bool, int) {}
void VideoGrabber::CreatePreallocatedFile()
{
    ReportUnavailable("Capture File Allocation");
}
void VideoGrabber::SetHoldRecording(bool) {}
void VideoGrabber::StartRecording()
{
    ReportUnavailable("Video Recording");
}
void VideoGrabber::ContinueRecording() {}
void VideoGrabber::EndRecording() {}
int64_t VideoGrabber::DroppedFrames()
{
    return 0;
}
void VideoGrabber::SetRecordingViewVisible(bool) {}

void VideoGrabber::SetPlayerFileName(const std::string&) {}
void VideoGrabber::OpenPlayer()
{
    ReportUnavailable("Video Player");
}
double VideoGrabber::CurrentFrameRate()
{
    return 0;
}
std::string VideoGrabber::VideoCodecName()
{
    return {};
}
int64_t VideoGrabber::PlayerFrameCount()
{
    return 0;
}
void VideoGrabber::PausePlayback() {}
void VideoGrabber::ResumePlayback() {}
void VideoGrabber::StopPlayback() {}
void VideoGrabber::StopAll() {}
void VideoGrabber::SeekToFrame(int64_t) {}
void VideoGrabber::CaptureCurrentFrame() {}

std::vector<std::string> VideoGrabber::VideoCompressorList()
{
    return {};
}
void VideoGrabber::SelectVideoCompressor(int) {}
void VideoGrabber::StartReencoding(const ReencodingRequest&)
{
    ReportUnavailable("Video Transcoding");
}
void VideoGrabber::EndReencoding() {}

} // namespace scanner
