#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/Status.h"
#include "platform/video/VideoFrame.h"

namespace platform {

// A capture device as a camera source offers it: its name, its frame sizes and inputs, each
// list in the order its index selects.
struct CameraDevice {
    std::string name; // what the user sees ("USB Camera", "Simulated Turntable Camera")
    std::string path; // where it lives ("/dev/video0"); empty for a simulated one
    std::vector<VideoSize> sizes;
    std::vector<std::string> inputs;
};

// What to stream: indexes into Devices(), the device's sizes and inputs. A size or input index
// of -1 takes the device's current (or first) one.
struct CameraRequest {
    int device = 0;
    int size = -1;
    int input = -1;
};

// What a running camera reports, from its own capture thread. None is called after Stop()
// returned.
struct CameraCallbacks {
    std::function<void(VideoFrame&& frame)> frame;
    // The device went away while streaming (unplugged): streaming has ended.
    std::function<void()> lost;
    VideoLog log;
};

// One adjustable setting of a device (brightness, contrast, exposure, ...).
struct CameraControl {
    uint32_t id = 0;
    std::string name;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t step = 1;
    int32_t defaultValue = 0;
    int32_t value = 0;
    bool boolean = false; // an on/off setting
};

// A source of camera frames: a real capture device or the simulated turntable camera.
class CameraSource {
public:
    virtual ~CameraSource() = default;

    // The devices present now. Enumerating never disturbs a running stream.
    virtual std::vector<CameraDevice> Devices() = 0;

    // Opens the requested device at the requested size and input and starts streaming: each
    // frame then reaches callbacks.frame as 24-bit rows. Fails, with a message naming the device,
    // when it cannot be opened, has no such size or input, or refuses to stream; nothing runs
    // then. Starting a running source stops it first.
    virtual common::Status Start(const CameraRequest& request, CameraCallbacks callbacks) = 0;

    // Stops streaming and closes the device. Synchronous: when it returns, no callback runs or
    // will run. Harmless when nothing runs.
    virtual void Stop() = 0;

    virtual bool Running() const = 0;

    // What the running stream delivers: its frame size, whether it is interlaced, the device's
    // name. Empty or false when nothing runs.
    virtual VideoSize CurrentSize() const = 0;
    virtual bool Interlaced() const = 0;
    virtual std::string DeviceName() const = 0;

    // The running device's settings, and changing one (clamped to its range by the device).
    virtual std::vector<CameraControl> Controls() = 0;
    virtual common::Status SetControl(uint32_t id, int32_t value) = 0;
};

} // namespace platform
