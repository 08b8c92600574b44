// The scanner's video component over a camera source: frames captured on another thread reach
// the window through the event loop, only while delivery is on and only from the current
// generation, never more than a few at once; starts that fail say so before returning.
#include "scanner/app/msrVideoGrabber.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/scanner/app/GrabberFakes.h"
#include "tests/support/TempDir.h"

using namespace scanner;
using platform::VideoFrame;

namespace {

// Two passes, so that events posted while the first pass runs are handled as well.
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
                frame.pixels[1] = static_cast<uint8_t>(picture.brightness);
            });
        // Events are attached before any start, because a failed start reports through them before
        // returning.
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
    EXPECT_EQ(events.successes, std::vector<bool>{true});
    // The event carries the whole frame; this fake camera's frames are 8 pixels wide.
    EXPECT_EQ(events.frames[0].width, 8);

    // Emitting one frame and pumping before the next keeps each frame within the in-flight limit,
    // so all three arrive in order.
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
    // Turning delivery off starts a new generation, so the frame already posted is discarded when
    // it arrives.
    grabber->SetFrameDelivery(false);
    Pump();
    EXPECT_TRUE(events.numbers.empty());

    // Off and on again before it arrives: still the old generation.
    grabber->SetFrameDelivery(true);
    camera.EmitFromThread(1, 1);
    // Off and then on again also gives a new generation, so the frame emitted under the earlier
    // "on" is dropped as well.
    grabber->SetFrameDelivery(false);
    grabber->SetFrameDelivery(true);
    Pump();
    EXPECT_TRUE(events.numbers.empty());

    camera.EmitFromThread(2, 1);
    // EndPreview likewise drops a frame still waiting in the queue.
    grabber->EndPreview();
    Pump();
    EXPECT_TRUE(events.numbers.empty());
}

TEST_F(GrabberTest, AWindowThatFallsBehindGetsAFewFramesNotABacklog)
{
    grabber->StartPreview();
    grabber->SetFrameDelivery(true);
    // Ten frames are emitted before the loop runs. Only kFramesInFlight of them are posted and the
    // other 10 - kFramesInFlight are counted as dropped.
    camera.EmitFromThread(0, 10);
    Pump();
    EXPECT_EQ(static_cast<int>(events.numbers.size()), VideoGrabber::kFramesInFlight);
    EXPECT_EQ(grabber->DisplayFramesDropped(), 10 - VideoGrabber::kFramesInFlight);
    // Once they arrived, frames flow again.
    camera.EmitFromThread(10, 1);
    // Once the queued frames have been delivered, none are in flight, so frame 10 is posted
    // normally.
    Pump();
    EXPECT_EQ(events.numbers.back(), 10);
}

TEST_F(GrabberTest, ThePictureSettingsAreAppliedOnTheCaptureThread)
{
    grabber->StartPreview();
    grabber->SetFrameDelivery(true);
    VideoPicture picture;
    picture.brightness = 42;
    // Picture() returns the new settings at once, while the capture thread applies them to the
    // frames that follow.
    grabber->SetPicture(picture);
    EXPECT_EQ(grabber->Picture(), picture);
    camera.EmitFromThread(0, 1);
    Pump();
    // The event's frame went through the adjuster: byte 1 holds the brightness.
    EXPECT_EQ(events.secondBytes, std::vector<int>{42});
}

TEST_F(GrabberTest, AFailedStartSaysSoBeforeReturningAndNoDeviceIsTold)
{
    // The fake camera's start fails with this status. The grabber turns the message into one log
    // line prefixed "ERROR " before StartPreview returns.
    camera.startResult = common::Status::Fail("Cannot open /dev/video0: Device busy");
    grabber->StartPreview();
    EXPECT_EQ(events.logs, std::vector<std::string>{"ERROR Cannot open /dev/video0: Device busy"});
    EXPECT_EQ(grabber->CurrentVideoWidth(), 0);

    // After VideoDeviceList has refreshed an empty list, StartPreview reports noDevices instead of
    // calling the camera. The requests therefore hold only the first, failed attempt.
    camera.devices.clear();
    grabber->VideoDeviceList();
    grabber->StartPreview();
    EXPECT_EQ(events.noDevices, 1);
    EXPECT_EQ(camera.requests.size(), 1u); // the camera was not asked again
}

TEST_F(GrabberTest, ALostDeviceAndItsMessagesArriveThroughTheEventLoop)
{
    grabber->StartPreview();
    // The loss is reported from another thread. Neither the lost count nor the "WARNING No signal"
    // log appears until the event loop runs.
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
    // Size index 7 and input index -2 fall outside their lists and are ignored, so the earlier
    // valid choices of 1 and 1 remain.
    grabber->SelectVideoInput(-2);
    EXPECT_EQ(grabber->VideoSizeIndex(), 1);
    EXPECT_EQ(grabber->VideoInputIndex(), 1);
    grabber->StartPreview();
    ASSERT_EQ(camera.requests.size(), 1u);
    EXPECT_EQ(camera.requests[0].device, 0);
    EXPECT_EQ(camera.requests[0].size, 1);
    EXPECT_EQ(camera.requests[0].input, 1);

    // Another device: its own lists, its size chosen afresh and its first input.
    grabber->SetVideoDevice(1);
    // 5 is not a device index and is ignored. Device 1 offers one size, so no size is chosen (-1)
    // and the input goes back to 0.
    grabber->SetVideoDevice(5);
    EXPECT_EQ(grabber->VideoDevice(), 1);
    EXPECT_EQ(grabber->VideoSizeList(), std::vector<std::string>{"320 x 240"});
    EXPECT_EQ(grabber->VideoSizeIndex(), -1);
    EXPECT_EQ(grabber->VideoInputIndex(), 0);
    Pump();
    // The selection change reaches the events only through the event loop.
    EXPECT_EQ(events.selected, 1);
}

TEST_F(GrabberTest, DevicesPluggedInOrOutAreNamedFromTheCamerasList)
{
    TempDir folder;
    const std::string path = (folder / "video4").string();
    camera.devices.push_back({"Plugged Camera", path, {{640, 480}}, {"Camera"}});
    camera.devices.back().path = path;
    ASSERT_TRUE(grabber->WatchDevices(folder.Path()).ok);
    // Creating a file at a path the camera lists is reported as "came", with the name from the
    // camera's list and index 2, its place after the two fixture devices.
    std::ofstream(path).flush();
    QElapsedTimer clock;
    clock.start();
    while (events.deviceChanges.empty() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_EQ(events.deviceChanges, std::vector<std::string>{"came Plugged Camera 2"});

    camera.devices.pop_back();
    std::filesystem::remove(path);
    // A path the camera does not list is reported as "came - -1": no name and index -1.
    std::ofstream((folder / "video9").string()).flush(); // no capture device
    clock.restart();
    while (events.deviceChanges.size() < 3 && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(
        events.deviceChanges,
        (std::vector<std::string>{"came Plugged Camera 2", "went Plugged Camera 2", "came - -1"}));
}

TEST_F(GrabberTest, DestroyedWithFramesOnTheirWayNothingArrives)
{
    grabber->StartPreview();
    grabber->SetFrameDelivery(true);
    camera.EmitFromThread(0, 2);
    // Destroying the grabber while frames are still posted: none of them reaches the events, and
    // the camera is left stopped.
    grabber.reset();
    Pump();
    EXPECT_TRUE(events.numbers.empty());
    EXPECT_FALSE(camera.running);
}

} // namespace
