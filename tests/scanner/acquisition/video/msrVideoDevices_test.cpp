// The device windows' rules without a window: which window opens when, choices restarting the
// running camera, camera 2 kept off camera 1's device, the lists they show.
#include "scanner/acquisition/video/msrVideoDevices.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/scanner/acquisition/video/VideoFakes.h"
#include "tests/support/RecordingSinks.h"

using namespace scanner;
using common::MessageAnswer;

namespace {

// The host records which windows are shown, how often each closed, and the last lists each window
// got for each camera.
class FakeDevicesHost : public DeviceWindowsScreen {
public:
    // Reading a window this map never saw returns false through std::map's operator[], so a check
    // can ask about any window.
    void ShowDeviceWindow(DeviceWindow window) override { shown[window] = true; }
    void CloseDeviceWindow(DeviceWindow window) override
    {
        shown[window] = false;
        ++closes[window];
    }
    void SetCameraLists(DeviceWindow window, int camera, const CameraLists& given) override
    {
        // Only the last lists for each window and camera pair are kept, so a check sees what the
        // latest refill showed.
        lists[{window, camera}] = given;
    }
    // This stands for the dual window's camera 1 pick, which camera 2's device choice is compared
    // against.
    int DualCamera1Selection() override { return camera1Selection; }

    std::map<DeviceWindow, bool> shown;
    std::map<DeviceWindow, int> closes;
    std::map<std::pair<DeviceWindow, int>, CameraLists> lists;
    int camera1Selection = 0;
};

class DevicesTest : public ::testing::Test {
protected:
    DevicesTest()
    {
        liveHost.state = &state;
        state.video.CapturePanelShown = true;
        // Camera 2 starts on device 1 with two inputs, so input index 1 is valid and index 2 is
        // one past the end.
        camera2.device = 1;
        camera2.inputs = {"Composite", "S-Video"};
    }

    ScannerState state;
    LiveVideoFrames frames;
    FakeComponent camera1{"USB Camera"};
    FakeComponent camera2{"Second Camera"};
    FakeLiveHost liveHost;
    FakeDevicesHost host;
    RecordingMessageSink messages;
    LiveVideo live{state.video, state.session, state.view, state.AoiWindow, frames,  liveHost,
                   camera1,     camera2,       liveHost,   liveHost,        messages};
    VideoDevices devices{state.video, camera1, camera2, live, host, messages};
};

TEST_F(DevicesTest, OneDeviceWindowAtATimeAndNoneWhileRecording)
{
    // Opening the dual window sets SetDevicesFormShown as well as showing it.
    devices.ShowSetDevicesForm();
    EXPECT_TRUE(host.shown[DeviceWindow::Dual]);
    EXPECT_TRUE(state.video.SetDevicesFormShown);
    // Opening the single window closes the dual one, and the reverse holds too: only one is open
    // at a time.
    devices.SetDeviceMenu();
    EXPECT_TRUE(host.shown[DeviceWindow::Single]);
    EXPECT_FALSE(host.shown[DeviceWindow::Dual]);
    devices.ShowSetDevicesForm();
    EXPECT_FALSE(host.shown[DeviceWindow::Single]);

    state.video.DualCameraMode = true;
    // After clearing the map, an empty map proves that no window call happened at all.
    host.shown.clear();
    devices.SetDeviceMenu(); // refused in dual mode
    EXPECT_TRUE(host.shown.empty());

    // While recording, neither window opens.
    state.video.Recording = true;
    devices.ShowSetDevicesForm();
    devices.ShowSetDeviceForm();
    EXPECT_TRUE(host.shown.empty());
}

TEST_F(DevicesTest, ACameraOneChoiceRestartsCameraOneAloneAtTheNewSize)
{
    // With camera 1 stopped, the choice is passed straight to the component with no restart.
    devices.Camera1Choice(CameraList::Size, 0); // not running: only passed on
    EXPECT_EQ(camera1.calls, std::vector<std::string>{"size 0"});

    // The current size is 1, so choosing 0 counts as a change and is not skipped.
    camera1.size = 1;
    live.StartLiveVideo();
    live.StartSecondCamera();
    ASSERT_TRUE(state.video.SecondCameraOn);
    camera1.calls.clear();
    liveHost.modelsFreed = 0;
    camera1.width = 640; // the new size's stream
    camera1.height = 480;
    // A running camera 1 is restarted in this order: delivery off, end, set the size, start,
    // delivery on. Camera 2 is stopped, and one model release is counted.
    devices.Camera1Choice(CameraList::Size, 0);
    EXPECT_EQ(camera1.calls,
              (std::vector<std::string>{"delivery off", "end", "size 0", "start", "delivery on"}));
    EXPECT_TRUE(state.video.LiveVideoOn);
    EXPECT_FALSE(state.video.SecondCameraOn);
    // The status takes the size from the restarted stream, here the new 640 x 480.
    EXPECT_EQ(liveHost.status[0], " Video Size 640 x 480");
    EXPECT_EQ(liveHost.modelsFreed, 1);
}

TEST_F(DevicesTest, ChoicesOutsideTheirListAreIgnored)
{
    // The indexes -1, 2 and 99 are past camera 2's two inputs, and no choice at any of them
    // reaches either component.
    for (int index : {-1, 2, 99}) {
        devices.Camera1Choice(CameraList::Size, index);
        devices.Camera1Choice(CameraList::Device, index);
        devices.Camera2Choice(CameraList::Input, index);
    }
    EXPECT_TRUE(camera1.calls.empty());
    EXPECT_TRUE(camera2.calls.empty());
}

TEST_F(DevicesTest, CameraTwoOnCameraOnesDeviceIsRefusedAndLeftOff)
{
    live.StartLiveVideo();
    live.StartSecondCamera();
    ASSERT_TRUE(state.video.SecondCameraOn);
    // The dual window reports device 0 for camera 1, so camera 2's choice of 0 clashes with it.
    host.camera1Selection = 0;
    devices.Camera2Choice(CameraList::Device, 0);
    // Camera 2 is stopped, and the refusal is the only message.
    EXPECT_FALSE(state.video.SecondCameraOn);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Selection is for Same Device as "
                                                         "Camera 1. Please Select another Device"});
    // The lists now are the chosen device's, inputs too.
    const CameraLists& lists = host.lists[{DeviceWindow::Dual, 2}];
    EXPECT_EQ(lists.device, 0);
    EXPECT_EQ(lists.inputs, (std::vector<std::string>{"Composite", "S-Video"}));

    // Camera 2 was already off, so a valid device choice does not start it.
    devices.Camera2Choice(CameraList::Device, 1);
    EXPECT_FALSE(state.video.SecondCameraOn); // it was off: it stays off
}

TEST_F(DevicesTest, ACameraTwoSizeRestartsCameraTwoOnly)
{
    live.StartLiveVideo();
    live.StartSecondCamera();
    camera1.calls.clear();
    camera2.calls.clear();
    // A change to camera 2's input restarts camera 2 alone, in the same five steps camera 1 uses,
    // and it keeps running afterwards.
    devices.Camera2Choice(CameraList::Input, 1);
    EXPECT_TRUE(camera1.calls.empty());
    EXPECT_EQ(camera2.calls,
              (std::vector<std::string>{"delivery off", "end", "input 1", "start", "delivery on"}));
    EXPECT_TRUE(state.video.SecondCameraOn);
}

TEST_F(DevicesTest, RefreshFillsBothWindowsFromTheComponents)
{
    // A refresh fills the single window's camera 1 lists, the dual window's lists for both
    // cameras, and nothing for camera 2 in the single window.
    devices.RefreshDeviceLists();
    const CameraLists single = host.lists[{DeviceWindow::Single, 1}];
    EXPECT_EQ(single.devices, (std::vector<std::string>{"USB Camera", "Second Camera"}));
    EXPECT_EQ(single.device, 0);
    EXPECT_EQ(single.size, 1);
    const std::pair<DeviceWindow, int> dual1{DeviceWindow::Dual, 1}, dual2{DeviceWindow::Dual, 2},
        single2{DeviceWindow::Single, 2};
    // Both windows show camera 1 with identical lists.
    EXPECT_EQ(host.lists[dual1], single);
    EXPECT_EQ(host.lists[dual2].device, 1);
    EXPECT_EQ(host.lists.count(single2), 0u);
}

// Each window opens showing the cameras as they are, whatever changed them since it last showed.
TEST_F(DevicesTest, AWindowIsFilledFromTheCamerasAsItOpens)
{
    camera1.size = 0;
    devices.ShowSetDeviceForm();
    // ListsOf builds the expected lists straight from the component, so the window must match the
    // camera as it is when the window opens.
    EXPECT_EQ((host.lists[{DeviceWindow::Single, 1}]), VideoDevices::ListsOf(camera1));
    EXPECT_EQ((host.lists[{DeviceWindow::Single, 1}].size), 0);

    camera1.size = 1;
    camera2.input = 1;
    devices.ShowSetDevicesForm();
    EXPECT_EQ((host.lists[{DeviceWindow::Dual, 1}].size), 1);
    EXPECT_EQ((host.lists[{DeviceWindow::Dual, 2}]), VideoDevices::ListsOf(camera2));
    EXPECT_EQ((host.lists[{DeviceWindow::Dual, 2}].input), 1);
    camera1.size = 0;
    // Opening the single window again refills it with the size as it now is, 0.
    devices.SetDeviceMenu();
    EXPECT_EQ((host.lists[{DeviceWindow::Single, 1}].size), 0);
}

// A choice in one window shows in the other: both show camera 1 as the choice left it.
TEST_F(DevicesTest, ACameraOneChoiceRefillsBothWindows)
{
    live.StartLiveVideo();
    host.lists.clear();
    // One camera 1 choice refills camera 1's lists in both windows.
    devices.Camera1Choice(CameraList::Size, 0);
    EXPECT_EQ((host.lists[{DeviceWindow::Single, 1}].size), 0);
    EXPECT_EQ((host.lists[{DeviceWindow::Dual, 1}].size), 0);
    devices.Camera1Choice(CameraList::Device, 1);
    EXPECT_EQ((host.lists[{DeviceWindow::Single, 1}].device), 1);
    EXPECT_EQ((host.lists[{DeviceWindow::Dual, 1}].device), 1);
}

// The item a camera already has changes nothing: no restart, no call; another one applies.
TEST_F(DevicesTest, AChoiceOfWhatTheCameraHasIsNoChange)
{
    live.StartLiveVideo();
    live.StartSecondCamera();
    camera1.calls.clear();
    camera2.calls.clear();
    // Each choice repeats what the camera already has, so no call is made and camera 2 keeps
    // running with no message.
    devices.Camera1Choice(CameraList::Size, camera1.size);
    devices.Camera1Choice(CameraList::Device, camera1.device);
    devices.Camera1Choice(CameraList::Input, camera1.input);
    devices.Camera2Choice(CameraList::Device, camera2.device);
    devices.Camera2Choice(CameraList::Size, camera2.size);
    EXPECT_TRUE(camera1.calls.empty());
    EXPECT_TRUE(camera2.calls.empty());
    EXPECT_TRUE(state.video.SecondCameraOn);
    EXPECT_TRUE(messages.entries.empty());

    // A different size still restarts camera 1 in the usual order.
    devices.Camera1Choice(CameraList::Size, 0);
    EXPECT_EQ(camera1.calls,
              (std::vector<std::string>{"delivery off", "end", "size 0", "start", "delivery on"}));
}

// A choice that would restart camera 1 under a scan session, also while Start waits for the
// outputs, is refused: camera 1 runs on as it was, and both windows show what it runs with.
TEST_F(DevicesTest, ACameraOneChoiceUnderAScanSessionIsRefused)
{
    // Two inputs make input index 1 a real change for camera 1.
    camera1.inputs = {"Camera", "Composite"};
    live.StartLiveVideo();
    struct Choice {
        CameraList list;
        int index;
        const char* refusal;
    };
    const Choice choices[] = {
        {CameraList::Device, 1,
         " Video Device Change Refused. Scan Session Running. Stop or Cancel the Scan First"},
        {CameraList::Size, 0,
         " Resolution Change Refused. Scan Session Running. Stop or Cancel the Scan First"},
        {CameraList::Input, 1,
         " Video Input Change Refused. Scan Session Running. Stop or Cancel the Scan First"}};
    // A session that is Starting and one that is Capturing are checked the same way.
    for (const bool starting : {false, true}) {
        state.session.Starting = starting;
        state.session.Capturing = !starting;
        for (const Choice& c : choices) {
            SCOPED_TRACE(c.refusal);
            camera1.calls.clear();
            host.lists.clear();
            liveHost.status[2].clear();
            // A refusal makes no call, puts the reason in status panel 2 and refills both windows
            // with the settings camera 1 really has.
            devices.Camera1Choice(c.list, c.index);
            EXPECT_TRUE(camera1.calls.empty());
            EXPECT_EQ(liveHost.status[2], c.refusal);
            EXPECT_EQ((host.lists[{DeviceWindow::Single, 1}]), VideoDevices::ListsOf(camera1));
            EXPECT_EQ((host.lists[{DeviceWindow::Dual, 1}]), VideoDevices::ListsOf(camera1));
        }
    }
    EXPECT_TRUE(state.video.LiveVideoOn);
    EXPECT_TRUE(messages.entries.empty());

    // Without video a choice only waits for the next start, so a session does not refuse it.
    live.StopLiveVideo();
    camera1.calls.clear();
    devices.Camera1Choice(CameraList::Size, 0);
    EXPECT_EQ(camera1.calls, std::vector<std::string>{"size 0"});
}

TEST_F(DevicesTest, TheSingleWindowsButtonSwitchesCameraOne)
{
    // The button starts camera 1, and the caption then offers "Video Off".
    devices.Camera1VideoButton();
    EXPECT_TRUE(state.video.LiveVideoOn);
    EXPECT_EQ(liveHost.camera1Caption, "Video Off");
    state.video.Recording = true;
    // While recording, the button does not stop camera 1.
    devices.Camera1VideoButton();
    EXPECT_TRUE(state.video.LiveVideoOn);
    state.video.Recording = false;
    devices.Camera1VideoButton();
    EXPECT_FALSE(state.video.LiveVideoOn);
    EXPECT_EQ(liveHost.camera1Caption, "Video On");
}

} // namespace
