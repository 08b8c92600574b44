/*
 * Stands in for the video component and for the window and units around the live video, so tests
 * can drive LiveVideo with no device or window. FakeComponent appends a short text to `calls` for
 * each command, in call order, and keeps the device, size and input indexes it is handed. Its
 * width and height read as zero until StartPreview or OpenPlayer sets `running`. The `onStart` and
 * `onRecord` hooks run inside those calls, so a test can log an error or make a file at the moment
 * a real component would. FakeLiveHost plays the screen, the peers and the frame sink in one
 * object, and its toggles flip flags in the ScannerState behind `state`.
 */
#pragma once

// Fakes for the scanner's video units: a video component that records what it is asked, and a
// screen and peers for the live video that record what the main window and the other units would
// do.
#include <functional>
#include <string>
#include <vector>

#include "scanner/acquisition/video/msrLiveVideo.h"
#include "scanner/acquisition/video/msrVideoComponent.h"

namespace scanner {

// A component that records what it is asked, in order, and streams at a set size. `onStart`
// runs inside StartPreview, where a real component reports a failing start.
class FakeComponent : public VideoComponent {
public:
    // The name is what VideoDeviceName returns, which the live video copies into VideoSourceName.
    explicit FakeComponent(std::string name) : deviceName(std::move(name)) {}

    // Kept, so that a test can raise the component's events as the real one would.
    void SetEvents(VideoComponentEvents* handler) override { events = handler; }
    // Returns a copy of `devices`, so a test changes the list by editing that field before the
    // call.
    std::vector<std::string> VideoDeviceList() override { return devices; }
    int VideoDevice() override { return device; }
    // Records the index before storing it, and does no range check, so VideoDevice returns
    // whatever index was last set, in range or not.
    void SetVideoDevice(int index) override
    {
        calls.push_back("device " + std::to_string(index));
        device = index;
    }
    std::vector<std::string> VideoSizeList() override { return sizes; }
    int VideoSizeIndex() override { return size; }
    void SetVideoSize(int index) override
    {
        calls.push_back("size " + std::to_string(index));
        size = index;
    }
    std::vector<std::string> VideoInputList() override { return inputs; }
    int VideoInputIndex() override { return input; }
    void SelectVideoInput(int index) override
    {
        calls.push_back("input " + std::to_string(index));
        input = index;
    }

    // "start" is recorded and `running` is set before `onStart` runs, so a failing hook sees the
    // stream already up. A live video that answers the failure with EndPreview leaves calls as
    // {"start", "end"}.
    void StartPreview() override
    {
        calls.push_back("start");
        running = true;
        if (onStart)
            onStart();
    }
    void EndPreview() override
    {
        calls.push_back("end");
        running = false;
    }
    std::string VideoDeviceName() override { return deviceName; }
    // Zero when not running stands for a stream with no size. Setting `width` to 0 gives the same
    // zero while running.
    int CurrentVideoWidth() override { return running ? width : 0; }
    int CurrentVideoHeight() override { return running ? height : 0; }
    bool VideoIsInterlaced() override { return interlaced; }
    void SetFrameDelivery(bool on) override
    {
        calls.push_back(on ? "delivery on" : "delivery off");
        delivering = on;
    }

    VideoPicture Picture() override { return picture; }
    // Counts every call, whether or not the values differ from the current picture.
    void SetPicture(const VideoPicture& settings) override
    {
        picture = settings;
        ++pictureChanges;
    }
    void ShowDeviceDialog(DeviceDialogKind kind) override
    {
        // The kind is recorded as its integer value.
        calls.push_back("dialog " + std::to_string(static_cast<int>(kind)));
    }
    void SetRecordingFileName(const std::string& file) override { calls.push_back("file " + file); }
    void SetFrameGrabber(FrameGrabberMode mode) override
    {
        // The array is indexed by the mode's integer value, so its order follows the enumerators:
        // 0 gives "grabber capture", 2 gives "grabber disabled".
        const char* names[] = {"grabber capture", "grabber both", "grabber disabled"};
        calls.push_back(names[static_cast<int>(mode)]);
    }
    void SetPreallocCapFile(const std::string& file, bool enabled, int megabytes) override
    {
        // SetPreallocCapFile("a.avi", true, 500) records "capture file a.avi on 500".
        calls.push_back("capture file " + file + (enabled ? " on " : " off ") +
                        std::to_string(megabytes));
    }
    void CreatePreallocatedFile() override { calls.push_back("reserve"); }
    void SetHoldRecording(bool hold) override { calls.push_back(hold ? "hold" : "no hold"); }
    // Like StartPreview, records first and then runs the hook.
    void StartRecording() override
    {
        calls.push_back("record");
        if (onRecord)
            onRecord();
    }
    void ContinueRecording() override { calls.push_back("continue"); }
    void EndRecording() override { calls.push_back("end recording"); }
    int64_t DroppedFrames() override { return dropped; }
    void SetRecordingViewVisible(bool visible) override
    {
        calls.push_back(visible ? "view shown" : "view hidden");
    }
    void SetPlayerFileName(const std::string& file) override { calls.push_back("play " + file); }
    // Opening a file runs the player at the component's size; `onStart` reports a failure.
    void OpenPlayer() override
    {
        // Same order as StartPreview: recorded, marked running, then the hook.
        calls.push_back("open");
        running = true;
        if (onStart)
            onStart();
    }
    // Player facts are fixed, whatever file was named: 29.97 frames a second, "mjpeg" and 100
    // frames.
    double CurrentFrameRate() override { return 29.97; }
    std::string VideoCodecName() override { return "mjpeg"; }
    int64_t PlayerFrameCount() override { return 100; }
    void PausePlayback() override { calls.push_back("pause"); }
    void ResumePlayback() override { calls.push_back("resume"); }
    void StopPlayback() override { calls.push_back("stop playback"); }
    // Clearing `running` drops the reported width and height back to zero.
    void StopAll() override
    {
        calls.push_back("stop all");
        running = false;
    }
    void SeekToFrame(int64_t frame) override { calls.push_back("seek " + std::to_string(frame)); }
    void CaptureCurrentFrame() override { calls.push_back("capture"); }
    // The compressor list is fixed, and selecting one only records its index.
    std::vector<std::string> VideoCompressorList() override { return {"WMV2", "MJPEG"}; }
    void SelectVideoCompressor(int index) override
    {
        calls.push_back("compressor " + std::to_string(index));
    }
    // The whole request is kept, so a test can read back what was asked.
    void StartReencoding(const ReencodingRequest& request) override
    {
        calls.push_back("reencode");
        reencoding = request;
    }
    void EndReencoding() override { calls.push_back("end reencoding"); }

    std::string deviceName;
    VideoComponentEvents* events = nullptr;
    int pictureChanges = 0;
    // Two devices by default, so device changes have a second index to go to.
    std::vector<std::string> devices{"USB Camera", "Second Camera"};
    int device = 0;
    std::vector<std::string> sizes{"640 x 480", "800 x 600"};
    // Index 1 is "800 x 600", which matches the default 800 x 600 that `width` and `height`
    // report.
    int size = 1;
    std::vector<std::string> inputs{"Camera"};
    int input = 0;
    VideoPicture picture;
    int width = 800;
    int height = 600;
    bool interlaced = false;
    bool running = false;
    bool delivering = false;
    // Empty by default: a start then succeeds.
    std::function<void()> onStart;
    std::function<void()> onRecord; // inside StartRecording: the recording makes its file
    int64_t dropped = 0;
    ReencodingRequest reencoding;
    std::vector<std::string> calls;
};

// Answers for the main window's screen, the other units and the session's frame sink at once. It
// records commands in `calls` and keeps counters and last values for the rest.
class FakeLiveHost : public LiveVideoScreen, public LiveVideoPeers, public CapturedFrameSink {
public:
    // Each panel keeps only its last text. Tests read panels 0 to 2.
    void ShowStatus(int panel, const std::string& text) override { status[panel] = text; }
    // Uses `state`, so the fixture must set it before the live video can call any toggle.
    void ToggleGraphicsMode() override
    {
        calls.push_back("graphics");
        state->view.GraphicsMode = !state->view.GraphicsMode;
    }
    // Closes the player itself unless told how (the real player may refuse).
    void ClosePlayer() override
    {
        // Recorded before the close runs, so `calls` shows the order even when a test replaces the
        // close.
        calls.push_back("close player");
        if (closePlayer)
            closePlayer();
        else
            state->video.PlayerOpen = false;
    }
    void ApplyVideoImageLayout(int width, int height) override
    {
        calls.push_back("layout " + std::to_string(width) + "x" + std::to_string(height));
    }
    void FreePreviewModel() override { ++modelsFreed; }
    void SetAoiRanges(VideoRotation rotation) override
    {
        // Tells only an unturned frame from a turned one. The direction is not recorded.
        calls.push_back(rotation == VideoRotation::None ? "aoi ranges"
                                                        : "aoi ranges of a turned frame");
    }
    void SetCamera1Caption(const std::string& text) override { camera1Caption = text; }
    void SetCamera2Caption(const std::string& text) override { camera2Caption = text; }
    void LayoutVideoPanel(VideoRotation) override { calls.push_back("video panel"); }
    // Keeps the width it was handed. After a start at 800 x 600 it reads 800.
    void ResetCompileSettingsSliders(int frameWidth) override { centreRange = frameWidth; }
    void ToggleCapturePanel() override
    {
        calls.push_back("capture panel");
        state->video.CapturePanelShown = !state->video.CapturePanelShown;
    }
    // Like the capture panel, flips the flag, so a second call undoes the first.
    void ToggleFoldVideo() override
    {
        calls.push_back("fold");
        state->video.FoldVideoOn = !state->video.FoldVideoOn;
    }
    // The session's side: the frames it was handed.
    void CaptureFrame(FrameBitmap& frame) override { captures.push_back(frame); }
    void DrawHistogram() override { ++histograms; }
    // Kept as frames, so tests read the shown colours as they read frames.
    void ShowVideoImage(const DisplayPicture& picture) override
    {
        // FrameFromPicture turns each shown picture back into a frame, so tests read its colours
        // with frame helpers.
        shown.push_back(FrameFromPicture(picture));
    }
    void Repaint() override { ++repaints; }
    void RefreshDeviceLists() override { ++refreshes; }

    // Must point at the state the live video uses before any toggle or ClosePlayer runs.
    ScannerState* state = nullptr;
    std::function<void()> closePlayer;
    // One text per status panel. Index 2 carries advice and errors in these tests.
    std::string status[3];
    std::vector<std::string> calls;
    int modelsFreed = 0;
    int centreRange = 0;
    std::string camera1Caption, camera2Caption;
    std::vector<FrameBitmap> captures; // the frames a session was handed
    std::vector<FrameBitmap> shown;
    int histograms = 0;
    int repaints = 0;
    int refreshes = 0;
};

} // namespace scanner
