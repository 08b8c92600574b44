/*
 * Provides two bench commands that work on frame folders. RunMakeFrames writes N synthetic frames
 * named 0, 1, 2 and so on, as JPEG at quality 100 or as BMP, then reports their total size.
 * RunSaveFrames runs the scanner's own ScanFiles::SaveScanFrames without a window. It makes a
 * temporary data root whose "frames" entry links to the given folder. BenchFilesHost and
 * BenchMessages stand in for the window and message boxes, answering with the output folder and
 * recording any failure text. It then reports the frame count, output size and save time.
 */
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "bench/ScanbenchCommands.h"
#include "common/MessageSink.h"
#include "scanner/acquisition/compute/msrFrameBitmap.h"
#include "scanner/acquisition/msrScannerState.h"
#include "scanner/acquisition/shell/msrFrameStore.h"
#include "scanner/acquisition/shell/msrScanFiles.h"

using namespace common;
using namespace scanner;

namespace {

constexpr const char* kMakeUsage = "usage: scanbench make-frames --frames N [--width W --height H] "
                                   "[--format jpeg|bmp] --out DIR";
constexpr const char* kSaveUsage = "usage: scanbench save-frames FRAMES_DIR --out DIR";

// A camera-like picture: a gradient with fine texture, so a JPEG of it is about as large as a
// real frame's and no two frames are alike.
FrameBitmap TexturedFrame(int32_t width, int32_t height, int32_t seed)
{
    FrameBitmap frame = MakeFrame(width, height);
    // Xorshift state seeded per frame: the seed is scaled by a constant and added, so each k
    // starts a different sequence. The three shift steps below advance it once per pixel.
    uint32_t noise = 2463534242u + static_cast<uint32_t>(seed) * 2654435761u;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            // Three bytes per pixel. Each channel is a smooth term (x ^ y, y / 2 or (x + seed) /
            // 3) plus a few noise bits (0 to 3 or 0 to 7). The uint8_t cast wraps values above
            // 255, so x ^ y = 300 with noise 2 gives 46.
            SetPixel(frame.Row(y) + 3 * x, static_cast<uint8_t>((x ^ y) + ((noise >> 16) & 3)),
                     static_cast<uint8_t>(y / 2 + ((noise >> 8) & 7)),
                     static_cast<uint8_t>((x + seed) / 3 + (noise & 7)));
        }
    }
    return frame;
}

// The bench answers what the window's user would: the chosen folder, and no viewer beside the
// frames.
class BenchFilesHost : public ScanFilesHost {
public:
    explicit BenchFilesHost(std::string folder) : m_folder(std::move(folder)) {}
    Result<std::string> ChooseFile(const FileDialogRequest&) override { return {}; }
    Result<std::string> ChooseFolder(const std::string&) override
    {
        // Every folder request answers with the --out folder, so the save writes there without a
        // dialog.
        return {m_folder, Status::Ok()};
    }
    void ShowStatus(int panel, const std::string& text) override
    {
        // Only text for panel 2 is kept, and RunSaveFrames prints it after any shown message.
        if (panel == 2)
            failure = text;
    }
    void SetCaption(const std::string&) override {}
    bool BuildFromScan(const std::string&) override { return false; }
    bool PreviewModelAllocated() override { return false; }
    Status ExportPreviewObj(const std::string&) override { return Status::Ok(); }
    void SetProgress(const std::string&, const std::string&, int) override {}
    void CloseProgress() override {}
    void Pause(int) override {}
    void PumpEvents() override {}
    void LeaveGraphicsMode() override {}
    void StopVideoForTexture() override {}
    void MaximizeWindow() override {}
    void ShowTextureLayout(int, int) override {}
    void ShowTexturePicture(const FrameBitmap&) override {}

    // Last text shown on status panel 2, or empty if there was none.
    std::string failure;

private:
    std::string m_folder;
};

class BenchMessages : public MessageSink {
public:
    // Keeps only the latest message, and any message at all makes RunSaveFrames report failure.
    // Every question is answered No.
    void ShowMessage(const std::string& text, MessageIcon) override { shown = text; }
    MessageAnswer AskYesNo(const std::string&) override { return MessageAnswer::No; }
    MessageAnswer AskYesNoCancel(const std::string&) override { return MessageAnswer::No; }
    std::string shown;
};

// Sums the sizes of the regular files directly inside folder without descending into subfolders. A
// folder that cannot be opened gives 0, since the error-code iterator then yields no entries.
uintmax_t FolderBytes(const std::filesystem::path& folder)
{
    uintmax_t bytes = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        bytes += entry.is_regular_file(ec) ? entry.file_size(ec) : 0;
    return bytes;
}

} // namespace

int RunMakeFrames(const BenchArguments& args)
{
    const std::string* out = args.Option("out");
    int32_t frames = 0, width = 640, height = 480;
    const std::string* format = args.Option("format");
    const bool bmp = format != nullptr && *format == "bmp";
    // Any bad or missing option prints the usage line. --frames must be 1 to 100000, each side 8
    // to 8192, and an absent --format means JPEG.
    if (out == nullptr || !args.positional.empty() || args.Option("frames") == nullptr ||
        !ParseInt(*args.Option("frames"), 1, 100000, frames) ||
        (args.Option("width") && !ParseInt(*args.Option("width"), 8, 8192, width)) ||
        (args.Option("height") && !ParseInt(*args.Option("height"), 8, 8192, height)) ||
        (format != nullptr && *format != "bmp" && *format != "jpeg"))
        return Fail(kMakeUsage);
    std::error_code ec;
    // Errors here are ignored, so an unusable folder shows up as the first save failing.
    std::filesystem::create_directories(*out, ec);
    for (int32_t k = 0; k < frames; ++k) {
        const FrameBitmap frame = TexturedFrame(width, height, k);
        // Files get no extension, so frame 3 is written as OUT/3.
        const std::filesystem::path target = std::filesystem::path(*out) / std::to_string(k);
        const Status saved = bmp ? SaveBmpFile(frame, target) : SaveJpegFile(frame, target, 100);
        if (!saved.ok)
            return Fail(saved.message);
    }
    std::printf("frames\t%d\nmb\t%.1f\n", frames, FolderBytes(*out) / 1e6);
    return 0;
}

int RunSaveFrames(const BenchArguments& args)
{
    const std::string* out = args.Option("out");
    if (out == nullptr || args.positional.size() != 1)
        return Fail(kSaveUsage);
    std::error_code ec;
    const std::filesystem::path frames = std::filesystem::absolute(args.positional[0], ec);
    if (ec || !std::filesystem::is_directory(frames, ec))
        return Fail("no frames folder " + args.positional[0]);
    std::filesystem::create_directories(*out, ec);

    // A data root of its own whose frame store is the given folder.
    char pattern[] = "/tmp/scanbench-root-XXXXXX";
    // mkdtemp creates a new directory, replacing the X's with a unique suffix that it writes back
    // into pattern.
    if (mkdtemp(pattern) == nullptr)
        return Fail("cannot make a data root");
    const std::filesystem::path root(pattern);
    // Linking the folder in as root/frames makes it the frame store of this data root without
    // copying any frames.
    std::filesystem::create_directory_symlink(frames, root / "frames", ec);
    if (ec)
        return Fail("cannot link the frames folder: " + ec.message());

    ScannerState state;
    // Appending an empty path gives the root with a trailing slash.
    state.folders.DataRoot = (root / "").string();
    state.folders.ProgramFolder = (root / "").string();
    BenchFilesHost host(*out);
    BenchMessages messages;
    ScanFiles files(state.folders, state.video, state.results, host, messages);
    // Counted before the save, from the linked folder.
    const int count = CountStoredFrames(state.folders.DataRoot);

    const auto start = std::chrono::steady_clock::now();
    files.SaveScanFrames();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // remove_all deletes the link itself, not the frames it points to. It runs before the result
    // is checked, so both outcomes below clean up.
    std::filesystem::remove_all(root, ec);
    // Success is judged only by whether a message box was shown.
    if (!messages.shown.empty()) {
        std::fprintf(stderr, "%s%s\n", messages.shown.c_str(), host.failure.c_str());
        return 1;
    }
    std::printf("frames\t%d\nmb\t%.1f\nsave_ms\t%.1f\n", count, FolderBytes(*out) / 1e6, ms);
    return 0;
}
