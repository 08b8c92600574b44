#include "builder/commands/BuilderCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "builder/core/msrScanBuildRoadPM.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/TempDir.h"

using namespace builder;
using namespace common;

namespace {

std::filesystem::path SampleScan()
{
    return std::filesystem::path(TEST_DATA_DIR) / ".." / ".." / "dataroot" / "Pelmora3DScanner" /
           "scan" / "sample.rsd";
}

// Passes boxes and questions on to `messages` and notes each box among the screen's calls, so
// tests see boxes and status texts in one order.
class OrderedMessages final : public MessageSink {
public:
    OrderedMessages(RecordingMessageSink& messages, std::vector<std::string>& calls)
        : m_messages(messages), m_calls(calls)
    {
    }
    void ShowMessage(const std::string& text, MessageIcon icon) override
    {
        m_calls.push_back("box:" + text);
        m_messages.ShowMessage(text, icon);
    }
    MessageAnswer AskYesNo(const std::string& text) override { return m_messages.AskYesNo(text); }
    MessageAnswer AskYesNoCancel(const std::string& text) override
    {
        return m_messages.AskYesNoCancel(text);
    }

private:
    RecordingMessageSink& m_messages;
    std::vector<std::string>& m_calls;
};

// The progress window as the core runs a job on it: the job's steps go to `writing`, and each
// job it opens for is noted among the screen's calls as "write:" and the file, with whether its
// writer ran the texture step.
class RecordingDisplay final : public ExportProgressDisplay {
public:
    explicit RecordingDisplay(std::vector<std::string>& calls) : m_calls(calls) {}

    void SetJob(const std::string& text) override { writing.SetJob(text); }
    void SetStatus(const std::string& text) override
    {
        writing.SetStatus(text);
        if (text == "Texture Coords " && !withTexture.empty())
            withTexture.back() = true;
    }
    void SetPercent(int percent) override { writing.SetPercent(percent); }
    bool Cancelled() const override { return writing.Cancelled(); }
    void Open(const std::string&) override
    {
        // The job line names the file: "Export cup.obj".
        m_calls.push_back("write:" + writing.jobs.back().substr(std::string("Export ").size()));
        withTexture.push_back(false);
    }
    void Close() override {}

    RecordingProgressSink writing;
    std::vector<bool> withTexture; // per job
private:
    std::vector<std::string>& m_calls;
};

// A screen that records what the core asks of it, in order. Its progress window is a recording
// display the real export dispatcher writes on; the texture picture is a stand-in file, as
// encoding JPEG is the window's.
class RecordingScreen final : public BuilderScreen {
public:
    MessageSink& Messages() override { return ordered; }
    void ShowPanelText(int panel, const std::string& text) override
    {
        calls.push_back("status" + std::to_string(panel) + ":" + text);
    }
    void ShowSplashText(const std::string&) override {}
    void HoldRepaints(bool held) override
    {
        calls.push_back(held ? "hold repaints" : "let repaints go");
    }
    void RepaintView() override { calls.push_back("repaint"); }
    void CloseToolWindows() override { calls.push_back("close tools"); }
    void ResetView() override { calls.push_back("reset view"); }
    void ForgetModelUndo() override { calls.push_back("model replaced"); }
    void RefreshDrawData() override { calls.push_back("refresh"); }
    void ReleaseDrawData() override { calls.push_back("release"); }
    void ApplyRenderMode() override { calls.push_back("render mode"); }
    void ApplySurfaceSpecular() override { calls.push_back("specular"); }
    Result<bool> ApplyModelTexture() override { return {}; }
    void ShowRebuildProgress(int percent) override { progress.push_back(percent); }
    void PumpEvents() override {}
    std::optional<std::filesystem::path> ChooseSaveFile(const SaveDialogRequest& request) override
    {
        calls.push_back("dialog:" + request.title);
        dialogs.push_back(request);
        if (chosen.empty())
            return std::nullopt;
        const std::filesystem::path file = chosen.front();
        chosen.pop_front();
        return file;
    }
    ExportProgressDisplay* ProgressDisplay() override { return &display; }
    Status WriteJpegPicture(const RgbPicture&, const std::filesystem::path& jpegFile, int) override
    {
        calls.push_back("picture:" + jpegFile.filename().string());
        if (!pictureWritable)
            return Status::Fail("Cannot write " + jpegFile.string() + ": the picture failed.");
        std::ofstream(jpegFile) << "picture";
        return Status::Ok();
    }

    bool Called(const std::string& call) const
    {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    // The calls from `from` on whose text starts with `prefix`.
    std::vector<std::string> CallsFrom(std::size_t from, const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (std::size_t i = from; i < calls.size(); ++i)
            if (calls[i].rfind(prefix, 0) == 0)
                found.push_back(calls[i]);
        return found;
    }

    RecordingMessageSink messages;
    std::vector<std::string> calls;
    OrderedMessages ordered{messages, calls};
    std::vector<int> progress;
    // The save dialogs' answers in order; none left: the dialog is cancelled.
    std::deque<std::filesystem::path> chosen;
    std::vector<SaveDialogRequest> dialogs;
    RecordingDisplay display{calls};
    RecordingProgressSink& writing = display.writing;
    std::vector<bool>& writtenWithTexture = display.withTexture;
    bool pictureWritable = true;
};

class CoreWithScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        core.State().DataRoot = dir.Path().string() + "/";
        core.State().store.DataRoot = core.State().DataRoot;
        core.Attach(screen);
    }
    void TearDown() override { core.Detach(); }

    TempDir dir;
    RecordingScreen screen;
    BuilderCore core;
};

} // namespace

// The commands need no window: a core on its own builds the sample scan and keeps the model as
// unsaved, and its questions are answered Cancel, so the model is not closed.
TEST(BuilderCore, BuildsAndKeepsAScanWithoutAWindow)
{
    TempDir dir;
    BuilderCore core;
    core.State().DataRoot = dir.Path().string() + "/";
    core.State().store.DataRoot = core.State().DataRoot;

    core.BuildFromScan(SampleScan());

    EXPECT_TRUE(core.State().ModelLoaded);
    EXPECT_FALSE(core.State().LogoMode);
    EXPECT_GT(CountTriangles(core.State().store), 1000);
    EXPECT_TRUE(core.UnsavedModel());
    EXPECT_FALSE(core.CloseModel());
    EXPECT_TRUE(core.State().ModelLoaded);
}

// The saved mark: a build starts unsaved, a written file saves, any edit unsaves again; a
// failed write leaves it unsaved.
TEST_F(CoreWithScreen, SavedMarkFollowsBuildsSavesAndEdits)
{
    core.BuildFromScan(SampleScan());
    ASSERT_TRUE(core.State().ModelLoaded);
    EXPECT_TRUE(core.UnsavedModel());
    core.MarkModelSaved(true);
    EXPECT_FALSE(core.UnsavedModel());
    core.MarkModelEdited();
    EXPECT_TRUE(core.UnsavedModel());
    core.MarkModelSaved(false);
    EXPECT_TRUE(core.UnsavedModel());

    // A new build of a saved model is a model no file holds.
    core.MarkModelSaved(true);
    core.BuildFromScan(SampleScan());
    EXPECT_TRUE(core.UnsavedModel());
}

// A scan that cannot be read: the reason and the box, the logo scene, no model. The view's
// repaints, held from the road's start through its boxes, go once the logo scene is set, so the
// view shows it in place of the model that went.
TEST_F(CoreWithScreen, FailedScanBuildLeavesTheLogoAndSaysWhy)
{
    core.BuildFromScan(dir.Path() / "missing.rsd");

    EXPECT_FALSE(core.State().ModelLoaded);
    EXPECT_TRUE(core.State().LogoMode);
    ASSERT_FALSE(screen.messages.entries.empty());
    EXPECT_EQ(screen.messages.entries.back().text, kScanBuildFailedText);
    ASSERT_FALSE(screen.calls.empty());
    EXPECT_EQ(screen.calls.front(), "hold repaints");
    EXPECT_EQ(screen.calls.back(), "let repaints go");
    EXPECT_FALSE(screen.Called("repaint"));
}

// A build shows the model only once it is whole: the tool windows close and the view resets
// first, the render mode and the paint come after the data, the repaints go again last.
TEST_F(CoreWithScreen, BuildShowsTheModelInItsOrder)
{
    core.BuildFromScan(SampleScan());

    const auto at = [this](const std::string& call) {
        return std::find(screen.calls.begin(), screen.calls.end(), call) - screen.calls.begin();
    };
    ASSERT_TRUE(core.State().ModelLoaded);
    EXPECT_LT(at("hold repaints"), at("close tools"));
    EXPECT_LT(at("close tools"), at("reset view"));
    EXPECT_LT(at("reset view"), at("model replaced"));
    EXPECT_LT(at("model replaced"), at("refresh"));
    EXPECT_LT(at("refresh"), at("render mode"));
    EXPECT_LT(at("render mode"), at("repaint"));
    EXPECT_EQ(screen.calls.back(), "let repaints go");
}

struct CloseCase {
    const char* name;
    MessageAnswer answer;
    bool closes;
    bool saves;
};

class CloseUnsavedModel : public CoreWithScreen, public ::testing::WithParamInterface<CloseCase> {};

// Closing an unsaved model asks first: Yes saves and keeps it, No closes it, Cancel keeps it.
TEST_P(CloseUnsavedModel, AnswersDecide)
{
    const CloseCase c = GetParam();
    core.BuildFromScan(SampleScan());
    ASSERT_TRUE(core.State().ModelLoaded);
    screen.calls.clear();
    screen.messages.answers.push_back(c.answer);

    EXPECT_EQ(core.CloseModel(), c.closes);

    EXPECT_EQ(screen.messages.Texts().back(), "Save Model?");
    EXPECT_EQ(screen.Called("dialog:Save Model"), c.saves);
    EXPECT_EQ(core.State().ModelLoaded, !c.closes);
    EXPECT_EQ(core.State().LogoMode, c.closes);
    EXPECT_EQ(CountTriangles(core.State().store) == 0, c.closes);
    // The draw data must not point at the freed model.
    EXPECT_EQ(screen.Called("refresh"), c.closes);
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseUnsavedModel,
                         ::testing::Values(CloseCase{"Yes", MessageAnswer::Yes, false, true},
                                           CloseCase{"No", MessageAnswer::No, true, false},
                                           CloseCase{"Cancel", MessageAnswer::Cancel, false,
                                                     false}),
                         [](const auto& test) { return std::string(test.param.name); });

// A saved model closes without the question.
TEST_F(CoreWithScreen, SavedModelClosesWithoutAsking)
{
    core.BuildFromScan(SampleScan());
    core.MarkModelSaved(true);
    screen.messages.entries.clear();

    EXPECT_TRUE(core.CloseModel());
    EXPECT_TRUE(screen.messages.entries.empty());
    EXPECT_FALSE(core.State().ModelLoaded);
}

// ---------------------------------------------------------------------------------------------
// Save and export

namespace {

class SaveAndExport : public CoreWithScreen {
protected:
    void SetUp() override
    {
        CoreWithScreen::SetUp();
        core.BuildFromScan(SampleScan());
        ASSERT_TRUE(core.State().ModelLoaded);
        screen.messages.entries.clear();
        from = screen.calls.size();
    }

    std::filesystem::path Target(const std::string& name) const { return dir.Path() / name; }

    // Shows a loaded texture, or hides it.
    void ShowTexture(bool shown)
    {
        core.State().ModelTextureLoaded = true;
        core.State().TextureBuffer4 = GreyTextureBuffer(kModelTextureBufferSize);
        core.State().view.textureHidden = !shown;
    }

    std::size_t from = 0; // the first call of the command under test
};

} // namespace

// A dialog the user cancels: nothing is written, no text or box comes up, and the saved mark
// stays as it was (a saved model stays saved, an unsaved one unsaved).
TEST_F(SaveAndExport, ACancelledDialogWritesNothingAndKeepsTheMark)
{
    const auto filesInDataRoot = [this] {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path()))
            files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    };
    const std::vector<std::filesystem::path> before = filesInDataRoot();
    for (const bool saved : {false, true}) {
        for (const bool exporting : {false, true}) {
            SCOPED_TRACE(std::string(exporting ? "export" : "save") + (saved ? ", saved" : ""));
            ShowTexture(true);
            core.MarkModelSaved(saved);
            from = screen.calls.size();

            exporting ? core.ExportModel() : core.SaveModel();

            EXPECT_EQ(
                screen.CallsFrom(from, ""),
                std::vector<std::string>{exporting ? "dialog:Export Model" : "dialog:Save Model"});
            EXPECT_EQ(core.ModelSaved(), saved);
        }
    }
    EXPECT_EQ(filesInDataRoot(), before);
    EXPECT_TRUE(screen.messages.entries.empty());
}

// The dialogs as the core sets them up: the model file alone for Save Model, the export table's
// rows for Export Model, both in the models folder of the data root.
TEST_F(SaveAndExport, DialogsOfferTheirTypesInTheModelsFolder)
{
    core.SaveModel();
    core.ExportModel();
    ASSERT_EQ(screen.dialogs.size(), 2u);
    const SaveDialogRequest& save = screen.dialogs[0];
    const SaveDialogRequest& exporting = screen.dialogs[1];
    EXPECT_EQ(save.types, std::vector<std::string>{"Pelmora (*.kmf)"});
    ASSERT_EQ(exporting.types.size(), ExportDialogFormats().size());
    EXPECT_EQ(exporting.types.front(), "Raw Triangles (*.raw)");
    for (const SaveDialogRequest* dialog : {&save, &exporting})
        EXPECT_EQ(dialog->folder, core.State().DataRoot + "models/");
}

// Export Model without a model: panel 2 says so, and no dialog opens.
TEST_F(CoreWithScreen, ExportWithoutAModelSaysSo)
{
    core.ExportModel();
    EXPECT_EQ(screen.calls, std::vector<std::string>{"status2:Nothing To Export"});
}

struct PictureCase {
    const char* file;
    bool textureShown;
    bool picture; // the texture picture is written beside the export, before it
};

class TexturePicture : public SaveAndExport, public ::testing::WithParamInterface<PictureCase> {};

// OBJ, VRML and COLLADA exports get the texture picture beside them, written first and named
// like the export with ".jpg", only while the texture is shown; the other formats never do.
TEST_P(TexturePicture, IsWrittenBesideOnlyTheFormatsThatNameIt)
{
    const PictureCase c = GetParam();
    ShowTexture(c.textureShown);
    screen.chosen.push_back(Target(c.file));

    core.ExportModel();

    std::filesystem::path picture = Target(c.file);
    picture.replace_extension(".jpg");
    const std::string write = "write:" + std::string(c.file);
    std::vector<std::string> expected = {"dialog:Export Model", "repaint"};
    if (c.picture)
        expected.push_back("picture:" + picture.filename().string());
    expected.push_back(write);
    std::vector<std::string> steps;
    for (const std::string& call : screen.CallsFrom(from, ""))
        if (call.rfind("dialog:", 0) == 0 || call == "repaint" || call.rfind("picture:", 0) == 0 ||
            call.rfind("write:", 0) == 0)
            steps.push_back(call);
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(std::filesystem::exists(picture), c.picture);
    ASSERT_EQ(screen.writtenWithTexture.size(), 1u);
    EXPECT_EQ(screen.writtenWithTexture[0], c.picture);
    EXPECT_TRUE(core.ModelSaved());
    EXPECT_TRUE(screen.messages.entries.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Exports, TexturePicture,
    ::testing::Values(PictureCase{"cup.obj", true, true}, PictureCase{"cup.obj", false, false},
                      PictureCase{"cup.OBJ", true, true}, PictureCase{"cup.wrl", true, true},
                      PictureCase{"cup.dae", true, true}, PictureCase{"cup.stl", true, false},
                      PictureCase{"cup.ply", true, false}),
    [](const auto& test) {
        std::string name = test.param.file;
        std::replace(name.begin(), name.end(), '.', '_');
        return name + (test.param.textureShown ? "_shown" : "_hidden");
    });

// A texture picture that cannot be written ends the export before the model is written: the
// reason in status panel 2, then the "Export Failed" box, and the model stays unsaved.
TEST_F(SaveAndExport, AFailedTexturePictureStopsTheExport)
{
    ShowTexture(true);
    screen.pictureWritable = false;
    core.MarkModelSaved(true);
    screen.chosen.push_back(Target("cup.obj"));

    core.ExportModel();

    EXPECT_TRUE(screen.CallsFrom(from, "write:").empty());
    EXPECT_FALSE(std::filesystem::exists(Target("cup.obj")));
    EXPECT_FALSE(core.ModelSaved());
    EXPECT_EQ(screen.CallsFrom(from, "box:").size(), 1u);
    const std::vector<std::string> failure = screen.CallsFrom(from, "status2:");
    ASSERT_EQ(failure.size(), 1u);
    EXPECT_NE(failure[0].find("the picture failed"), std::string::npos) << failure[0];
    const auto at = [&](const std::string& call) {
        return std::find(screen.calls.begin(), screen.calls.end(), call) - screen.calls.begin();
    };
    EXPECT_LT(at(failure[0]), at("box:Export Failed"));
}

// A writer that cannot create its file says so in its own box; the user is not told again with
// "Export Failed", and the reason goes to status panel 1. The model stays unsaved.
TEST_F(SaveAndExport, AWritersOwnBoxIsNotFollowedByExportFailed)
{
    core.MarkModelSaved(true);
    screen.chosen.push_back(dir.Path() / "no such folder" / "cup.stl");

    core.ExportModel();

    EXPECT_FALSE(core.ModelSaved());
    EXPECT_EQ(screen.messages.Texts(), std::vector<std::string>{"STL File Export Failed"});
    const std::vector<std::string> reason = screen.CallsFrom(from, "status1: ");
    ASSERT_EQ(reason.size(), 1u);
    EXPECT_NE(reason[0].find("cup.stl"), std::string::npos) << reason[0];
}

// A written file clears the texts of an earlier failure and marks the model saved; the file is
// the model file's.
TEST_F(SaveAndExport, ASavedModelFileClearsEarlierFailures)
{
    screen.chosen.push_back(Target("cup.kmf"));

    core.SaveModel();

    EXPECT_TRUE(core.ModelSaved());
    EXPECT_TRUE(std::filesystem::file_size(Target("cup.kmf")) > 0);
    const std::vector<std::string> tail(screen.calls.end() - 2, screen.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"status1: ", "status2: "}));
    EXPECT_EQ(screen.writing.statuses.back(), kKmfSavedText);
}

// A disc that fills up while the model file is written: the model stays unsaved, status panel 2
// names the file and the cause, and the "Export Failed" box follows it; no file is left.
TEST_F(SaveAndExport, AFullDiscShowsTheCauseThenExportFailed)
{
    const std::filesystem::path disc = dir.Path() / "disc";
    SmallFileSystem small(disc, 64 * 1024);
    if (!small.Mounted())
        GTEST_SKIP() << "no privilege to mount a small file system";
    small.FillUp();
    core.MarkModelSaved(true);
    const std::filesystem::path target = disc / "cup.kmf";
    screen.chosen.push_back(target);

    core.SaveModel();

    EXPECT_FALSE(core.ModelSaved());
    EXPECT_FALSE(std::filesystem::exists(target));
    const std::vector<std::string> shown = [&] {
        std::vector<std::string> texts;
        for (const std::string& call : screen.CallsFrom(from, ""))
            if (call.rfind("status2:", 0) == 0 || call.rfind("box:", 0) == 0)
                texts.push_back(call);
        return texts;
    }();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find(target.string()), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("No space left on device"), std::string::npos) << shown[0];
    EXPECT_EQ(shown[1], "box:Export Failed");
}
