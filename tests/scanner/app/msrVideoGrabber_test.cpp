// The scanner's video component over a camera source: frames captured on another thread reach
// the window through the event loop, only while delivery is on and only from the current
// generation, never more than a few at once; starts that fail say so before returning.
#include "scanner/app/msrVideoGrabber.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace scanner;
using platform::VideoFrame;

namespace {

// A camera whose "capture thread" is whatever thread calls Emit.
class FakeCamera : public platform::CameraSource {
public:
    std::vector<platform::CameraDevice> Devices() override { return devices; }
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
    void Stop() override
    {
        const std::lock_guard<std::mutex> hold(lock);
        running = false;
        m_callbacks = {};
    }
    bool Running() const override { return running; }
    platform::VideoSize CurrentSize() const override { return {8, 6}; }
    bool Interlaced() const override { return false; }
    std::string DeviceName() const override { return "Fake Camera"; }
    std::vector<platform::CameraControl> Controls() override { return {}; }
    common::Status SetControl(uint32_t, int32_t) override { return common::Status::Ok(); }

    // Delivers frame `number` (8 x 6, first byte = number) from a thread of its own.
    void EmitFromThread(int first, int count)
    {
        std::thread capture([this, first, count] {
            for (int n = first; n < first + count; ++n) {
                VideoFrame frame = platform::MakeVideoFrame(8, 6);
                frame.number = n;
                frame.bgr[0] = static_cast<uint8_t>(n);
                const std::lock_guard<std::mutex> hold(lock);
                if (m_callbacks.frame)
                    m_callbacks.frame(std::move(frame));
            }
        });
        capture.join();
    }
    void LoseFromThread()
    {
        std::thread capture([this] {
            const std::lock_guard<std::mutex> hold(lock);
            if (m_callbacks.log)
                m_callbacks.log(platform::VideoLogSeverity::Warning, "No signal");
            if (m_callbacks.lost)
                m_callbacks.lost();
        });
        capture.join();
    }

    std::vector<platform::CameraDevice> devices{
        {"Fake Camera", "/dev/video0", {{640, 480}, {1280, 960}}, {"Camera", "Composite"}},
        {"Other Camera", "/dev/video1", {{320, 240}}, {"Camera"}}};
    common::Status startResult = common::Status::Ok();
    std::vector<platform::CameraRequest> requests;
    bool running = false;
    std::mutex lock;

private:
    platform::CameraCallbacks m_callbacks;
};

class RecordingEvents : public VideoComponentEvents {
public:
    void FrameCaptureCompleted(FrameBitmap frame, bool success, int64_t number) override
    {
        EXPECT_TRUE(success);
        numbers.push_back(number);
        firstBytes.push_back(frame.pixels.empty() ? -1 : frame.pixels[0]);
        secondBytes.push_back(frame.pixels.size() < 2 ? -1 : frame.pixels[1]);
        EXPECT_EQ(frame.width, 8);
    }
    void FrameProgress(int64_t) override {}
    void Log(const std::string& severity, const std::string& message) override
    {
        logs.push_back(severity + " " + message);
    }
    void DeviceArrivalOrRemoval(bool, bool, const std::string&, int) override {}
    void DeviceLost() override { ++lost; }
    void NoVideoDevices() override { ++noDevices; }
    void VideoDeviceSelected() override { ++selected; }
    void DiskFull() override {}
    void RecordingReadyToStart() override {}
    void RecordingStarted() override {}
    void RecordingCompleted() override {}
    void CreatePreallocFileStarted() override {}
    void CreatePreallocFileProgress(int) override {}
    void CreatePreallocFileCompleted(bool) override {}
    void CopyPreallocDataStarted() override {}
    void CopyPreallocDataProgress(int) override {}
    void CopyPreallocDataCompleted() override {}
    void PlayerOpened() override {}
    void PlayerEndOfStream() override {}
    void PlayerBufferingData(bool) override {}
    void ReencodingStarted() override {}
    void ReencodingProgress(int) override {}
    void ReencodingCompleted(bool) override {}

    std::vector<int64_t> numbers;
    std::vector<int> firstBytes, secondBytes;
    std::vector<std::string> logs;
    int lost = 0, noDevices = 0, selected = 0;
};

void Pump()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

class GrabberTest : public ::testing::Test {
protected:
    GrabberTest()
    {
        // The picture settings reach the frame on the capture thread: brightness marks byte 1.
        grabber = std::make_unique<VideoGrabber>(
            camera, [](const VideoPicture& picture, VideoFrame& frame) {
                frame.bgr[1] = static_cast<uint8_t>(picture.brightness);
            });
        grabber->SetEvents(&events);
    }

    FakeCamera camera;
    RecordingEvents events;
    std::unique_ptr<VideoGrabber> grabber;
};

TEST_F(GrabberTest, FramesArriveOnTheWindowsThreadOnlyWhileDeliveryIsOn)
{
    grabber->StartPreview();
    camera.EmitFromThread(0, 2); // delivery off: nothing is sent
    Pump();
    EXPECT_TRUE(events.numbers.empty());

    grabber->SetFrameDelivery(true);
    camera.EmitFromThread(1, 1);
    EXPECT_TRUE(events.numbers.empty()); // not before the event loop runs
    Pump();
    EXPECT_EQ(events.numbers, std::vector<int64_t>{1});
    EXPECT_EQ(events.firstBytes, std::vector<int>{1});

    camera.EmitFromThread(2, 1);
    Pump();
    camera.EmitFromThread(3, 1);
    Pump();
    EXPECT_EQ(events.numbers, (std::vector<int64_t>{1, 2, 3}));
}

TEST_F(GrabberTest, AFrameQueuedBeforeDeliveryOffOrAStopIsDropped)
{
    grabber->StartPreview();
    grabber->SetFrameDelivery(true);
    camera.EmitFromThread(0, 1);
    grabber->SetFrameDelivery(false);
    Pump();
    EXPECT_TRUE(events.numbers.empty());

    // Off and on again before it arrives: still the old generation.
    grabber->SetFrameDelivery(true);
    camera.EmitFromThread(1, 1);
    grabber->SetFrameDelivery(false);
    grabber->SetFrameDelivery(true);
    Pump();
    EXPECT_TRUE(events.numbers.empty());

    camera.EmitFromThread(2, 1);
    grabber->EndPreview();
    Pump();
    EXPECT_TRUE(events.numbers.empty());
}

TEST_F(GrabberTest, AWindowThatFallsBehindGetsAFewFramesNotABacklog)
{
    grabber->StartPreview();
    grabber->SetFrameDelivery(true);
    camera.EmitFromThread(0, 10);
    Pump();
    EXPECT_EQ(static_cast<int>(events.numbers.size()), VideoGrabber::kFramesInFlight);
    EXPECT_EQ(grabber->DisplayFramesDropped(), 10 - VideoGrabber::kFramesInFlight);
    // Once they arrived, frames flow again.
    camera.EmitFromThread(10, 1);
    Pump();
    EXPECT_EQ(events.numbers.back(), 10);
}

TEST_F(GrabberTest, ThePictureSettingsAreAppliedOnTheCaptureThread)
{
    grabber->StartPreview();
    grabber->SetFrameDelivery(true);
    VideoPicture picture;
    picture.brightness = 42;
    grabber->SetPicture(picture);
    EXPECT_EQ(grabber->Picture(), picture);
    camera.EmitFromThread(0, 1);
    Pump();
    // The event's frame went through the adjuster: byte 1 holds the brightness.
    EXPECT_EQ(events.secondBytes, std::vector<int>{42});
}

TEST_F(GrabberTest, AFailedStartSaysSoBeforeReturningAndNoDeviceIsTold)
{
    camera.startResult = common::Status::Fail("Cannot open /dev/video0: Device busy");
    grabber->StartPreview();
    EXPECT_EQ(events.logs, std::vector<std::string>{"ERROR Cannot open /dev/video0: Device busy"});
    EXPECT_EQ(grabber->CurrentVideoWidth(), 0);

    camera.devices.clear();
    grabber->VideoDeviceList();
    grabber->StartPreview();
    EXPECT_EQ(events.noDevices, 1);
    EXPECT_EQ(camera.requests.size(), 1u); // the camera was not asked again
}

TEST_F(GrabberTest, ALostDeviceAndItsMessagesArriveThroughTheEventLoop)
{
    grabber->StartPreview();
    camera.LoseFromThread();
    EXPECT_EQ(events.lost, 0);
    Pump();
    EXPECT_EQ(events.lost, 1);
    EXPECT_EQ(events.logs, std::vector<std::string>{"WARNING No signal"});
}

TEST_F(GrabberTest, ListsFollowTheSelectedDeviceAndIgnoreIndexesOutsideThem)
{
    EXPECT_EQ(grabber->VideoDeviceList(),
              (std::vector<std::string>{"Fake Camera", "Other Camera"}));
    EXPECT_EQ(grabber->VideoDevice(), 0);
    EXPECT_EQ(grabber->VideoSizeList(), (std::vector<std::string>{"640 x 480", "1280 x 960"}));
    grabber->SetVideoSize(1);
    grabber->SelectVideoInput(1);
    grabber->SetVideoSize(7);
    grabber->SelectVideoInput(-2);
    EXPECT_EQ(grabber->VideoSizeIndex(), 1);
    EXPECT_EQ(grabber->VideoInputIndex(), 1);
    grabber->StartPreview();
    ASSERT_EQ(camera.requests.size(), 1u);
    EXPECT_EQ(camera.requests[0].device, 0);
    EXPECT_EQ(camera.requests[0].size, 1);
    EXPECT_EQ(camera.requests[0].input, 1);

    // Another device: its own lists, its size and input chosen afresh.
    grabber->SetVideoDevice(1);
    grabber->SetVideoDevice(5);
    EXPECT_EQ(grabber->VideoDevice(), 1);
    EXPECT_EQ(grabber->VideoSizeList(), std::vector<std::string>{"320 x 240"});
    EXPECT_EQ(grabber->VideoSizeIndex(), -1);
    EXPECT_EQ(grabber->VideoInputIndex(), -1);
    Pump();
    EXPECT_EQ(events.selected, 1);
}

TEST_F(GrabberTest, DestroyedWithFramesOnTheirWayNothingArrives)
{
    grabber->StartPreview();
    grabber->SetFrameDelivery(true);
    camera.EmitFromThread(0, 2);
    grabber.reset();
    Pump();
    EXPECT_TRUE(events.numbers.empty());
    EXPECT_FALSE(camera.running);
}

} // namespace
