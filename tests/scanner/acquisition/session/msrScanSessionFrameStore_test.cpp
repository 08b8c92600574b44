#include "scanner/acquisition/session/msrScanSession.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "scanner/acquisition/compute/msrFrameBitmap.h"
#include "scanner/acquisition/shell/msrFrameStore.h"
#include "tests/scanner/acquisition/session/ScanSessionFixture.h"
#include "tests/support/SmallFileSystem.h"

using namespace common;

using namespace scanner;

namespace {

// ---------------------------------------------------------------------------------------------
// The frame store on a full or read-only disc

// A frame of noise: its JPEG is about as large as its bitmap, so a few fill a small disc.
FrameBitmap Noisy(uint32_t seed)
{
    FrameBitmap frame = MakeFrame(kWidth, kHeight);
    for (uint8_t& byte : frame.pixels) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(seed >> 24);
    }
    return frame;
}

// Writes a file into `folder` until its file system has no byte left.
void FillUp(const std::filesystem::path& folder)
{
    const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, "f", 1) > 0) {
    }
    ::close(fd);
}

// Makes the small file system at `at` read-only; false without the privilege to.
bool MakeReadOnly(const std::filesystem::path& at)
{
    return ::mount("tmpfs", at.c_str(), "tmpfs",
                   MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0;
}

// The names in `folder` that are neither a whole frame file, the store's lock file nor
// `allowed`: empty frame files and temporary files left behind.
std::vector<std::string> BrokenStoreFiles(const std::filesystem::path& folder,
                                          const std::string& allowed = "filler")
{
    std::vector<std::string> broken;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        int32_t number = 0;
        // The lock file is the session's hold on the store, not a frame.
        if (name == allowed || name == FrameStoreLockPath({}).filename().string())
            continue;
        if (!FrameNumberName(name, number) || entry.file_size() == 0 ||
            !LoadFrameFile(entry.path()).status.ok)
            broken.push_back(name);
    }
    return broken;
}

enum class DiscFault { Full, ReadOnly };

struct DiscFaultCase {
    const char* name;
    DiscFault fault;
    const char* reason;
};

const DiscFaultCase kDiscFaults[] = {
    {"full", DiscFault::Full, "No space left on device"},
    {"read-only", DiscFault::ReadOnly, "Read-only file system"},
};

// The frames folder on a small disc of its own, which a test fills or makes read-only.
class FrameStoreFaultTest : public ScanSessionTest {
protected:
    std::filesystem::path Frames() const { return dir / "frames"; }

    // Mounts the small disc; false (the test then skips) without the privilege to.
    bool MountSmallDisc(std::size_t bytes = 256 * 1024)
    {
        disc = std::make_unique<SmallFileSystem>(Frames(), bytes);
        return disc->Mounted();
    }

    // Lets the disc fail as `fault` says; false when it cannot be made to.
    bool Break(DiscFault fault)
    {
        if (fault == DiscFault::ReadOnly)
            return MakeReadOnly(Frames());
        FillUp(Frames());
        return !::testing::Test::HasFatalFailure();
    }

    std::unique_ptr<SmallFileSystem> disc;
};

TEST_F(FrameStoreFaultTest, AFailedFrameWriteKeepsTheFrameItReplaces)
{
    if (!MountSmallDisc())
        GTEST_SKIP() << "no privilege to mount a small file system";
    const std::filesystem::path frame3 = StoredFramePath(state.folders.DataRoot, 3);
    ASSERT_TRUE(SaveCapturedFrame(Filled(7), kUncompressedFrames, state.folders.DataRoot, 3).ok);
    const std::string before = ReadFileBytes(frame3);
    for (const DiscFaultCase& c : kDiscFaults) {
        SCOPED_TRACE(c.name);
        if (c.fault == DiscFault::ReadOnly)
            std::filesystem::remove(Frames() / "filler");
        ASSERT_TRUE(Break(c.fault));
        for (const int format : {kUncompressedFrames, kCompressedFrames}) {
            const Status saved = SaveCapturedFrame(Noisy(9), format, state.folders.DataRoot, 3);
            EXPECT_FALSE(saved.ok);
            EXPECT_EQ(saved.message, "Cannot write " + frame3.string() + ": " + c.reason + ".");
            EXPECT_TRUE(ReadFileBytes(frame3) == before) << "frame 3 changed";
            EXPECT_EQ(BrokenStoreFiles(Frames()), std::vector<std::string>{});
        }
    }
}

// Writing the store at Stop onto a disc that fills up: each frame that did not fit keeps what
// was under its name (nothing, or the captured bitmap), no temporary file stays, and a box says
// how many frames were not stored and why.
TEST_F(FrameStoreFaultTest, AStoreThatDoesNotFitSaysHowManyFramesWereNotStored)
{
    struct Case {
        const char* name;
        bool onDisc;
    };
    // The memory frames fill the small disc by themselves; the captured bitmaps fit, and the
    // disc is filled after them.
    for (const Case& c : {Case{"memory buffer", false}, Case{"captured bitmaps", true}}) {
        SCOPED_TRACE(c.name);
        if (!MountSmallDisc(c.onDisc ? 256 * 1024 : 64 * 1024))
            GTEST_SKIP() << "no privilege to mount a small file system";
        host.messages.entries.clear();
        constexpr int32_t kFrames = 20;
        FrameBuffers buffers;
        const bool cancel = false;
        ASSERT_EQ(CreateFrameBuffer(buffers, kUncompressedFrames, kFrames, Noisy(0), cancel, host),
                  BufferBuild::Built);
        for (int32_t n = 0; n < kFrames; ++n) {
            if (c.onDisc)
                ASSERT_TRUE(
                    SaveCapturedFrame(Noisy(n), kUncompressedFrames, state.folders.DataRoot, n).ok);
            else
                ASSERT_TRUE(StoreFrameInBuffer(buffers, kUncompressedFrames, n, Noisy(n)));
        }
        if (c.onDisc)
            FillUp(Frames());
        FrameStoreJob job;
        job.dataRoot = state.folders.DataRoot;
        job.onDisc = c.onDisc;
        job.frames = kFrames;
        job.threads = 2;
        const FrameStoreReport report = WriteFramesToDisc(job, buffers, host, host.messages);

        EXPECT_FALSE(report.complete);
        ASSERT_GT(report.failed, 0);
        EXPECT_EQ(BrokenStoreFiles(Frames()), std::vector<std::string>{});
        int32_t jpegs = 0;
        for (int32_t n = 0; n < kFrames; ++n) {
            const std::string bytes = ReadFileBytes(StoredFramePath(state.folders.DataRoot, n));
            jpegs += bytes.size() > 2 && static_cast<unsigned char>(bytes[0]) == 0xFF;
        }
        EXPECT_EQ(report.failed, kFrames - jpegs);
        EXPECT_EQ(host.messages.Texts(),
                  std::vector<std::string>{
                      "Scan Frames Storing Failed. " + std::to_string(report.failed) + " of " +
                      std::to_string(kFrames) + " Scan Frames Could Not be Stored. Cannot write " +
                      StoredFramePath(state.folders.DataRoot, report.written).string() +
                      ": No space left on device."});
        EXPECT_TRUE(buffers.Allocated(kUncompressedFrames) || c.onDisc); // kept
        disc.reset();
    }
}

// A Hard Disc session whose disc fills up or turns read-only while it captures stops at the
// frame that could not be stored, with the laser and lamp off, a box saying why, and the frames
// before it kept.
TEST_F(FrameStoreFaultTest, AFrameThatCannotBeStoredStopsTheSession)
{
    for (const DiscFaultCase& c : kDiscFaults) {
        SCOPED_TRACE(c.name);
        if (!MountSmallDisc())
            GTEST_SKIP() << "no privilege to mount a small file system";
        host.messages.entries.clear();
        host.process.BufferOnDisc = true;
        Initialize();
        session.StartSession();
        for (int i = 0; i < 5; ++i) {
            FrameBitmap frame = Filled(static_cast<uint8_t>(i));
            session.CaptureFrame(frame);
        }
        ASSERT_EQ(state.session.FrameCounter, 5);
        ASSERT_TRUE(host.board.LaserOn());
        ASSERT_TRUE(Break(c.fault));
        for (int i = 0; i < 50 && state.session.Capturing; ++i) {
            FrameBitmap frame = Noisy(i);
            session.CaptureFrame(frame);
        }

        EXPECT_FALSE(state.session.Capturing);
        EXPECT_FALSE(state.session.SessionStarted);
        EXPECT_EQ(state.session.FrameCounter, 5);
        EXPECT_FALSE(host.board.LaserOn());
        EXPECT_FALSE(host.board.LampOn());
        EXPECT_TRUE(host.Showed(2, " Storing Failure Scan Frame 5"));
        ASSERT_GE(host.messages.entries.size(), 2u) << "no box";
        EXPECT_EQ(host.messages.Texts()[1],
                  "Scan Session Stopped. Scan Frame 5 Could Not be Stored. Cannot write " +
                      StoredFramePath(state.folders.DataRoot, 5).string() + ": " + c.reason + ".");
        for (int32_t n = 0; n < 5; ++n)
            EXPECT_TRUE(LoadFrameFile(StoredFramePath(state.folders.DataRoot, n)).status.ok) << n;
        EXPECT_EQ(BrokenStoreFiles(Frames()), std::vector<std::string>{});
        session.CancelSession();
        disc.reset();
    }
}

// A memory session whose store does not fit on the disc at Stop: the box says how many frames
// were lost and why, and the session ends there instead of opening the review as if complete.
TEST_F(FrameStoreFaultTest, AStoreThatFailsAtStopEndsTheSessionWithABox)
{
    if (!MountSmallDisc(64 * 1024))
        GTEST_SKIP() << "no privilege to mount a small file system";
    host.process.MemorySizeMB = 2; // room for the turn's frames
    Initialize();
    session.StartSession();
    constexpr int32_t kFrames = 30;
    for (int32_t n = 0; n < kFrames; ++n) {
        FrameBitmap frame = Noisy(n);
        session.CaptureFrame(frame);
    }
    ASSERT_EQ(state.session.FrameCounter, kFrames);
    host.messages.entries.clear();
    session.StopSession();

    int32_t stored = 0;
    for (int32_t n = 0; n < kFrames; ++n)
        stored += std::filesystem::exists(StoredFramePath(state.folders.DataRoot, n));
    ASSERT_LT(stored, kFrames);
    ASSERT_EQ(host.messages.Texts().size(), 1u);
    EXPECT_EQ(host.messages.Texts()[0].rfind("Scan Frames Storing Failed. " +
                                                 std::to_string(kFrames - stored) +
                                                 " of 30 Scan "
                                                 "Frames Could Not be Stored. Cannot write ",
                                             0),
              0u)
        << host.messages.Texts()[0];
    EXPECT_TRUE(Contains(host.messages.Texts(), ": No space left on device."));
    EXPECT_EQ(host.compileWindowShown, 0);
    EXPECT_FALSE(state.session.Reviewing);
    EXPECT_FALSE(state.session.SessionStopped);
    EXPECT_FALSE(state.session.Capturing);
    EXPECT_FALSE(host.board.LaserOn());
    EXPECT_EQ(BrokenStoreFiles(Frames()), std::vector<std::string>{});
    session.CompileSession();
    EXPECT_TRUE(host.Showed(2, " Scan Session Could Not be Compiled"));
}

// Initialize writes a trial frame first: where it cannot be written, Initialize fails saying why.
TEST_F(FrameStoreFaultTest, InitializeFailsWhereNoFrameCanBeWritten)
{
    for (const DiscFaultCase& c : kDiscFaults) {
        SCOPED_TRACE(c.name);
        if (!MountSmallDisc())
            GTEST_SKIP() << "no privilege to mount a small file system";
        ASSERT_TRUE(
            SaveCapturedFrame(Filled(1), kUncompressedFrames, state.folders.DataRoot, 0).ok);
        ASSERT_TRUE(Break(c.fault));
        for (const bool onDisc : {true, false}) {
            host.messages.entries.clear();
            host.process.BufferOnDisc = onDisc;
            host.messages.answers.assign(4, MessageAnswer::Yes);
            session.InitializeSession();
            EXPECT_EQ(host.messages.Texts(),
                      std::vector<std::string>{
                          "Initialization Failed. Scan Frames Cannot be Stored. Cannot write " +
                          (Frames() / "imgt").string() + ": " + c.reason + "."});
            EXPECT_FALSE(state.session.SessionInitialized);
            EXPECT_TRUE(host.Showed(2, " Initialization Failed."));
            EXPECT_EQ(CountStoredFrames(state.folders.DataRoot), 1); // the last store stays
        }
        disc.reset();
    }
}

} // namespace
