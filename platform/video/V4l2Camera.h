#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/video/CameraSource.h"

namespace platform {

// Capture devices of the Video4Linux2 interface, driven with its own calls: the devices are the
// entries video<N> of a device folder that capture video, streamed through memory-mapped
// buffers on a capture thread of the camera's own. Frames arrive as packed YUV 4:2:2, Motion
// JPEG or 24-bit RGB, whichever the device offers first in that order, and reach the callbacks
// as blue-green-red rows.
class V4l2Camera final : public CameraSource {
public:
    // `deviceFolder` is where the device entries live; tests point it elsewhere.
    explicit V4l2Camera(std::filesystem::path deviceFolder = "/dev");
    ~V4l2Camera() override;
    V4l2Camera(const V4l2Camera&) = delete;
    V4l2Camera& operator=(const V4l2Camera&) = delete;

    std::vector<CameraDevice> Devices() override;
    common::Status Start(const CameraRequest& request, CameraCallbacks callbacks) override;
    // From a callback it cannot wait for the thread running it: the stream then ends when the
    // callback returns, and the next Stop, Start or the destructor releases the device.
    void Stop() override;
    bool Running() const override;
    VideoSize CurrentSize() const override;
    bool Interlaced() const override;
    std::string DeviceName() const override;
    std::vector<CameraControl> Controls() override;
    common::Status SetControl(uint32_t id, int32_t value) override;

    struct Stream; // an open, streaming device and its capture thread

private:
    std::filesystem::path m_folder;
    mutable std::mutex m_mutex; // guards m_stream, never held while a callback runs
    std::unique_ptr<Stream> m_stream;
    std::unique_ptr<Stream> m_retired; // stopped from one of its own callbacks

    void Release(std::unique_ptr<Stream> stream);
};

} // namespace platform
