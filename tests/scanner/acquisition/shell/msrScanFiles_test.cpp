// The File menu's scan, texture, frame and OBJ files, over a fake main window and real files.
#include "scanner/acquisition/shell/msrScanFiles.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/support/RecordingSinks.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/TempDir.h"

using namespace common;
using namespace scanner;

namespace {

// Stands in for the main window: it records every request and returns dialog answers from a queue.
class FakeHost : public ScanFilesHost {
public:
    Result<std::string> ChooseFile(const FileDialogRequest& request) override
    {
        // Kept whole so tests can check the title, start folder and save flag of each file dialog.
        dialogs.push_back(request);
        return Next();
    }
    Result<std::string> ChooseFolder(const std::string& title) override
    {
        // Folder dialogs are logged in calls, not in dialogs, so an empty calls list also means no
        // folder dialog was opened.
        calls.push_back("folder " + title);
        return Next();
    }
    // Keeps only the latest text of each of the three panels.
    void ShowStatus(int panel, const std::string& text) override { status[panel] = text; }
    void SetCaption(const std::string& text) override { caption = text; }
    // Always succeeds, so open tests only check that the build was asked for, and with which file.
    bool BuildFromScan(const std::string& file) override
    {
        calls.push_back("build " + file);
        return true;
    }
    bool PreviewModelAllocated() override { return model; }
    Status ExportPreviewObj(const std::string& objPath) override
    {
        calls.push_back("export " + objPath);
        return exportStatus;
    }
    // The caption is dropped; the text and the percentage are joined by one space, as in "Saving
    // Scan Frame 0% Completed 0".
    void SetProgress(const std::string&, const std::string& text, int percent) override
    {
        progress.push_back(text + " " + std::to_string(percent));
    }
    void CloseProgress() override { calls.push_back("close progress"); }
    void Pause(int milliseconds) override
    {
        calls.push_back("pause " + std::to_string(milliseconds));
    }
    // Does nothing, since no real event loop runs here.
    void PumpEvents() override {}
    void LeaveGraphicsMode() override { calls.push_back("leave graphics"); }
    void StopVideoForTexture() override { calls.push_back("stop video"); }
    void MaximizeWindow() override { calls.push_back("maximize"); }
    void ShowTextureLayout(int width, int height) override
    {
        calls.push_back("texture layout " + std::to_string(width) + "x" + std::to_string(height));
    }
    void ShowTexturePicture(const FrameBitmap& picture) override { shown = picture; }

    // The answers of the dialogs, in order; an empty text is a cancel.
    std::deque<Result<std::string>> answers;
    std::vector<FileDialogRequest> dialogs;
    std::vector<std::string> calls;
    std::vector<std::string> progress;
    std::string status[3];
    std::string caption;
    // Whether a preview model exists; set to false to test the OBJ export refusal.
    bool model = true;
    // What ExportPreviewObj returns; the fake writes no file either way.
    Status exportStatus = Status::Ok();
    FrameBitmap shown;

private:
    Result<std::string> Next()
    {
        // Once the queue is empty every further dialog is cancelled, so a test that queues nothing
        // cancels each dialog.
        if (answers.empty())
            return {};
        Result<std::string> answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// A successful dialog answer that carries the given path.
Result<std::string> Chosen(const std::filesystem::path& path)
{
    return {path.string(), Status::Ok()};
}

class ScanFilesTest : public ::testing::Test {
protected:
    // Appending an empty path gives DataRoot and ProgramFolder a trailing separator, the form the
    // code under test receives.
    ScanFilesTest()
    {
        std::filesystem::create_directories(root / "data");
        std::filesystem::create_directories(root / "frames");
        std::filesystem::create_directories(out);
        state.folders.DataRoot = (root / "").string();
        state.folders.ProgramFolder = (program / "").string();
    }

    void StoreFrames(int count)
    {
        // Each frame's content names its number, so a copy can be matched to its source.
        for (int k = 0; k < count; ++k)
            WriteFileBytes(root / "frames" / std::to_string(k), "frame " + std::to_string(k));
    }

    TempDir root;
    TempDir program;
    TempDir outDir;
    std::filesystem::path out = outDir / "user";
    ScannerState state;
    FakeHost host;
    RecordingMessageSink messages;
    // Declared last because members are built in declaration order and files is built from state,
    // host and messages.
    ScanFiles files{state.folders, state.video, state.results, host, messages};
};

// ---------------------------------------------------------------------------------------------
// Save Scan and Save Texture

TEST_F(ScanFilesTest, SaveScanCopiesTheResultUnderTheNameWithItsExtensionAdded)
{
    // data/slm holds the scan result that Save Scan copies.
    WriteFileBytes(root / "data" / "slm", "raw scan");
    state.results.ScanResultPresent = true;
    host.answers = {Chosen(out / "cup")};
    files.SaveScan1Click();
    EXPECT_EQ(ReadFileBytes(out / "cup.rsd"), "raw scan");
    EXPECT_TRUE(state.results.ScanResultSaved);
    // Panel 1 reports the saved path with the .rsd extension added to the typed name.
    EXPECT_EQ(host.status[1], " RSD File Saved " + (out / "cup.rsd").string());
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_EQ(host.dialogs[0].title, "Save Scan");
    // The dialog starts in the scans folder under the data root.
    EXPECT_EQ(host.dialogs[0].folder, state.folders.DataRoot + "scans");
    EXPECT_TRUE(host.dialogs[0].save);
}

TEST_F(ScanFilesTest, ATypedExtensionIsNotDoubledByAnySave)
{
    WriteFileBytes(root / "data" / "slm", "raw scan");
    WriteFileBytes(root / "data" / "st", "texture");
    // The three dialogs are answered in call order: scan, texture, OBJ. The texture name has an
    // upper-case extension, which is still not doubled.
    host.answers = {Chosen(out / "vase1.rsd"), Chosen(out / "strip.BMP"), Chosen(out / "cup.obj")};
    files.SaveScan1Click();
    files.SaveTexture1Click();
    files.SaveOBJ1Click();
    EXPECT_TRUE(messages.entries.empty()) << ::testing::PrintToString(messages.Texts());
    EXPECT_EQ(ReadFileBytes(out / "vase1.rsd"), "raw scan");
    EXPECT_EQ(ReadFileBytes(out / "strip.BMP"), "texture");
    EXPECT_EQ(host.calls.back(), "export " + (out / "cup.obj").string());
    EXPECT_EQ(host.status[1], " Export Completed " + (out / "cup.obj").string());
    // Only the two copied files exist; the OBJ export goes to the fake host, which writes nothing.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out),
                            std::filesystem::directory_iterator()),
              2);
}

TEST_F(ScanFilesTest, AFailedCopyIsReportedAndTheResultStaysUnsaved)
{
    WriteFileBytes(root / "data" / "slm", "raw scan");
    WriteFileBytes(root / "data" / "st", "texture");
    state.results.ScanResultPresent = true;
    state.results.TextureResultPresent = true;
    // The folder missing does not exist, so both copies fail.
    host.answers = {Chosen(out / "missing" / "cup"), Chosen(out / "missing" / "cup")};
    files.SaveScan1Click();
    files.SaveTexture1Click();
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"RSD File Saving Failed", "Texture File Saving Failed"}));
    EXPECT_FALSE(state.results.ScanResultSaved);
    EXPECT_FALSE(state.results.TextureResultSaved);
    EXPECT_TRUE(state.results.TextureResultPresent);
    // Panel 2 names the failed target, with the .bmp extension added.
    EXPECT_NE(host.status[2].find((out / "missing" / "cup.bmp").string()), std::string::npos);
}

TEST_F(ScanFilesTest, AnExistingFileIsReplacedOnlyWhenTheUserAgrees)
{
    WriteFileBytes(root / "data" / "slm", "new scan");
    WriteFileBytes(out / "cup.rsd", "old scan");
    // The first replace question is answered No, the second Yes.
    messages.answers = {MessageAnswer::No, MessageAnswer::Yes};
    host.answers = {Chosen(out / "cup"), Chosen(out / "cup")};
    files.SaveScan();
    EXPECT_EQ(ReadFileBytes(out / "cup.rsd"), "old scan");
    files.SaveScan();
    EXPECT_EQ(ReadFileBytes(out / "cup.rsd"), "new scan");
    // The question names only the file, without its folder.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"cup.rsd Exists. Replace It?",
                                                          "cup.rsd Exists. Replace It?"}));
}

TEST_F(ScanFilesTest, ACancelledSaveLeavesTheResultsUnsavedAndAMissingResultIsSaid)
{
    // Neither data/slm nor data/st exists yet, so each save stops with its message before any
    // dialog.
    files.SaveScan();
    files.SaveTexture();
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"No RSD Data Available for Saving",
                                        "No Data Available for Saving as Texture File"}));
    messages.entries.clear();
    WriteFileBytes(root / "data" / "slm", "raw scan");
    WriteFileBytes(root / "data" / "st", "texture");
    state.results.ScanResultPresent = state.results.TextureResultPresent = true;
    // Both dialogs cancelled, then both existing files kept by answering No.
    WriteFileBytes(out / "cup.rsd", "old scan");
    WriteFileBytes(out / "cup.bmp", "old texture");
    // The two empty answers cancel the first round's dialogs; the second round picks cup, whose
    // two files already exist.
    host.answers = {{}, {}, Chosen(out / "cup"), Chosen(out / "cup")};
    messages.answers = {MessageAnswer::No, MessageAnswer::No};
    for (int round = 0; round < 2; ++round) {
        files.SaveScan();
        files.SaveTexture();
        EXPECT_FALSE(state.results.ScanResultSaved) << round;
        EXPECT_TRUE(state.results.TextureResultPresent) << round;
        EXPECT_FALSE(state.results.TextureResultSaved) << round;
    }
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"cup.rsd Exists. Replace It?",
                                                          "cup.bmp Exists. Replace It?"}));
    EXPECT_EQ(ReadFileBytes(out / "cup.rsd"), "old scan");
}

// A saved texture clears TextureResultPresent rather than setting TextureResultSaved, so no
// texture counts as unsaved afterwards.
TEST_F(ScanFilesTest, ASavedTextureLeavesNoResultWaiting)
{
    WriteFileBytes(root / "data" / "st", "texture");
    state.results.TextureResultPresent = true;
    host.answers = {Chosen(out / "strip")};
    files.SaveTexture();
    EXPECT_EQ(ReadFileBytes(out / "strip.bmp"), "texture");
    EXPECT_FALSE(state.results.TextureResultPresent);
    EXPECT_FALSE(state.results.TextureResultSaved);
    EXPECT_EQ(host.status[1], " Texture File Saved " + (out / "strip.bmp").string());
}

TEST_F(ScanFilesTest, WhileRecordingOnlySaveScanFramesAnswers)
{
    // While recording, each of the other File actions returns at once, with no dialog and no
    // message.
    state.video.Recording = true;
    files.OpenScan1Click();
    files.OpenTexture1Click();
    files.SaveScan1Click();
    files.SaveTexture1Click();
    files.SaveOBJ1Click();
    EXPECT_TRUE(host.dialogs.empty());
    EXPECT_TRUE(messages.entries.empty());
    // Save Scan Frames still runs and finds no frames, since none are stored here.
    files.SaveScanFrames1Click();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{" No Scan Frames Found"});
}

// ---------------------------------------------------------------------------------------------
// Save Scan Frames

TEST_F(ScanFilesTest, ScanFramesNeedFramesUpToNumberFive)
{
    // Frames 0 to 4 are not enough: the run must reach frame 5, as the six-frame test below shows.
    StoreFrames(5);
    files.SaveScanFrames();
    EXPECT_EQ(host.status[2], " No Scan Frames Found");
    EXPECT_TRUE(host.calls.empty()); // no folder dialog
}

TEST_F(ScanFilesTest, ScanFramesAreCopiedUpToTheFirstGapWithTheViewerWhenAsked)
{
    StoreFrames(10);
    // The gap at 7 ends the run, so frames 0 to 6 are copied and 8 and 9 are not.
    std::filesystem::remove(root / "frames" / "7");
    WriteFileBytes(program / "Kestrune", "viewer program");
    // Executable bits are set so the test can check that the copy stays runnable.
    chmod((program / "Kestrune").c_str(), 0755);
    host.answers = {Chosen(out)};
    // Yes answers the question whether to copy the viewer as well.
    messages.answers = {MessageAnswer::Yes};
    files.SaveScanFrames();
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(ReadFileBytes(out / (std::to_string(k) + ".jpg")), "frame " + std::to_string(k));
    EXPECT_FALSE(std::filesystem::exists(out / "7.jpg"));
    EXPECT_FALSE(std::filesystem::exists(out / "8.jpg"));
    struct stat info {};
    ASSERT_EQ(stat((out / "Kestrune").c_str(), &info), 0);
    EXPECT_NE(info.st_mode & 0100, 0u); // still runnable
    // The opening entry has no percentage. With seven frames the first reports 0% and the seventh
    // 86%, and a final 100% follows.
    EXPECT_EQ(host.progress.front(), "Saving Scan Frame  0");
    EXPECT_EQ(host.progress[1], "Saving Scan Frame 0% Completed 0");
    EXPECT_EQ(host.progress[7], "Saving Scan Frame 86% Completed 86");
    EXPECT_EQ(host.progress.back(), "Saving Scan Frame 100% Completed 100");
    EXPECT_EQ(host.calls.back(), "close progress");
}

TEST_F(ScanFilesTest, ScanFramesWithoutTheViewerOrWithACancelledFolder)
{
    StoreFrames(6);
    // No answer is queued, so the folder dialog is cancelled and nothing is written.
    files.SaveScanFrames(); // the folder dialog cancelled
    EXPECT_TRUE(std::filesystem::is_empty(out));
    host.answers = {Chosen(out)};
    // No declines the viewer; the frames are still copied.
    messages.answers = {MessageAnswer::No};
    files.SaveScanFrames();
    EXPECT_TRUE(std::filesystem::exists(out / "5.jpg"));
    EXPECT_FALSE(std::filesystem::exists(out / "Kestrune"));
}

TEST_F(ScanFilesTest, AFrameThatCannotBeCopiedEndsTheExportWithItsMessage)
{
    StoreFrames(6);
    // A folder named 3.jpg makes copying frame 3 fail.
    std::filesystem::create_directory(out / "3.jpg"); // a folder in the way
    host.answers = {Chosen(out)};
    files.SaveScanFrames();
    EXPECT_EQ(messages.Texts().back(), "Scan Frames Saving Failed");
    // The export stops at the failed frame, so frame 4 is never written.
    EXPECT_FALSE(std::filesystem::exists(out / "4.jpg"));
    EXPECT_NE(host.status[2].find("3.jpg"), std::string::npos);
}

// The disc fills up in the middle of the frames: no frame name holds half a frame or a frame of
// this save (an earlier save's frame stays as it was), no temporary copy is left, and the status
// names the frame and the reason.
TEST_F(ScanFilesTest, AFullDiscInTheMiddleLeavesNoHalfFrameAndSaysWhatFailed)
{
    const std::filesystem::path disc = outDir / "disc";
    // The file system holds 256 KiB, 262144 bytes.
    SmallFileSystem small(disc, 256 * 1024);
    if (!small.Mounted())
        GTEST_SKIP() << "no privilege to mount a small file system";
    // Twelve frames of 40000 bytes, 480000 bytes in all, cannot fit, so the disc fills partway
    // through.
    for (int k = 0; k < 12; ++k)
        WriteFileBytes(root / "frames" / std::to_string(k), std::string(40000, char('a' + k)));
    WriteFileBytes(disc / "0.jpg", "earlier save");
    host.answers = {Chosen(disc)};
    files.SaveScanFrames();

    EXPECT_EQ(messages.Texts().back(), "Scan Frames Saving Failed");
    EXPECT_NE(host.status[2].find("No space left on device"), std::string::npos) << host.status[2];
    // The status begins with the failed target path inside the chosen folder and ends with the
    // system's reason.
    EXPECT_EQ(host.status[2].find(" Cannot write " + disc.string() + "/"), 0u) << host.status[2];
    EXPECT_NE(host.status[2].find(".jpg: "), std::string::npos) << host.status[2];
    EXPECT_EQ(host.calls.back(), "close progress");
    EXPECT_TRUE(ReadFileBytes(disc / "0.jpg") == "earlier save"); // not this save's frame 0
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(disc))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"0.jpg"});
    // The failure came after some frames were copied, not at the first.
    EXPECT_GT(host.progress.size(), 3u);
}

// ---------------------------------------------------------------------------------------------
// Open Scan, Open Texture

TEST_F(ScanFilesTest, OpenScanTakesOnlyTheRsdExtension)
{
    // The first name has an upper-case extension and is rejected; the second is accepted.
    host.answers = {Chosen(out / "scan.RSD"), Chosen(out / "scan.rsd")};
    state.results.ScanResultPresent = true;
    files.OpenScanDialog();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"File Not recognized as RSD File"});
    EXPECT_TRUE(host.calls.empty());
    files.OpenScanDialog();
    EXPECT_EQ(host.calls, std::vector<std::string>{"build " + (out / "scan.rsd").string()});
    // Opening a scan file clears ScanResultPresent and sets ModelFromFile.
    EXPECT_FALSE(state.results.ScanResultPresent);
    EXPECT_TRUE(state.results.ModelFromFile);
    // The caption takes the opened file's name.
    EXPECT_EQ(host.caption, "Harbelt Pelmora 3D Scanner  scan.rsd");
}

FrameBitmap Picture(int width, int height)
{
    FrameBitmap frame = MakeFrame(width, height);
    for (std::size_t i = 0; i < frame.pixels.size(); ++i)
        frame.pixels[i] = static_cast<uint8_t>(i * 5);
    return frame;
}

TEST_F(ScanFilesTest, AnOpenedTextureBecomesTheDataRootsTextureAndIsShown)
{
    ASSERT_TRUE(SaveJpegFile(Picture(40, 30), out / "t.jpg", 90).ok);
    ASSERT_TRUE(SaveBmpFile(Picture(20, 10), out / "t.BMP").ok);
    host.answers = {Chosen(out / "t.jpg"), Chosen(out / "t.BMP")};
    files.OpenTextureDialog();
    // The JPEG is stored in data/st as a BMP, as the "BM" header shows, and loads back at its own
    // size.
    const Result<FrameBitmap> fromJpeg = LoadFrameFile(root / "data" / "st");
    ASSERT_TRUE(fromJpeg.status.ok);
    EXPECT_EQ(ReadFileBytes(root / "data" / "st").substr(0, 2), "BM");
    EXPECT_EQ(fromJpeg.value.width, 40);
    EXPECT_EQ(state.video.FrameWidth, 40);
    EXPECT_EQ(state.video.FrameHeight, 30);
    EXPECT_EQ(host.status[0], " Texture Size 40x30");
    // The window switches to texture layout only after a texture was read.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"leave graphics", "stop video", "maximize",
                                                    "texture layout 40x30"}));
    files.OpenTextureDialog();
    // A BMP is copied byte for byte, and its pixels come back exactly; the lossy JPEG is checked
    // only for size.
    EXPECT_EQ(ReadFileBytes(root / "data" / "st"), ReadFileBytes(out / "t.BMP"));
    EXPECT_EQ(host.shown.pixels, Picture(20, 10).pixels);
    EXPECT_EQ(host.caption, "Harbelt Pelmora 3D Scanner  t.BMP");
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(ScanFilesTest, ATextureThatCannotBeReadChangesNothing)
{
    WriteFileBytes(root / "data" / "st", "old texture");
    WriteFileBytes(out / "broken.jpg", "not a picture");
    // The first file cannot be decoded; the second has an extension that is not accepted.
    host.answers = {Chosen(out / "broken.jpg"), Chosen(out / "t.png")};
    files.OpenTextureDialog();
    files.OpenTextureDialog();
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Opening of Texture File Failed",
                                                          "File Type Not Supported"}));
    EXPECT_EQ(ReadFileBytes(root / "data" / "st"), "old texture");
    // A texture that fails leaves data/st and the window as they were.
    EXPECT_TRUE(host.calls.empty()); // the video was not stopped
}

TEST_F(ScanFilesTest, AnUnsavedCompiledTextureIsReplacedOnlyWhenTheUserAgrees)
{
    // A compiled texture strip that is present and unsaved.
    WriteFileBytes(root / "data" / "st", "compiled strip");
    state.results.TextureResultPresent = true;
    ASSERT_TRUE(SaveBmpFile(Picture(4, 4), out / "t.bmp").ok);
    host.answers = {Chosen(out / "t.bmp"), Chosen(out / "t.bmp")};
    // No keeps the strip; Yes replaces it with the opened file.
    messages.answers = {MessageAnswer::No, MessageAnswer::Yes};
    files.OpenTextureDialog();
    EXPECT_EQ(ReadFileBytes(root / "data" / "st"), "compiled strip");
    files.OpenTextureDialog();
    EXPECT_EQ(ReadFileBytes(root / "data" / "st"), ReadFileBytes(out / "t.bmp"));
    EXPECT_FALSE(UnsavedTextureResult(state.results));
}

// ---------------------------------------------------------------------------------------------
// Export as OBJ

TEST_F(ScanFilesTest, ObjExportNeedsAPreviewAndReportsItsOutcome)
{
    // Without a preview model the export refuses before any dialog.
    host.model = false;
    files.SaveOBJ1Click();
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"No Data Available for Exporting as OBJ File"});
    EXPECT_TRUE(host.dialogs.empty());

    host.model = true;
    host.exportStatus = Status::Fail("Cannot write the file.");
    host.answers = {Chosen(out / "cup")};
    files.SaveOBJ1Click();
    EXPECT_EQ(messages.Texts().back(), "OBJ File Saving Failed");
    // On failure panel 1 is blanked and panel 2 carries the reason with a leading space.
    EXPECT_EQ(host.status[1], " ");
    EXPECT_EQ(host.status[2], " Cannot write the file.");

    host.exportStatus = Status::Ok();
    host.answers = {Chosen(out / "cup")};
    files.SaveOBJ1Click();
    EXPECT_EQ(host.calls.back(), "export " + (out / "cup.obj").string());
    EXPECT_EQ(host.status[1], " Export Completed " + (out / "cup.obj").string());
    // The dialog starts in the models folder under the data root, and .obj is added to the typed
    // name.
    EXPECT_EQ(host.dialogs.back().folder, state.folders.DataRoot + "models");
}

} // namespace
