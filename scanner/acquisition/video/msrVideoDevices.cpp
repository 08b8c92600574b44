/*
 * Applies the rules of the two device windows. It fills their camera lists from the two video
 * components, decides which window may be open, and routes a choice made in a list to the right
 * component, restarting a running camera so the choice takes effect. Choices reach a component
 * through Pass, and the windows are refilled from ListsOf, so they show what the component reports
 * back. The shared VideoState flags drive these decisions: Recording blocks opening either window,
 * LiveVideoOn and SecondCameraOn decide whether a restart is needed, and the window-shown flags
 * decide which window to close first.
 */
#include "scanner/acquisition/video/msrVideoDevices.h"

using namespace common;

namespace scanner {

namespace {

// Routes the index to the one setter that matches the list. The component only uses it at the next
// start of the preview, which is why callers stop and restart a running camera around this call.
void Pass(VideoComponent& camera, CameraList list, int index)
{
    switch (list) {
    case CameraList::Device:
        camera.SetVideoDevice(index);
        break;
    case CameraList::Size:
        camera.SetVideoSize(index);
        break;
    case CameraList::Input:
        camera.SelectVideoInput(index);
        break;
    }
}

// The index `camera` holds in `list`: what it runs with, or will start with.
int Current(VideoComponent& camera, CameraList list)
{
    switch (list) {
    case CameraList::Device:
        return camera.VideoDevice();
    case CameraList::Size:
        return camera.VideoSizeIndex();
    case CameraList::Input:
        return camera.VideoInputIndex();
    }
    // Reached only for a value outside the three enumerators. It returns -1, the same "none" the
    // lists use.
    return -1;
}

// What a choice in `list` is called when it is refused.
const char* ChangeName(CameraList list)
{
    switch (list) {
    case CameraList::Device:
        return "Video Device Change";
    case CameraList::Size:
        return "Resolution Change";
    case CameraList::Input:
        return "Video Input Change";
    }
    return "Video Device Change";
}

} // namespace

VideoDevices::VideoDevices(VideoState& video, VideoComponent& camera1, VideoComponent& camera2,
                           LiveVideo& live, DeviceWindowsScreen& screen, MessageSink& messages)
    : m_video(video), m_camera1(camera1), m_camera2(camera2), m_live(live), m_screen(screen),
      m_messages(messages)
{
}

CameraLists VideoDevices::ListsOf(VideoComponent& camera)
{
    CameraLists lists;
    lists.devices = camera.VideoDeviceList();
    lists.device = camera.VideoDevice();
    lists.sizes = camera.VideoSizeList();
    lists.size = camera.VideoSizeIndex();
    lists.inputs = camera.VideoInputList();
    lists.input = camera.VideoInputIndex();
    return lists;
}

// Fetches the list from the component on each call. With three sizes, index 2 passes while 3 and
// -1 are refused, so the -1 "none" of CameraLists never reaches a setter.
bool VideoDevices::InRange(VideoComponent& camera, CameraList list, int index)
{
    const std::size_t count = list == CameraList::Device ? camera.VideoDeviceList().size()
                              : list == CameraList::Size ? camera.VideoSizeList().size()
                                                         : camera.VideoInputList().size();
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

// ---------------------------------------------------------------------------------------------
// The windows

void VideoDevices::ShowSetDeviceForm()
{
    if (m_video.Recording)
        return;
    // In single-camera mode the dual window is closed before this one opens. In dual mode it stays
    // open beside it.
    if (!m_video.DualCameraMode && m_video.SetDevicesFormShown)
        m_screen.CloseDeviceWindow(DeviceWindow::Dual);
    // The other window may have changed the camera since this one last showed it.
    m_screen.SetCameraLists(DeviceWindow::Single, 1, ListsOf(m_camera1));
    m_screen.ShowDeviceWindow(DeviceWindow::Single);
    m_video.SetDeviceFormShown = true;
}

void VideoDevices::SetDeviceMenu()
{
    // In dual-camera mode this menu item opens nothing.
    if (m_video.DualCameraMode)
        return;
    if (m_video.SetDevicesFormShown)
        m_screen.CloseDeviceWindow(DeviceWindow::Dual);
    ShowSetDeviceForm();
}

void VideoDevices::ShowSetDevicesForm()
{
    if (m_video.Recording)
        return;
    // The single window is closed whatever the mode, so it never stays open beside the dual one
    // when that one opens.
    if (m_video.SetDeviceFormShown)
        m_screen.CloseDeviceWindow(DeviceWindow::Single);
    m_screen.SetCameraLists(DeviceWindow::Dual, 1, ListsOf(m_camera1));
    m_screen.SetCameraLists(DeviceWindow::Dual, 2, ListsOf(m_camera2));
    m_screen.ShowDeviceWindow(DeviceWindow::Dual);
    m_video.SetDevicesFormShown = true;
}

// ---------------------------------------------------------------------------------------------
// Choices

void VideoDevices::Camera1Choice(CameraList list, int index)
{
    // What camera 1 already has needs no restart.
    if (!InRange(m_camera1, list, index) || index == Current(m_camera1, list))
        return;
    // A restart would take camera 1 from a scan session: the lists go back to what it runs with.
    if (m_video.LiveVideoOn && m_live.RefuseWhileScanning(ChangeName(list))) {
        // Refilling from the component puts both windows' lists back to camera 1's unchanged
        // selection.
        Camera1DeviceSelected();
        return;
    }
    // Stopping camera 1 stops camera 2 too; the restart brings back camera 1 only.
    if (m_video.LiveVideoOn) {
        m_live.StopLiveVideo();
        Pass(m_camera1, list, index);
        m_live.StartLiveVideo();
    } else {
        Pass(m_camera1, list, index);
    }
    // Both windows show camera 1, whichever of them the choice came from.
    Camera1DeviceSelected();
}

void VideoDevices::Camera2Choice(CameraList list, int index)
{
    if (!InRange(m_camera2, list, index) || index == Current(m_camera2, list))
        return;
    // Camera 2 is stopped around the change and restarted only if it was running before.
    const bool wasRunning = m_video.SecondCameraOn;
    if (wasRunning)
        m_live.StopSecondCamera();
    Pass(m_camera2, list, index);
    if (list == CameraList::Device) {
        // The new device's sizes and inputs replace the old one's.
        m_screen.SetCameraLists(DeviceWindow::Dual, 2, ListsOf(m_camera2));
        // The device is compared with the dual window's camera 1 selection, not with camera 1's
        // component. On a match, camera 2 already holds the new device, but if it was running it
        // is left stopped.
        if (index == m_screen.DualCamera1Selection()) {
            m_messages.ShowMessage(
                "Selection is for Same Device as Camera 1. Please Select another Device",
                MessageIcon::Information);
            return;
        }
    }
    if (wasRunning)
        m_live.StartSecondCamera();
}

void VideoDevices::Camera1VideoButton()
{
    // The recording check and RefuseVideoOff both come before either direction, so a refusal also
    // blocks switching video on.
    if (m_video.Recording || m_live.RefuseVideoOff())
        return;
    if (m_video.LiveVideoOn)
        m_live.StopLiveVideo();
    else
        m_live.StartLiveVideo();
}

// ---------------------------------------------------------------------------------------------
// Lists

void VideoDevices::Camera1DeviceSelected()
{
    const CameraLists lists = ListsOf(m_camera1);
    m_screen.SetCameraLists(DeviceWindow::Single, 1, lists);
    m_screen.SetCameraLists(DeviceWindow::Dual, 1, lists);
}

void VideoDevices::Camera2DeviceSelected()
{
    m_screen.SetCameraLists(DeviceWindow::Dual, 2, ListsOf(m_camera2));
}

void VideoDevices::RefreshDeviceLists()
{
    // Used when a device came, went or was lost, so both cameras' lists are read again from their
    // components.
    Camera1DeviceSelected();
    Camera2DeviceSelected();
}

} // namespace scanner
