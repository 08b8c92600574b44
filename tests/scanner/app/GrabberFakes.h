/*
 * FakeCamera takes the place of the platform camera source and RecordingEvents of the component's
 * event receiver, so a test can drive a grabber without hardware and read what it reported. Start
 * keeps the callbacks only when startResult is ok, and Stop clears them; the delivery helpers call
 * them under the same mutex, so a delivery and a Stop never overlap and anything sent after Stop
 * is dropped. The thread helpers join before returning, so their callbacks have all run when the
 * test continues. RecordingEvents appends each event it receives to public vectors and counters.
 */
#pragma once

// Fakes for the scanner's video component over the video layer: a camera source whose capture
// thread is the test's, and events that record what arrives.
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scanner/app/msrVideoGrabber.h"

namespace scanner {

// A camera whose "capture thread" is whatever thread calls Emit.
class FakeCamera : public platform::CameraSource {
public:
    std::vector<platform::CameraDevice> Devices() override { return devices; }
    // Every request is recorded, a refused one too; a failing startResult returns before the
    // callbacks are kept or running is set.
    common::Status Start(const platform::CameraRequest& request,
                         platform::CameraCallbacks callbacks) override
    {
        requests.push_back(request);
        if (!startResult.ok)
            return startResult;
        const std::lock_guard<std::mutex> hold(lock);
        m_callbacks = std::move(callbacks);
        running = true;
        return common::Status::Ok();
    }
    // Taking the lock makes Stop wait for a delivery in progress; once it returns, no callback
    // runs until the next Start.
    void Stop() override
    {
        const std::lock_guard<std::mutex> hold(lock);
        running = false;
        m_callbacks = {};
    }
    bool Running() const override { return running; }
    platform::VideoSize CurrentSize() const override { return size; }
    bool Interlaced() const override { return false; }
    std::string DeviceName() const override { return "Fake Camera"; }
    std::vector<platform::CameraControl> Controls() override { return {}; }
    common::Status SetControl(uint32_t, int32_t) override { return common::Status::Ok(); }

    // Hands `frame` to the running stream, as the capture thread would (call it from another
    // thread).
    void Deliver(platform::VideoFrame&& frame)
    {
        const std::lock_guard<std::mutex> hold(lock);
        // A frame given while stopped is dropped.
        if (m_callbacks.frame)
            m_callbacks.frame(std::move(frame));
    }

    // Delivers frame `number` (8 x 6, first byte = number) from a thread of its own.
    void EmitFromThread(int first, int count)
    {
        // Frames first to first + count - 1 are made and delivered in order on one new thread,
        // e.g. first 3 and count 2 give frames 3 and 4; the first byte is n cut to 8 bits, so 300
        // becomes 44.
        std::thread capture([this, first, count] {
            for (int n = first; n < first + count; ++n) {
                platform::VideoFrame frame = platform::MakeVideoFrame(8, 6);
                frame.number = n;
                frame.pixels[0] = static_cast<uint8_t>(n);
                // The lock is taken per frame, so a Stop from another thread can fall between
                // frames and drop the rest.
                const std::lock_guard<std::mutex> hold(lock);
                if (m_callbacks.frame)
                    m_callbacks.frame(std::move(frame));
            }
        });
        capture.join();
    }
    void LoseFromThread()
    {
        // Sends a warning log and then the loss, in that order, from a thread of its own.
        std::thread capture([this] {
            const std::lock_guard<std::mutex> hold(lock);
            if (m_callbacks.log)
                m_callbacks.log(platform::VideoLogSeverity::Warning, "No signal");
            if (m_callbacks.lost)
                m_callbacks.lost();
        });
        capture.join();
    }

    // Two devices, the first with two sizes and two inputs, so a test can choose a device, size or
    // input other than the first.
    std::vector<platform::CameraDevice> devices{
        {"Fake Camera", "/dev/video0", {{640, 480}, {1280, 960}}, {"Camera", "Composite"}},
        {"Other Camera", "/dev/video1", {{320, 240}}, {"Camera"}}};
    // Set to a failure to make the next Start refuse.
    common::Status startResult = common::Status::Ok();
    // What CurrentSize reports; it matches the 8 x 6 frames EmitFromThread makes.
    platform::VideoSize size{8, 6};
    std::vector<platform::CameraRequest> requests;
    bool running = false;
    // Guards m_callbacks and is held for each callback call.
    std::mutex lock;

private:
    platform::CameraCallbacks m_callbacks;
};

class RecordingEvents : public VideoComponentEvents {
public:
    void FrameCaptureCompleted(FrameBitmap frame, bool success, int64_t number) override
    {
        successes.push_back(success);
        numbers.push_back(number);
        // -1 marks a frame too short to have that byte, so an empty frame gives -1 in both lists.
        firstBytes.push_back(frame.pixels.empty() ? -1 : frame.pixels[0]);
        secondBytes.push_back(frame.pixels.size() < 2 ? -1 : frame.pixels[1]);
        frames.push_back(std::move(frame));
    }
    void FrameProgress(int64_t number) override { progress.push_back(number); }
    void Log(const std::string& severity, const std::string& message) override
    {
        logs.push_back(severity + " " + message);
    }
    void DeviceArrivalOrRemoval(bool arrival, bool video, const std::string& name,
                                int index) override
    {
        // Entries read like "came Fake Camera 0"; a change that is not video shows "-" in place of
        // the name.
        deviceChanges.push_back(std::string(arrival ? "came " : "went ") + (video ? name : "-") +
                                " " + std::to_string(index));
    }
    void DeviceLost() override { ++lost; }
    void NoVideoDevices() override { ++noDevices; }
    void VideoDeviceSelected() override { ++selected; }
    // Recording, preallocation, player and re-encoding events share order so a test can check
    // their sequence; buffering is ignored, and re-encoding percents go to a list of their own.
    void DiskFull() override { order.push_back("DiskFull"); }
    void RecordingReadyToStart() override { order.push_back("RecordingReadyToStart"); }
    void RecordingStarted() override { order.push_back("RecordingStarted"); }
    void RecordingCompleted() override { order.push_back("RecordingCompleted"); }
    void CreatePreallocFileStarted() override { order.push_back("CreatePreallocFileStarted"); }
    void CreatePreallocFileProgress(int percent) override
    {
        order.push_back("CreatePreallocFileProgress " + std::to_string(percent));
    }
    void CreatePreallocFileCompleted(bool ok) override
    {
        order.push_back(std::string("CreatePreallocFileCompleted ") + (ok ? "ok" : "failed"));
    }
    void CopyPreallocDataStarted() override { order.push_back("CopyPreallocDataStarted"); }
    void CopyPreallocDataProgress(int percent) override
    {
        order.push_back("CopyPreallocDataProgress " + std::to_string(percent));
    }
    void CopyPreallocDataCompleted() override { order.push_back("CopyPreallocDataCompleted"); }
    void PlayerOpened() override { order.push_back("PlayerOpened"); }
    void PlayerEndOfStream() override { order.push_back("PlayerEndOfStream"); }
    void PlayerBufferingData(bool) override {}
    void ReencodingStarted() override { order.push_back("ReencodingStarted"); }
    void ReencodingProgress(int percent) override { reencodingPercents.push_back(percent); }
    void ReencodingCompleted(bool ok) override
    {
        order.push_back(std::string("ReencodingCompleted ") + (ok ? "ok" : "failed"));
    }

    std::vector<int64_t> numbers;
    std::vector<bool> successes;
    std::vector<FrameBitmap> frames;
    std::vector<int64_t> progress;
    std::vector<int> reencodingPercents;
    std::vector<std::string> order;
    std::vector<std::string> deviceChanges;
    std::vector<int> firstBytes, secondBytes;
    std::vector<std::string> logs;
    int lost = 0, noDevices = 0, selected = 0;
};

} // namespace scanner
