#include "builder/commands/BuilderCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "builder/core/msrScanBuildRoadPM.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

using namespace builder;
using namespace common;

namespace {

std::filesystem::path SampleScan()
{
    return std::filesystem::path(TEST_DATA_DIR) / ".." / ".." / "dataroot" / "Pelmora3DScanner" /
           "scan" / "sample.rsd";
}

// A screen that records what the core asks of it, in order.
class RecordingScreen final : public BuilderScreen {
public:
    MessageSink& Messages() override { return messages; }
    void ShowPanelText(int panel, const std::string& text) override
    {
        calls.push_back("status" + std::to_string(panel) + ":" + text);
    }
    void ShowSplashText(const std::string&) override {}
    void SetRepaintTimer(bool on) override { calls.push_back(on ? "timer on" : "timer off"); }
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
    void SaveModel() override { calls.push_back("save"); }

    bool Called(const std::string& call) const
    {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    RecordingMessageSink messages;
    std::vector<std::string> calls;
    std::vector<int> progress;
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

// A scan that cannot be read: the reason and the box, the logo scene, no model, and the repaint
// timer, stopped for the build, left as the failure found it.
TEST_F(CoreWithScreen, FailedScanBuildLeavesTheLogoAndSaysWhy)
{
    core.BuildFromScan(dir.Path() / "missing.rsd");

    EXPECT_FALSE(core.State().ModelLoaded);
    EXPECT_TRUE(core.State().LogoMode);
    ASSERT_FALSE(screen.messages.entries.empty());
    EXPECT_EQ(screen.messages.entries.back().text, kScanBuildFailedText);
    EXPECT_TRUE(screen.Called("timer off"));
    EXPECT_FALSE(screen.Called("timer on"));
    EXPECT_FALSE(screen.Called("repaint"));
}

// A build shows the model only once it is whole: the tool windows close and the view resets
// first, the render mode and the paint come after the data, the timer runs again last.
TEST_F(CoreWithScreen, BuildShowsTheModelInItsOrder)
{
    core.BuildFromScan(SampleScan());

    const auto at = [this](const std::string& call) {
        return std::find(screen.calls.begin(), screen.calls.end(), call) - screen.calls.begin();
    };
    ASSERT_TRUE(core.State().ModelLoaded);
    EXPECT_LT(at("timer off"), at("close tools"));
    EXPECT_LT(at("close tools"), at("reset view"));
    EXPECT_LT(at("reset view"), at("model replaced"));
    EXPECT_LT(at("model replaced"), at("refresh"));
    EXPECT_LT(at("refresh"), at("render mode"));
    EXPECT_LT(at("render mode"), at("repaint"));
    EXPECT_EQ(screen.calls.back(), "timer on");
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
    EXPECT_EQ(screen.Called("save"), c.saves);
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
