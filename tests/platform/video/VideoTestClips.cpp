#include "tests/platform/video/VideoTestClips.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/video/MjpegAvi.h"

namespace videotest {
namespace {

namespace fs = std::filesystem;

constexpr int kBits = 8;

void PutLe(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 24-bit bottom-up Windows bitmap of the frame.
std::string Bitmap(const platform::VideoFrame& frame)
{
    const int rowBytes = (frame.width * 3 + 3) / 4 * 4;
    const uint32_t pixelBytes = static_cast<uint32_t>(rowBytes * frame.height);
    std::string out = "BM";
    PutLe(out, 54 + pixelBytes, 4);
    PutLe(out, 0, 4);
    PutLe(out, 54, 4);
    PutLe(out, 40, 4);
    PutLe(out, static_cast<uint32_t>(frame.width), 4);
    PutLe(out, static_cast<uint32_t>(frame.height), 4);
    PutLe(out, 1, 2);
    PutLe(out, 24, 2);
    for (int i = 0; i < 6; ++i)
        PutLe(out, 0, 4);
    for (int y = frame.height - 1; y >= 0; --y) {
        const uint8_t* row = frame.Row(y);
        out.append(reinterpret_cast<const char*>(row), static_cast<std::size_t>(frame.width) * 3);
        out.append(static_cast<std::size_t>(rowBytes - frame.width * 3), '\0');
    }
    return out;
}

} // namespace

platform::VideoFrame NumberedFrame(int width, int height, int number)
{
    platform::VideoFrame frame = platform::MakeVideoFrame(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = frame.Row(y);
        for (int x = 0; x < width; ++x) {
            const int bit = kBits - 1 - std::min(kBits - 1, x * kBits / width);
            std::fill_n(row + 3 * x, 3, ((number >> bit) & 1) != 0 ? 255 : 0);
        }
    }
    frame.number = number;
    return frame;
}

int ReadFrameNumber(const platform::VideoFrame& frame)
{
    if (frame.Empty())
        return -1;
    const uint8_t* row = frame.Row(frame.height / 2);
    int number = 0;
    for (int bit = kBits - 1; bit >= 0; --bit) {
        const int column = kBits - 1 - bit;
        const int x = (2 * column + 1) * frame.width / (2 * kBits);
        number = number * 2 + (row[3 * x + 1] > 128 ? 1 : 0);
    }
    return number;
}

void WriteNumberedClip(const fs::path& target, int frames, int width, int height, int frameRate)
{
    const fs::path folder = target.parent_path() / (target.filename().string() + "-frames");
    fs::create_directories(folder);
    for (int n = 0; n < frames; ++n) {
        std::ofstream out(platform::SeriesFramePath(folder, n, ".bmp"), std::ios::binary);
        out << Bitmap(NumberedFrame(width, height, n));
    }
    platform::MjpegAviSettings settings;
    settings.frameRate = frameRate;
    const common::Result<int> written = platform::WriteMjpegAvi(folder, ".bmp", target, settings);
    ASSERT_TRUE(written.status.ok) << written.status.message;
    ASSERT_EQ(written.value, frames);
    fs::remove_all(folder);
}

TestClock::TimePoint TestClock::Now()
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

void TestClock::SleepUntil(TimePoint deadline, std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    m_deadlines.push_back(deadline);
    if (!m_free && !m_changed.wait(lock, stop, [this] { return m_free || m_steps > 0; }))
        return;
    if (!m_free)
        --m_steps;
    m_now = std::max(m_now, deadline);
}

void TestClock::Allow(int steps)
{
    std::lock_guard lock(m_mutex);
    m_steps += steps;
    m_changed.notify_all();
}

void TestClock::RunFree()
{
    std::lock_guard lock(m_mutex);
    m_free = true;
    m_changed.notify_all();
}

std::vector<TestClock::TimePoint> TestClock::Deadlines() const
{
    std::lock_guard lock(m_mutex);
    return m_deadlines;
}

} // namespace videotest
