#pragma once

#include <string>
#include <vector>

#include "common/MessageSink.h"
#include "scanner/acquisition/msrScannerState.h"
#include "scanner/acquisition/video/msrLiveVideo.h"
#include "scanner/acquisition/video/msrVideoComponent.h"

namespace scanner {

// One camera's lists as the device windows show them, each with its selected index (-1: none).
struct CameraLists {
    std::vector<std::string> devices;
    int device = -1;
    std::vector<std::string> sizes;
    int size = -1;
    std::vector<std::string> inputs;
    int input = -1;
    bool operator==(const CameraLists&) const = default;
};

// The two device windows: "Set Video Device" (one camera) and "Set Video Devices" (two).
enum class DeviceWindow { Single, Dual };

// Which list of a camera a choice was made in.
enum class CameraList { Device, Size, Input };

// What the device windows' rules show and ask on the screen: the two device windows and their
// camera lists. The main window's video implements it (VideoScreen). Every member has a default
// that shows nothing and answers as a list without a selection.
class DeviceWindowsScreen {
public:
    virtual ~DeviceWindowsScreen() = default;
    virtual void ShowDeviceWindow(DeviceWindow /*window*/) {}
    virtual void CloseDeviceWindow(DeviceWindow /*window*/) {}
    // Fills camera `camera`'s lists in `window` (camera 2's exist only in the dual window).
    virtual void SetCameraLists(DeviceWindow /*window*/, int /*camera*/,
                                const CameraLists& /*lists*/)
    {
    }
    // The dual window's camera 1 device list selection (where camera 2's choice is compared).
    virtual int DualCamera1Selection() { return -1; }
};

// The device windows' rules: which opens when, and a choice restarting the running camera so
// that it takes effect at once.
class VideoDevices {
public:
    VideoDevices(VideoState& video, VideoComponent& camera1, VideoComponent& camera2,
                 LiveVideo& live, DeviceWindowsScreen& screen, common::MessageSink& messages);

    // Each window opens showing what its cameras run with (or start with, when off).
    void ShowSetDeviceForm();
    void SetDeviceMenu(); // Video > Capture > "Set Device"
    void ShowSetDevicesForm();

    // A choice in camera 1's lists (either window) or camera 2's (the dual window); an index
    // outside its list, or the one the camera already has, is ignored. After a camera 1 choice
    // both windows show camera 1 as it now is. A choice that would restart camera 1 while a
    // scan session holds it is refused (LiveVideo::RefuseWhileScanning).
    void Camera1Choice(CameraList list, int index);
    void Camera2Choice(CameraList list, int index);
    // The Set Video Device window's "Video On" / "Video Off".
    void Camera1VideoButton();

    // Every list of both cameras from the components (a device came, went or was lost; camera 2
    // is about to start).
    void RefreshDeviceLists();
    // The components' "device selected" events.
    void Camera1DeviceSelected();
    void Camera2DeviceSelected();

    static CameraLists ListsOf(VideoComponent& camera);

private:
    bool InRange(VideoComponent& camera, CameraList list, int index);

    VideoState& m_video;
    VideoComponent& m_camera1;
    VideoComponent& m_camera2;
    LiveVideo& m_live;
    DeviceWindowsScreen& m_screen;
    common::MessageSink& m_messages;
};

} // namespace scanner
