/*
 * Implements one scanner video component over the platform video layer. It handles device
 * selection and live preview, and, when built with files, playback, recording, capture-file
 * reservation and re-encoding. Work from the camera, player, recorder, transcoder, watcher and
 * reservation threads comes back to this object's thread through Post, a queued Qt call; each
 * posted call checks m_events again because it may have been cleared by then. Frames pass through
 * OnCaptured on the producing thread and Arrive on this thread, guarded by the generation counter
 * and the in-flight cap. Device, size and input are indices into m_devices and its entries, with
 * -1 meaning none.
 */
#include "scanner/app/msrVideoGrabber.h"

#include <QMetaObject>

#include <algorithm>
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
    // The pixel buffer is moved, so the frame must not be read for pixels afterwards.
    bitmap.pixels = std::move(frame.pixels);
    return bitmap;
}

} // namespace

std::string VideoGrabber::SizeText(const platform::VideoSize& size)
{
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

VideoGrabber::VideoGrabber(platform::CameraSource& camera, FrameAdjuster adjust,
                           VideoGrabberParts parts, QObject* parent)
    : QObject(parent), m_camera(camera), m_adjust(std::move(adjust))
{
    // The device list is read once here; m_device starts at the first device, or at -1 when there
    // is none, so SelectedDevice stays null until one is listed.
    m_devices = m_camera.Devices();
    m_device = m_devices.empty() ? -1 : 0;
    // Without files, the player, recorder and transcoder stay null, and HasFiles and the null
    // checks elsewhere rely on that.
    if (!parts.files)
        return;
    m_player = parts.clock != nullptr ? std::make_unique<platform::VideoPlayer>(*parts.clock)
                                      : std::make_unique<platform::VideoPlayer>();
    platform::RecorderCallbacks recorderCallbacks;
    // Runs on the encoder thread; the stop itself is posted.
    recorderCallbacks.diskFull = [this] {
        // From the encoder thread: the recording stopped; it ends on the window's thread.
        Post([this] {
            if (m_events != nullptr)
                m_events->DiskFull();
            // EndRecording runs after DiskFull has been told, on this object's thread.
            EndRecording();
        });
    };
    // Stages are only collected here; EndRecording posts them after RecordingCompleted.
    recorderCallbacks.copyProgress = [this](platform::CopyStage stage, int percent) {
        OnRecorderCopy(stage, percent);
    };
    m_recorder = std::make_unique<platform::VideoRecorder>(std::move(recorderCallbacks));
    m_transcoder = std::make_unique<platform::VideoTranscoder>();
}

VideoGrabber::~VideoGrabber()
{
    // Synchronous: no callback runs after these, and the posted ones die with this object.
    if (m_watcher)
        m_watcher->Stop();
    m_camera.Stop();
    if (m_player)
        m_player->Close();
    if (m_transcoder)
        m_transcoder->Stop();
    // Joined here, not left to the jthread's destructor, so the reservation thread finishes while
    // the recorder and every other member still exist.
    if (m_reservation.joinable())
        m_reservation.join();
    m_recordingLive = false;
    m_recorder.reset();
}

void VideoGrabber::SetEvents(VideoComponentEvents* events)
{
    m_events = events;
}

// Even a call made on this object's own thread is queued, so it runs only after the current call
// returns.
void VideoGrabber::Post(std::function<void()> call)
{
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void VideoGrabber::PostLog(const std::string& severity, const std::string& message)
{
    // Severity and message are copied into the lambda because the caller's strings may be gone
    // when it runs.
    Post([this, severity, message] {
        if (m_events != nullptr)
            m_events->Log(severity, message);
    });
}

void VideoGrabber::SetDeviceDialog(std::function<void(DeviceDialogKind kind)> show)
{
    m_showDialog = std::move(show);
}

// ---------------------------------------------------------------------------------------------
// Devices

common::Status VideoGrabber::WatchDevices(const std::filesystem::path& folder)
{
    m_watcher = std::make_unique<platform::VideoDeviceWatcher>();
    // The watcher calls back on its own thread; the lookup itself happens on this object's thread.
    return m_watcher->Start(folder, [this](bool arrival, const std::string& path) {
        Post([this, arrival, path] { OnDeviceChange(arrival, path); });
    });
}

// A device that came is looked up among those now present, one that went among those known
// before; anything else (a node that is no capture device) is told as no video device.
void VideoGrabber::OnDeviceChange(bool arrival, const std::string& path)
{
    // On arrival the list is refreshed before the search so the new node can be found. On removal
    // the old list is searched first and refreshed after. For example, a removed device at index 1
    // reports index 1 with its old name. m_device is not adjusted here; VideoDeviceList clamps it
    // later.
    if (arrival)
        m_devices = m_camera.Devices();
    std::string name;
    int index = -1;
    // No break: if two entries share the path, the last one wins.
    for (std::size_t i = 0; i < m_devices.size(); ++i)
        if (m_devices[i].path == path) {
            name = m_devices[i].name;
            index = static_cast<int>(i);
        }
    if (!arrival)
        m_devices = m_camera.Devices();
    if (m_events != nullptr)
        m_events->DeviceArrivalOrRemoval(arrival, index >= 0, name, index);
}

const CameraDevice* VideoGrabber::SelectedDevice() const
{
    // Covers both -1 and an index left past the end of a list that shrank.
    if (m_device < 0 || static_cast<std::size_t>(m_device) >= m_devices.size())
        return nullptr;
    return &m_devices[static_cast<std::size_t>(m_device)];
}

std::vector<std::string> VideoGrabber::VideoDeviceList()
{
    // Refreshes the list and clamps the selection. An index past the end falls back to the first
    // device, or to -1 if there is none, and -1 becomes 0 once a device exists. For example,
    // m_device 2 with two devices now listed becomes 0.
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
    // Out-of-range indices are ignored without any event.
    if (index < 0 || static_cast<std::size_t>(index) >= m_devices.size())
        return;
    // A different device resets size and input to -1, because their indices belong to the old
    // device's lists; picking the same device keeps them.
    if (index != m_device) {
        m_device = index;
        m_size = -1;
        m_input = -1;
    }
    // VideoDeviceSelected is posted even when the index did not change.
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
    // An index outside the selected device's size list leaves m_size unchanged.
    if (device != nullptr && index >= 0 && static_cast<std::size_t>(index) < device->sizes.size())
        m_size = index;
}

std::vector<std::string> VideoGrabber::VideoInputList()
{
    const CameraDevice* device = SelectedDevice();
    return device != nullptr ? device->inputs : std::vector<std::string>{};
}

// Until one is chosen the device's first input is used, as a newly opened device starts with.
int VideoGrabber::VideoInputIndex()
{
    if (m_input >= 0)
        return m_input;
    const CameraDevice* device = SelectedDevice();
    return device != nullptr && !device->inputs.empty() ? 0 : -1;
}

void VideoGrabber::SelectVideoInput(int index)
{
    const CameraDevice* device = SelectedDevice();
    // An index outside the device's input list leaves m_input unchanged.
    if (device != nullptr && index >= 0 && static_cast<std::size_t>(index) < device->inputs.size())
        m_input = index;
}

// ---------------------------------------------------------------------------------------------
// Preview

void VideoGrabber::StartPreview()
{
    // A new generation starts first, so frames still queued from the previous source are dropped
    // when they arrive.
    ++m_generation;
    // One source at a time: the camera takes the component from the player.
    if (m_player && m_playerOpen) {
        m_player->Close();
        m_playerOpen = false;
    }
    if (SelectedDevice() == nullptr) {
        // Told synchronously here, not posted.
        if (m_events != nullptr)
            m_events->NoVideoDevices();
        return;
    }
    platform::CameraRequest request;
    request.device = m_device;
    // With m_size at -1 the device streams at its own size, which KeepStreamedSize then records.
    request.size = m_size;
    // Goes through VideoInputIndex, so an unchosen input becomes 0 when the device has any inputs.
    request.input = VideoInputIndex();
    platform::CameraCallbacks callbacks;
    // Called on the camera's thread; OnCaptured does its own hand-off to this thread.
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
    if (started.ok)
        KeepStreamedSize();
}

// A device started without a chosen size streams at its own; from now on that is the chosen
// one, and the device windows hear of it as of a newly selected device, so that they show it.
void VideoGrabber::KeepStreamedSize()
{
    const CameraDevice* device = SelectedDevice();
    // Nothing to do when a size was already chosen, no device is selected, or the camera did not
    // come up.
    if (m_size >= 0 || device == nullptr || !m_camera.Running())
        return;
    // The streamed size is matched by equality against the device's list. For example, streaming
    // at the third listed size sets m_size to 2; a size not listed leaves m_size at -1.
    const auto streamed =
        std::find(device->sizes.begin(), device->sizes.end(), m_camera.CurrentSize());
    if (streamed == device->sizes.end())
        return;
    m_size = static_cast<int>(streamed - device->sizes.begin());
    Post([this] {
        if (m_events != nullptr)
            m_events->VideoDeviceSelected();
    });
}

void VideoGrabber::EndPreview()
{
    // The camera stops before the generation advances, so any frame posted before the stop is
    // dropped.
    m_camera.Stop();
    ++m_generation;
}

std::string VideoGrabber::VideoDeviceName()
{
    // While running, the name comes from the camera; otherwise from the selected list entry, or
    // empty if none is selected.
    if (m_camera.Running())
        return m_camera.DeviceName();
    const CameraDevice* device = SelectedDevice();
    return device != nullptr ? device->name : std::string();
}

int VideoGrabber::CurrentVideoWidth()
{
    // An open player takes precedence over the camera; with neither source running the result is
    // 0.
    if (m_playerOpen)
        return m_player->Info().width;
    return m_camera.Running() ? m_camera.CurrentSize().width : 0;
}

int VideoGrabber::CurrentVideoHeight()
{
    if (m_playerOpen)
        return m_player->Info().height;
    return m_camera.Running() ? m_camera.CurrentSize().height : 0;
}

bool VideoGrabber::VideoIsInterlaced()
{
    return m_camera.Running() && m_camera.Interlaced();
}

void VideoGrabber::SetFrameDelivery(bool on)
{
    // Setting the same value again does nothing, so the generation advances only on a real switch.
    if (on == m_delivery.load())
        return;
    m_delivery.store(on);
    // Frames already on their way belong to the old generation and are dropped on arrival.
    ++m_generation;
}

// The capture (or playing) thread: adjust, hand the frame to the recorder while it records, and
// to the window's thread while it delivers or the recording shows itself.
void VideoGrabber::OnCaptured(VideoFrame&& frame)
{
    // Both flags are read once, so the whole frame is handled against one snapshot.
    const bool recording = m_recordingLive.load();
    const bool shown = m_delivery.load() || m_recordingView.load();
    if (!recording && !shown)
        return;
    VideoPicture picture;
    {
        const std::lock_guard<std::mutex> hold(m_pictureLock);
        picture = m_picture;
    }
    if (m_adjust)
        m_adjust(picture, frame);
    // The recorder gets the adjusted frame before the frame is moved for display, and
    // FrameProgress carries the count written so far.
    if (recording && m_recorder) {
        m_recorder->PushFrame(frame);
        const int64_t written = m_recorder->FramesWritten();
        Post([this, written] {
            if (m_events != nullptr)
                m_events->FrameProgress(written);
        });
    }
    if (!shown)
        return;
    // The cap is checked before the increment. With kFramesInFlight at 2, a third frame while two
    // are queued is counted and lost for display only; the recorder has already had it.
    if (m_inFlight.load() >= kFramesInFlight) {
        ++m_displayDropped;
        return;
    }
    ++m_inFlight;
    // The generation is read at capture time; if it changes before Arrive runs, the frame is
    // discarded.
    const uint64_t generation = m_generation.load();
    // A shared_ptr lets the queued call, which std::function must be able to copy, carry the frame
    // without copying its pixels.
    auto shared = std::make_shared<VideoFrame>(std::move(frame));
    Post([this, generation, shared] { Arrive(generation, shared); });
}

void VideoGrabber::Arrive(uint64_t generation, const std::shared_ptr<VideoFrame>& frame)
{
    // Decremented before the early return, so a discarded frame still frees its slot.
    --m_inFlight;
    if (generation != m_generation.load() || m_events == nullptr)
        return;
    // When both delivery and the recording view are on, delivery wins: the frame goes out as a
    // completed capture under its own number.
    if (m_delivery.load()) {
        const int64_t number = frame->number;
        m_events->FrameCaptureCompleted(ToBitmap(std::move(*frame)), true, number);
    } else if (m_recordingView.load()) {
        m_events->RecordingPreview(ToBitmap(std::move(*frame)));
    }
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

void VideoGrabber::ShowDeviceDialog(DeviceDialogKind kind)
{
    // The dialog hook runs synchronously on the caller's thread.
    if (m_showDialog)
        m_showDialog(kind);
    else if (m_events != nullptr)
        m_events->Log("INFO", "No settings dialog");
}

bool VideoGrabber::HasFiles(const char* what)
{
    // The player exists only when the component was built with files, so it stands for all the
    // file features.
    if (m_player)
        return true;
    // Camera 2's component only films.
    if (m_events != nullptr)
        m_events->Log("ERROR", std::string(what) + " Not Available on Camera 2");
    return false;
}

// ---------------------------------------------------------------------------------------------
// Recording

void VideoGrabber::SetRecordingFileName(const std::string& file)
{
    m_recordingFile = file;
}

void VideoGrabber::SetFrameGrabber(FrameGrabberMode mode)
{
    m_grabberMode = mode;
}

void VideoGrabber::SetPreallocCapFile(const std::string& file, bool enabled, int sizeInMB)
{
    m_captureFile = file;
    m_captureEnabled = enabled;
    m_captureMegabytes = sizeInMB;
}

void VideoGrabber::CreatePreallocatedFile()
{
    if (!HasFiles("Capture File Allocation"))
        return;
    // A running reservation is waited for before a new one starts, so this call can block until it
    // ends.
    if (m_reservation.joinable())
        m_reservation.join();
    if (m_events != nullptr)
        m_events->CreatePreallocFileStarted();
    // File and size are copied when the thread starts, so later SetPreallocCapFile calls do not
    // affect this run.
    m_reservation = std::jthread([this, file = m_captureFile, megabytes = m_captureMegabytes] {
        const common::Status reserved =
            platform::ReserveCaptureFile(file, megabytes, [this](int percent) {
                Post([this, percent] {
                    if (m_events != nullptr)
                        m_events->CreatePreallocFileProgress(percent);
                });
            });
        // The error is posted before the completion, so the window sees the log line first.
        if (!reserved.ok)
            PostLog("ERROR", reserved.message);
        Post([this, ok = reserved.ok] {
            if (m_events != nullptr)
                m_events->CreatePreallocFileCompleted(ok);
        });
    });
}

void VideoGrabber::SetHoldRecording(bool hold)
{
    m_holdRecording = hold;
}

void VideoGrabber::StartRecording()
{
    if (!HasFiles("Video Recording"))
        return;
    platform::RecordingRequest request;
    request.target = m_recordingFile;
    // The recording takes the camera's current streamed size.
    const platform::VideoSize size = m_camera.CurrentSize();
    request.width = size.width;
    request.height = size.height;
    // The capture file is passed only when enabled; otherwise request.captureFile keeps its
    // default.
    if (m_captureEnabled)
        request.captureFile = m_captureFile;
    const common::Status prepared = m_recorder->Prepare(request);
    if (!prepared.ok) {
        // The window waits for its Stop; the recording never started.
        PostLog("ERROR", prepared.message);
        return;
    }
    // With hold on, which is the default, the recorder stays prepared and the window is told it is
    // ready; its ContinueRecording then starts it.
    if (m_holdRecording) {
        Post([this] {
            if (m_events != nullptr)
                m_events->RecordingReadyToStart();
        });
    } else {
        ContinueRecording();
    }
}

void VideoGrabber::ContinueRecording()
{
    // Does nothing unless the recorder exists and reports itself prepared.
    if (!m_recorder || !m_recorder->Prepared())
        return;
    const common::Status started = m_recorder->Start();
    if (!started.ok) {
        PostLog("ERROR", started.message);
        return;
    }
    // Set only after Start succeeds, so OnCaptured never pushes frames to a recorder that did not
    // start.
    m_recordingLive = true;
    Post([this] {
        if (m_events != nullptr)
            m_events->RecordingStarted();
    });
}

void VideoGrabber::OnRecorderCopy(platform::CopyStage stage, int percent)
{
    // Told after the recording's own completion (End() copies before it returns).
    m_copyStages.emplace_back(stage, percent);
}

void VideoGrabber::EndRecording()
{
    if (!m_recorder)
        return;
    // Cleared first, so the capture thread stops pushing frames before End runs.
    m_recordingLive = false;
    // Emptied before End, so only this End's copy stages are reported.
    m_copyStages.clear();
    const bool prepared = m_recorder->Prepared();
    common::Status ended = common::Status::Ok();
    // An unprepared recorder skips End; completion is still posted, so the window always hears
    // RecordingCompleted.
    if (prepared) {
        const common::Result<platform::RecordingSummary> summary = m_recorder->End();
        ended = summary.status;
    }
    // Posted in this order: completion, then the copy stages as recorded, then any error.
    Post([this] {
        if (m_events != nullptr)
            m_events->RecordingCompleted();
    });
    for (const auto& [stage, percent] : m_copyStages) {
        Post([this, stage = stage, percent = percent] {
            if (m_events == nullptr)
                return;
            if (stage == platform::CopyStage::Started)
                m_events->CopyPreallocDataStarted();
            else if (stage == platform::CopyStage::Progress)
                m_events->CopyPreallocDataProgress(percent);
            else
                m_events->CopyPreallocDataCompleted();
        });
    }
    if (!ended.ok)
        PostLog("ERROR", ended.message);
}

int64_t VideoGrabber::DroppedFrames()
{
    return m_recorder ? m_recorder->DroppedFrames() : 0;
}

void VideoGrabber::SetRecordingViewVisible(bool visible)
{
    m_recordingView = visible;
}

// ---------------------------------------------------------------------------------------------
// Player

void VideoGrabber::SetPlayerFileName(const std::string& file)
{
    m_playerFile = file;
}

void VideoGrabber::OpenPlayer()
{
    if (!HasFiles("Video Player"))
        return;
    // The camera stops and the generation advances before the file opens, so queued preview frames
    // are dropped.
    m_camera.Stop();
    ++m_generation;
    const common::Status opened = m_player->Open(m_playerFile);
    // Opening clears m_playerOpen on failure, so the Info getters stop answering until an open
    // succeeds.
    m_playerOpen = opened.ok;
    // A file that cannot play says so before this returns, as the window's start expects.
    if (!opened.ok) {
        if (m_events != nullptr)
            m_events->Log("ERROR", opened.message);
        return;
    }
    // The seek position starts at the window's first frame.
    m_seek = 1;
    StartPlaying();
    Post([this] {
        if (m_events != nullptr)
            m_events->PlayerOpened();
    });
}

void VideoGrabber::StartPlaying()
{
    platform::PlayerCallbacks callbacks;
    // Player frames take the same path as camera frames, so adjusting, recording and delivery
    // apply alike.
    callbacks.frame = [this](VideoFrame frame) { OnCaptured(std::move(frame)); };
    // The layer counts frames from 0, the window from 1.
    callbacks.frameProgress = [this](int64_t number) {
        Post([this, number] {
            if (m_events != nullptr)
                m_events->FrameProgress(number + 1);
        });
    };
    callbacks.endOfStream = [this] {
        Post([this] {
            // m_playerOpen is checked on arrival, so an end of stream that lands after StopAll is
            // not told.
            if (m_events != nullptr && m_playerOpen)
                m_events->PlayerEndOfStream();
        });
    };
    const common::Status playing = m_player->Play(std::move(callbacks));
    if (!playing.ok)
        PostLog("ERROR", playing.message);
}

double VideoGrabber::CurrentFrameRate()
{
    return m_playerOpen ? m_player->Info().frameRate : 0.0;
}

std::string VideoGrabber::VideoCodecName()
{
    return m_playerOpen ? m_player->Info().codecName : std::string();
}

int64_t VideoGrabber::PlayerFrameCount()
{
    return m_playerOpen ? m_player->Info().frameCount : 0;
}

void VideoGrabber::PausePlayback()
{
    if (m_playerOpen)
        m_player->Pause();
}

void VideoGrabber::ResumePlayback()
{
    if (m_playerOpen)
        m_player->Resume();
}

void VideoGrabber::StopPlayback()
{
    // m_playerOpen is left as is, so the Info getters keep answering after a stop.
    if (m_player)
        m_player->Stop();
}

void VideoGrabber::StopAll()
{
    // Closes the player and stops the camera, then advances the generation so queued frames from
    // either source are dropped.
    if (m_player)
        m_player->Close();
    m_playerOpen = false;
    m_camera.Stop();
    ++m_generation;
}

void VideoGrabber::SeekToFrame(int64_t frame)
{
    // Only stored, with no range check; the move happens in CaptureCurrentFrame.
    m_seek = frame;
}

// Synchronous: a scan session stores the frame under the number it asked for. Frame numbers
// here count from 1; the layer's from 0.
void VideoGrabber::CaptureCurrentFrame()
{
    // Without events there is no one to receive the result, so nothing is grabbed.
    if (m_events == nullptr)
        return;
    if (!m_playerOpen) {
        m_events->FrameCaptureCompleted(FrameBitmap{}, false, m_seek);
        return;
    }
    // Converts the window's count to the layer's: m_seek 10 grabs layer frame 9.
    common::Result<VideoFrame> grabbed = m_player->GrabFrame(m_seek - 1);
    if (!grabbed.status.ok) {
        m_events->FrameCaptureCompleted(FrameBitmap{}, false, m_seek);
        return;
    }
    // Adjusted with a fresh locked copy of the picture, on this thread rather than a capture
    // thread.
    if (m_adjust)
        m_adjust(Picture(), grabbed.value);
    m_events->FrameCaptureCompleted(ToBitmap(std::move(grabbed.value)), true, m_seek);
}

// ---------------------------------------------------------------------------------------------
// Re-encoding: FFmpeg's Windows Media Video 8 encoder, the only one offered.

std::vector<std::string> VideoGrabber::VideoCompressorList()
{
    return {"Windows Media Video 8 (wmv2)"};
}

// Only one compressor is listed, so the choice is ignored.
void VideoGrabber::SelectVideoCompressor(int) {}

void VideoGrabber::StartReencoding(const ReencodingRequest& request)
{
    if (!HasFiles("Video Transcoding"))
        return;
    platform::TranscodeRequest transcode;
    transcode.source = request.sourceClip;
    transcode.target = request.newClip;
    // Window frames from 1 become layer frames from 0, with the start clamped at 0 and a negative
    // stop passed on as -1. For example, start 1 and stop 100 give 0 and 99.
    transcode.startFrame = std::max<int64_t>(0, request.startFrame - 1);
    transcode.stopFrame = request.stopFrame < 0 ? -1 : request.stopFrame - 1;
    platform::TranscodeCallbacks callbacks;
    callbacks.started = [this] {
        Post([this] {
            if (m_events != nullptr)
                m_events->ReencodingStarted();
        });
    };
    callbacks.progress = [this](int percent) {
        Post([this, percent] {
            if (m_events != nullptr)
                m_events->ReencodingProgress(percent);
        });
    };
    callbacks.completed = [this](common::Status result) {
        // m_transcodeStopped separates a failure caused by EndReencoding from a real one, so only
        // a real one is logged; completion is posted either way.
        if (!result.ok && !m_transcodeStopped.load())
            PostLog("ERROR", result.message);
        Post([this, ok = result.ok] {
            if (m_events != nullptr)
                m_events->ReencodingCompleted(ok);
        });
    };
    // Reset before Start, so a stop from an earlier run does not hide this run's errors.
    m_transcodeStopped = false;
    const common::Status started = m_transcoder->Start(transcode, std::move(callbacks));
    if (!started.ok) {
        // Told after the window marked the run as going, so it ends it.
        PostLog("ERROR", started.message);
        Post([this] {
            if (m_events != nullptr)
                m_events->ReencodingCompleted(false);
        });
    }
}

void VideoGrabber::EndReencoding()
{
    if (!m_transcoder)
        return;
    // Set before Stop, so a completed callback that fires during Stop already sees it.
    m_transcodeStopped = true;
    m_transcoder->Stop();
}

} // namespace scanner
