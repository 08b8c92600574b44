// The scanner's File menu on its real main window and windows: saving the scan and texture
// results, opening a texture into the video panel, and exporting the frame store to a folder
// that the frame viewer opens, with a copy of the viewer that runs on its own.
#include <QAction>
#include <QApplication>
#include <QScrollArea>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <thread>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/qt/StretchedImage.h"
#include "scanner/acquisition/compute/msrFrameBitmap.h"
#include "tests/scanner/app/ScannerHarness.h"
#include "tests/support/NamedChild.h"
#include "tests/support/ProgramRun.h"
#include "tests/viewer/ViewerFakes.h"
#include "viewer/docDocumentsFormPM.h"
#include "viewer/kstMainFormPM.h"
#include "viewer/msrAboutFormPM.h"
#include "viewer/ppbProcessProgressBarFormPM.h"

using namespace scanner;
using common::MessageAnswer;

namespace {

FrameBitmap Stripes(int width, int height, int shift)
{
    FrameBitmap frame = MakeFrame(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetPixel(frame.Row(y) + 3 * x, static_cast<uint8_t>((x + shift) * 4),
                     static_cast<uint8_t>(y * 4), 90);
    return frame;
}

class QuillaneFiles : public ::testing::Test {
protected:
    void SetUp() override { h.Start(); }

    std::filesystem::path Root() const { return h.DataRoot(); }

    ScannerHarness h;
    TempDir user;
};

TEST_F(QuillaneFiles, SaveScanAndSaveTextureCopyTheResultsOrSayWhatIsMissing)
{
    Child<QAction>(*h.form, "SaveTexture1")->trigger();
    EXPECT_EQ(h.messages.Texts(),
              std::vector<std::string>{"No Data Available for Saving as Texture File"});
    WriteFileBytes(Root() / "data" / "slm", "2 4 6 0 30 0 1 2 X\r\n");
    h.form->State().results.ScanResultPresent = true;
    h.chosenFile = QString::fromStdString((user / "bust").string());
    Child<QAction>(*h.form, "SaveScan1")->trigger();
    EXPECT_EQ(ReadFileBytes(user / "bust.rsd"), "2 4 6 0 30 0 1 2 X\r\n");
    EXPECT_TRUE(h.form->State().results.ScanResultSaved);
    EXPECT_EQ(h.form->PanelText(1).toStdString(),
              " RSD File Saved " + (user / "bust.rsd").string());
    EXPECT_EQ(h.dialogTitles.back(), "Save Scan");

    // A folder that is not there: the failure is said and the result stays unsaved.
    h.form->State().results.ScanResultSaved = false;
    h.chosenFile = QString::fromStdString((user / "gone" / "bust").string());
    Child<QAction>(*h.form, "SaveScan1")->trigger();
    EXPECT_EQ(h.messages.Texts().back(), "RSD File Saving Failed");
    EXPECT_FALSE(h.form->State().results.ScanResultSaved);
}

// Save Scan and Save Texture with a result waiting, as a compile leaves it.
struct SaveCommand {
    const char* action;
    const char* dataFile;
    bool ScanResults::*present;
    const char* dialogTitle;
    const char* typedName;
    const char* savedStatus;
};

const SaveCommand kSaveCommands[] = {
    {"SaveScan1", "slm", &ScanResults::ScanResultPresent, "Save Scan", "vase1.rsd",
     " RSD File Saved "},
    {"SaveTexture1", "st", &ScanResults::TextureResultPresent, "Save Texture Scan", "vase1.BMP",
     " Texture File Saved "},
};

constexpr const char* kSaveQuestion = "Unsaved Scan Data Present. Save Scan Data?";

class QuillaneSaveCommands : public ::testing::TestWithParam<SaveCommand> {
protected:
    void SetUp() override
    {
        h.Start();
        WriteFileBytes(std::filesystem::path(h.DataRoot()) / "data" / GetParam().dataFile,
                       "result");
        h.form->State().results.*GetParam().present = true;
    }

    ScannerHarness h;
    TempDir user;
};

TEST_P(QuillaneSaveCommands, ACancelledSaveLeavesTheResultForTheClosePrompt)
{
    h.chosenFile.reset();
    Child<QAction>(*h.form, GetParam().action)->trigger();
    EXPECT_EQ(h.dialogTitles, std::vector<std::string>{GetParam().dialogTitle});
    EXPECT_TRUE(h.messages.entries.empty()) << ::testing::PrintToString(h.messages.Texts());

    // Closing still asks about the result; Yes opens the save dialog again, and cancelling it
    // keeps the scanner open with the result still unsaved.
    h.messages.answers = {MessageAnswer::Yes};
    h.form->close();
    EXPECT_EQ(h.dialogTitles.size(), 2u);
    EXPECT_TRUE(h.form->isVisible());
    h.messages.answers = {MessageAnswer::Cancel};
    h.form->close();
    EXPECT_EQ(h.messages.Texts(), (std::vector<std::string>{kSaveQuestion, kSaveQuestion}));
    EXPECT_EQ(h.terminated, 0);
    EXPECT_TRUE(h.form->isVisible());
}

TEST_P(QuillaneSaveCommands, ATypedExtensionIsKeptAsTyped)
{
    const std::filesystem::path typed = user / GetParam().typedName;
    h.chosenFile = QString::fromStdString(typed.string());
    Child<QAction>(*h.form, GetParam().action)->trigger();
    EXPECT_TRUE(h.messages.entries.empty()) << ::testing::PrintToString(h.messages.Texts());
    EXPECT_EQ(ReadFileBytes(typed), "result");
    EXPECT_EQ(h.form->PanelText(1).toStdString(), GetParam().savedStatus + typed.string());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(user.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

INSTANTIATE_TEST_SUITE_P(Table, QuillaneSaveCommands, ::testing::ValuesIn(kSaveCommands),
                         [](const ::testing::TestParamInfo<SaveCommand>& row) {
                             return std::string(row.param.action);
                         });

TEST_F(QuillaneFiles, AnOpenedTextureFillsTheVideoPanel)
{
    ASSERT_TRUE(SaveJpegFile(Stripes(120, 60, 0), user / "strip.jpg", 95).ok);
    h.chosenFile = QString::fromStdString((user / "strip.jpg").string());
    Child<QAction>(*h.form, "OpenTexture1")->trigger();
    ASSERT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
    EXPECT_EQ(h.form->PanelText(0).toStdString(), " Texture Size 120x60");
    EXPECT_EQ(h.form->PanelText(1).toStdString(), " Texture Mode Initialized");
    EXPECT_EQ(h.form->windowTitle().toStdString(), "Harbelt Pelmora 3D Scanner  strip.jpg");
    EXPECT_TRUE(Child<common::StretchedImage>(*h.form, "Image1")->isVisible());
    EXPECT_EQ(Child<common::StretchedImage>(*h.form, "Image1")->Picture().size(), QSize(120, 60));
    // The panel takes the texture's shape at the scroll box's height.
    const int box = Child<QScrollArea>(*h.form, "ScrollBox1")->height();
    EXPECT_EQ(Child<QWidget>(*h.form, "Panel1")->size(), QSize(2 * box, box - 24));
    const common::Result<FrameBitmap> stored = LoadFrameFile(Root() / "data" / "st");
    ASSERT_TRUE(stored.status.ok);
    EXPECT_EQ(stored.value.width, 120);
}

// Waits up to `limit` for the process to end; true when it did (its status in `status`).
bool Ended(pid_t pid, int& status, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The viewer over a folder of saved frames, as a user opens it.
struct ViewerOver {
    explicit ViewerOver(const std::filesystem::path& folder)
    {
        services.messages = &messages;
        services.dialogs = &dialogs;
        services.sleeper = &sleeper;
        services.urls = &urls;
        kestrune = std::make_unique<viewer::TkstMainForm>(services);
        about = std::make_unique<viewer::TmsrAboutForm>(messages, urls);
        kestrune->SetCompanionWindows(&progress, about.get(), &documents);
        dialogs.folders.push_back(QString::fromStdString(folder.string()));
        kestrune->OpenScanFrames1Click();
    }

    viewer::FakeDialogs dialogs;
    viewer::FakeSleeper sleeper;
    viewer::FakeUrlOpener urls;
    RecordingMessageSink messages;
    viewer::ViewerServices services;
    std::unique_ptr<viewer::TkstMainForm> kestrune;
    viewer::TppbProcessProgressBarForm progress;
    std::unique_ptr<viewer::TmsrAboutForm> about;
    viewer::TdocDocumentsForm documents;
};

// A Stop cut short leaves the frames it had not converted as the bitmaps the camera gave: the
// saved folder still holds JPEG files under its ".jpg" names, the converted ones as they were
// and the bitmaps encoded as the Stop would have, and the viewer opens every frame.
TEST_F(QuillaneFiles, FramesLeftAsBitmapsAreSavedAsJpegFilesTheViewerOpens)
{
    constexpr int kFrames = 10;
    for (int k = 0; k < kFrames; ++k) {
        const std::filesystem::path stored = StoredFramePath(h.DataRoot(), k);
        ASSERT_TRUE((k < 4 ? SaveJpegFile(Stripes(64, 48, k), stored, kFrameStoreJpegQuality)
                           : SaveBmpFile(Stripes(64, 48, k), stored))
                        .ok);
    }
    h.chosenFolder = QString::fromStdString(user.Path().string());
    h.messages.answers = {MessageAnswer::No};
    Child<QAction>(*h.form, "SaveScanFrames1")->trigger();
    ASSERT_EQ(h.messages.Texts(), std::vector<std::string>{"Add Stand Alone Kestrune to Folder?"});

    for (int k = 0; k < kFrames; ++k) {
        const std::filesystem::path saved = user / (std::to_string(k) + ".jpg");
        const std::string bytes = ReadFileBytes(saved);
        ASSERT_GE(bytes.size(), 2u) << saved;
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8") << saved << " is no JPEG file";
        if (k < 4) {
            EXPECT_EQ(bytes, ReadFileBytes(StoredFramePath(h.DataRoot(), k))) << saved;
        }
        const common::Result<FrameBitmap> decoded = LoadFrameFile(saved);
        ASSERT_TRUE(decoded.status.ok) << decoded.status.message;
        EXPECT_EQ(decoded.value.width, 64);
        EXPECT_EQ(decoded.value.height, 48);
    }
    ViewerOver viewer(user.Path());
    EXPECT_TRUE(viewer.messages.Texts().empty())
        << ::testing::PrintToString(viewer.messages.Texts());
    ASSERT_TRUE(viewer.kestrune->FramesLoaded);
    EXPECT_EQ(viewer.kestrune->Frames.size(), static_cast<std::size_t>(kFrames));
}

TEST_F(QuillaneFiles, ExportedFramesOpenInTheViewerAndTheCopiedViewerRuns)
{
    for (int k = 0; k < 12; ++k)
        ASSERT_TRUE(SaveJpegFile(Stripes(64, 48, k), StoredFramePath(h.DataRoot(), k), 100).ok);
    const std::filesystem::path built = std::filesystem::path(PROGRAM_DIR) / "Kestrune";
    std::filesystem::copy_file(built, h.temp / "program" / "Kestrune");
    h.chosenFolder = QString::fromStdString(user.Path().string());
    h.messages.answers = {MessageAnswer::Yes};
    Child<QAction>(*h.form, "SaveScanFrames1")->trigger();
    ASSERT_EQ(h.messages.Texts(), std::vector<std::string>{"Add Stand Alone Kestrune to Folder?"});
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(ReadFileBytes(user / (std::to_string(k) + ".jpg")),
                  ReadFileBytes(StoredFramePath(h.DataRoot(), k)));
    EXPECT_FALSE(h.windows->Windows().progress->isVisible());

    // The viewer opens the folder.
    viewer::FakeDialogs dialogs;
    viewer::FakeSleeper sleeper;
    viewer::FakeUrlOpener urls;
    RecordingMessageSink viewerMessages;
    viewer::ViewerServices services;
    services.messages = &viewerMessages;
    services.dialogs = &dialogs;
    services.sleeper = &sleeper;
    services.urls = &urls;
    viewer::TkstMainForm kestrune(services);
    viewer::TppbProcessProgressBarForm progress;
    viewer::TmsrAboutForm about(viewerMessages, urls);
    viewer::TdocDocumentsForm documents;
    kestrune.SetCompanionWindows(&progress, &about, &documents);
    dialogs.folders.push_back(QString::fromStdString(user.Path().string()));
    kestrune.OpenScanFrames1Click();
    ASSERT_TRUE(kestrune.FramesLoaded) << ::testing::PrintToString(viewerMessages.Texts());
    EXPECT_EQ(kestrune.Frames.size(), 12u);

    // The copy beside the frames is the viewer, still runnable, and it starts.
    struct stat info {};
    ASSERT_EQ(stat((user / "Kestrune").c_str(), &info), 0);
    EXPECT_NE(info.st_mode & S_IXUSR, 0u);
    EXPECT_EQ(ReadFileBytes(user / "Kestrune"), ReadFileBytes(built));
    // Started as ProgramRun.h starts a program (no fork of this process, which holds a
    // QApplication), with the journal of its temporary names in the test's folder.
    std::string program = (user / "Kestrune").string();
    const std::string state = (h.temp / "state").string();
    std::vector<std::string> variables =
        EnvironmentWith({{"QT_QPA_PLATFORM", "offscreen"}, {"XDG_STATE_HOME", state.c_str()}});
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    char* argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    // A viewer that cannot start ends at once; one that runs waits for its user.
    EXPECT_FALSE(Ended(pid, status, std::chrono::milliseconds(3000)))
        << "the copied viewer ended with status " << status;
    kill(pid, SIGTERM);
    if (!Ended(pid, status, std::chrono::milliseconds(10000))) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
}

} // namespace
