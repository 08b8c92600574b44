/*
 * Shared fixture for the scan session tests. It builds a ScanSession over a ScannerState, a
 * ScannerStore and a FakeSessionHost, with the data root in a fresh temporary folder. It also
 * gives helpers for filled frames, touched files and markers. Initialize and CaptureOnDisc bring
 * the session to Initialized or Stopped and assert that it got there.
 */
#pragma once

// The scan session over a fake main window and a simulated board, in a folder of its own: the
// fixture the session's tests share.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scanner/acquisition/session/msrScanSession.h"
#include "tests/scanner/acquisition/session/SessionFakes.h"
#include "tests/support/TempDir.h"

namespace scanner {

inline constexpr int32_t kWidth = 64;
inline constexpr int32_t kHeight = 48;

inline FrameBitmap Filled(uint8_t value, int32_t width = kWidth, int32_t height = kHeight)
{
    FrameBitmap frame = MakeFrame(width, height);
    std::fill(frame.pixels.begin(), frame.pixels.end(), value);
    return frame;
}

inline void Touch(const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

inline bool Contains(const std::vector<std::string>& texts, const std::string& part)
{
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

class ScanSessionTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so dir, state, store and host exist before session
    // takes them; moving session above them would hand it unbuilt objects.
    ScanSessionTest()
        : session({state.session, state.results, state.CompileWindow, state.AoiWindow, state.video,
                   state.view, state.folders, host.frames},
                  store, host.Settings(), host, host, &host)
    {
        state.folders.DataRoot = dir.Path().string() + "/";
        state.video.LiveVideoOn = true;
        session.SetThreads(2);
        CompileSettingsControls& c = state.CompileWindow.controls;
        c.IsolationSlider.Position = 10;
        // The center slider sits at half the frame width, 32 for the 64-pixel frames.
        c.CenterSlider.Position = kWidth / 2;
        c.AngleSlider.Position = 30;
        c.OrientationIndex = 0;
    }

    // Initializes with Yes to every question; the session must be Initialized.
    void Initialize()
    {
        host.messages.answers.assign(4, common::MessageAnswer::Yes);
        session.InitializeSession();
        // On failure the message prints every text the session showed, so the reason for a refused
        // initialize is visible.
        ASSERT_TRUE(state.session.SessionInitialized)
            << ::testing::PrintToString(host.messages.Texts());
    }

    // Hard Disc, PC Control: Initialize, Start, `frames` frames through the stepped handler,
    // Stop.
    void CaptureOnDisc(int frames)
    {
        host.process.BufferOnDisc = true;
        Initialize();
        session.StartSession();
        for (int i = 0; i < frames; ++i) {
            // Frame i is filled with i as a byte, so frames past 255 repeat earlier values.
            FrameBitmap frame = Filled(static_cast<uint8_t>(i));
            session.CaptureFrame(frame);
        }
        session.StopSession();
        ASSERT_TRUE(state.session.SessionStopped);
    }

    void SetMarkers(int32_t start, int32_t stop)
    {
        CompileSettings& v = state.CompileWindow.values;
        v.StartMarker = start;
        v.StopMarker = stop;
        v.StartMarkerSet = true;
        v.StopMarkerSet = true;
    }

    std::filesystem::path Slm() const { return dir / "data/slm"; }

    TempDir dir;
    ScannerState state;
    ScannerStore store;
    FakeSessionHost host;
    ScanSession session;
};

} // namespace scanner
