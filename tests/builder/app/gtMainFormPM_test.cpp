#include "builder/app/gtMainFormPM.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

#include "builder/core/msrScanBuildRoadPM.h"
#include "tests/builder/app/BuilderHarness.h"

namespace {

// Unlit flat colours may differ by rounding in the rasteriser.
constexpr int kFlatTolerance = 2;
// JPEG at quality 100 still moves a channel by a few steps near edges; probes sit inside
// flat areas.
constexpr int kJpegTolerance = 12;
// The render modes draw the same triangles; only the order of rasterising shared edges may
// differ, which touches a small fraction of pixels.
constexpr double kModeDifferenceShare = 0.01;
constexpr int kModeChannelTolerance = 8;

int ChannelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// True when `texts` holds `expected` in this order (other texts may come between).
bool InOrder(const std::vector<std::string>& texts, const std::vector<std::string>& expected)
{
    auto at = texts.begin();
    for (const std::string& want : expected) {
        at = std::find(at, texts.end(), want);
        if (at == texts.end())
            return false;
        ++at;
    }
    return true;
}


// Mean colour difference of the view's centre against the background at the same height.
int ModelContrast(const QImage& frame)
{
    const int y = frame.height() / 2;
    return ChannelDistance(frame.pixel(frame.width() / 2, y), frame.pixel(3, y));
}

TEST(TgtMainForm, CommandLineScanBuildsWithStatusTextsInOrderAndShowsTheModel)
{
    BuilderHarness h;
    std::vector<std::string> splashTexts;
    h.sleeper.during = [&] {
        if (h.splash != nullptr)
            splashTexts.push_back(h.splash->Label1->text().toStdString());
    };
    h.Start(h.CopyOfSampleScan(), true);
    ASSERT_TRUE(h.Show());

    std::vector<std::string> expectedPanel;
    std::vector<std::string> expectedSplash = {"Building RSD File cup.rsd"};
    for (const BuildStepTexts& step : kScanBuildSteps) {
        expectedPanel.push_back(step.statusText);
        expectedSplash.push_back(step.splashText);
    }
    expectedPanel.insert(expectedPanel.end(), {" Preparing to Display 3D Model ", " Build Completed ",
                                               "Implementing Render Preferences...", " Build Completed "});
    expectedSplash.insert(expectedSplash.end(), {"Preparing to Display 3D Model", "Build Completed",
                                                 "Implementing Render Preferences...", "Build Completed",
                                                 "Building RSD File Completed"});
    EXPECT_TRUE(InOrder(h.panel1Texts, expectedPanel));
    EXPECT_TRUE(InOrder(splashTexts, expectedSplash));
    // A command-line file closes the splash without the 800 ms look.
    EXPECT_EQ(std::count(h.sleeper.pauses.begin(), h.sleeper.pauses.end(), 800), 0);

    EXPECT_TRUE(h.form->ModelLoaded);
    EXPECT_FALSE(h.form->ModelSaved);
    EXPECT_FALSE(h.form->LogoMode);
    EXPECT_FALSE(h.form->ModelFromKmf);
    EXPECT_FALSE(h.form->CommandLineScan);
    EXPECT_FALSE(h.form->SplashActive);
    EXPECT_EQ(h.form->windowTitle(), "Harbelt Pelmora 3D Builder  cup.rsd");
    EXPECT_GT(CountTriangles(h.form->store), 1000);
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;

    const QImage frame = h.Frame();
    EXPECT_GT(ModelContrast(frame), 30) << h.Keep(frame, "model");
}

struct CommandLineCase {
    const char* argument;     // file name in the test's folder; "" for none
    const char* box;          // the warning shown, or nullptr
    bool modelLoaded;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, ChoosesTheRoadByExactExtension)
{
    const CommandLineCase c = GetParam();
    BuilderHarness h;
    h.Start(h.CopyOfSampleScan(c.argument));
    ASSERT_TRUE(h.Show());
    EXPECT_EQ(h.form->ModelLoaded, c.modelLoaded);
    EXPECT_EQ(h.form->LogoMode, !c.modelLoaded);
    if (c.box == nullptr) {
        EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
    } else {
        ASSERT_EQ(h.messages.entries.size(), 1u);
        EXPECT_EQ(h.messages.entries[0].text, c.box);
        EXPECT_EQ(h.messages.entries[0].icon, MessageIcon::Warning);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLineTest, ::testing::Values(
    CommandLineCase{"scan.rsd", nullptr, true},
    CommandLineCase{"scan.RSD", nullptr, true},
    CommandLineCase{"scan.Rsd", "File Format .Rsd Not Supported for Import", false},
    CommandLineCase{"scan.stl", "File Format .stl Not Supported for Import", false},
    CommandLineCase{"scan", "File Format  Not Supported for Import", false}));

TEST(TgtMainForm, SavedModelOpensFromTheCommandLine)
{
    BuilderHarness first;
    first.Start(first.CopyOfSampleScan());
    ASSERT_TRUE(first.Show());
    ASSERT_TRUE(first.form->ModelLoaded);
    const int triangles = CountTriangles(first.form->store);

    const std::filesystem::path kmf = first.temp.Path() / "cup.kmf";
    first.dialogs.answers.push_back(QString::fromStdString(kmf.string()));
    first.form->SaveModel1->trigger();
    ASSERT_TRUE(std::filesystem::exists(kmf));
    EXPECT_TRUE(first.form->ModelSaved);

    BuilderHarness second;
    const std::filesystem::path copy = second.temp.Path() / "cup.KMF";
    std::filesystem::copy_file(kmf, copy);
    second.Start(QString::fromStdString(copy.string()));
    ASSERT_TRUE(second.Show());
    EXPECT_TRUE(second.form->ModelLoaded);
    EXPECT_TRUE(second.form->ModelFromKmf);
    EXPECT_FALSE(second.form->ModelSaved);
    EXPECT_EQ(CountTriangles(second.form->store), triangles);
    EXPECT_FALSE(std::filesystem::exists(second.temp.Path() / "Pelmora3DScanner" / "data" / "tf"));
    const QImage frame = second.Frame();
    EXPECT_GT(ModelContrast(frame), 30) << second.Keep(frame, "kmf");
}

TEST(TgtMainForm, LogoSceneShowsAtStartAndAfterCloseModel)
{
    BuilderHarness h;
    h.Start();
    // Large enough for the whole logo: the plate lies 175 units below the centre.
    ASSERT_TRUE(h.Show(900, 720));
    EXPECT_TRUE(h.form->LogoMode);
    const QImage logo = h.Frame();
    const int plateY = logo.height() / 2 + 175;
    ASSERT_LT(plateY, logo.height());
    const QRgb plate = logo.pixel(logo.width() / 2, plateY);
    EXPECT_GT(ChannelDistance(plate, logo.pixel(3, plateY)), 20) << h.Keep(logo, "logo");
    // The mark turns above the plate, in the Surface colour over the background.
    const QRgb mark = logo.pixel(logo.width() / 2 - 20, logo.height() / 2 - 40);
    EXPECT_GT(qGreen(mark), qRed(mark) + 20) << h.Keep(logo, "logo");

    h.dialogs.answers.push_back(h.CopyOfSampleScan());
    h.form->OpenScan1->trigger();
    ASSERT_TRUE(h.form->ModelLoaded);
    h.form->CloseModel1->trigger();
    EXPECT_TRUE(h.form->LogoMode);
    EXPECT_FALSE(h.form->ModelLoaded);
    EXPECT_FALSE(h.form->store.model.ModelAllocated);
    const QImage after = h.Frame();
    EXPECT_LE(ChannelDistance(after.pixel(after.width() / 2, plateY), plate), kFlatTolerance)
        << h.Keep(after, "after-close");
    // Close Model while the logo shows does nothing.
    h.form->CloseModel1->trigger();
    EXPECT_TRUE(h.form->LogoMode);
}

TEST(TgtMainForm, OpenScanDialogRefusesUpperCaseExtension)
{
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    const std::filesystem::path upper = h.temp.Path() / "scan.RSD";
    std::filesystem::copy_file(SampleScan(), upper);
    h.dialogs.answers.push_back(QString::fromStdString(upper.string()));
    h.form->OpenScan1->trigger();
    ASSERT_EQ(h.messages.entries.size(), 1u);
    EXPECT_EQ(h.messages.entries[0].text, "File Not recognized as RSD File");
    EXPECT_FALSE(h.form->ModelLoaded);
    ASSERT_EQ(h.dialogs.setups.size(), 1u);
    EXPECT_EQ(h.dialogs.setups[0].title, "Open Scan");
}

TEST(TgtMainForm, EachRenderModeDrawsTheSamePicture)
{
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    h.dialogs.answers.push_back(h.CopyOfSampleScan());
    h.form->OpenScan1->trigger();
    ASSERT_TRUE(h.form->ModelLoaded);
    ASSERT_TRUE(h.form->gl.VboSupported);

    std::vector<QImage> frames;
    for (int mode : {0, 1, 2, 3}) {
        if (mode == 2)
            h.messages.answers.push_back(MessageAnswer::Yes);
        h.dp->ComboBox1->setCurrentIndex(mode);
        ASSERT_EQ(h.form->RenderMode, mode);
        frames.push_back(h.Frame());
        // A mode keeps only its own structure.
        EXPECT_EQ(h.form->gl.VertexArraysBuilt, mode == 1);
        EXPECT_EQ(h.form->gl.VbosCreated, mode == 3);
        EXPECT_EQ(h.form->gl.ModelListCompiled, mode == 2);
    }
    ASSERT_GT(ModelContrast(frames[0]), 30) << h.Keep(frames[0], "immediate");
    for (std::size_t m = 1; m < frames.size(); ++m) {
        int differing = 0;
        for (int y = 0; y < frames[0].height(); ++y)
            for (int x = 0; x < frames[0].width(); ++x)
                differing += ChannelDistance(frames[0].pixel(x, y), frames[m].pixel(x, y)) > kModeChannelTolerance;
        EXPECT_LT(differing, kModeDifferenceShare * frames[0].width() * frames[0].height())
            << "mode " << m << ": " << h.Keep(frames[m], "mode" + std::to_string(m));
    }
}

// A stack of equal triangles over the view's centre, one per depth step from -149 to 150 model
// units (z toward the viewer), so that 300 triangles lie under the brush: more hit records than
// the first select buffer holds.
void StackTriangles(TgtMainForm& form, int count)
{
    ResourceStore& store = form.store;
    store.header.ScanType = 2;
    store.model.ModelVertices.assign(static_cast<std::size_t>(count) + 1, TriangleVertices{});
    store.model.FaceNormals.assign(static_cast<std::size_t>(count) + 1, FaceNormal{0, 0, 1});
    store.model.TexCoords.assign(static_cast<std::size_t>(count) + 1, TriangleTexCoords{});
    store.model.TriangleInfos.assign(static_cast<std::size_t>(count) + 1, TriangleInfo{});
    for (int t = 0; t < count; ++t) {
        const double z = t - count / 2 + 1;
        store.model.ModelVertices[static_cast<std::size_t>(t)] = {-50, -50, z, 50, -50, z, 0, 50, z};
        store.model.TriangleInfos[static_cast<std::size_t>(t)] = {t / 10, 1};
    }
    store.model.ModelAllocated = true;
    form.isolation = {1000, -1000, -1000, 1000, -1000, 1000};
    form.LogoMode = false;
    form.ModelLoaded = true;
}

struct PickCase {
    bool allThrough;
    int hidden;  // of 300
};

class PickAtTest : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickAtTest, HidesTrianglesUnderTheBrushByDepth)
{
    const PickCase c = GetParam();
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    h.Frame();
    StackTriangles(*h.form, 300);
    h.form->DeleteToolOpen = true;
    h.form->deleteBrush.DeleteAllThrough = c.allThrough;
    h.form->PickAt(h.form->Panel1->width() / 2, h.form->Panel1->height() / 2);
    EXPECT_EQ(CountTriangles(h.form->store) - CountVisibleTriangles(h.form->store), c.hidden);
    EXPECT_EQ(h.form->store.DeletedIndexCount, c.hidden);
    if (!c.allThrough) {
        // Only the triangles on the viewer's side of the box centre (z > 0) count as in front.
        for (int t = 0; t < 300; ++t) {
            const TriangleInfo info = h.form->store.model.TriangleInfos[static_cast<std::size_t>(t)];
            EXPECT_EQ(info.Visible, t - 149 > 0 ? 0 : 1) << "triangle " << t;
        }
    }
    // A second stroke lists only what it hid itself; undo then restores exactly that.
    FreeIndexList(h.form->store);
    h.form->deleteBrush.DeleteAllThrough = true;
    h.form->PickAt(h.form->Panel1->width() / 2, h.form->Panel1->height() / 2);
    EXPECT_EQ(h.form->store.DeletedIndexCount, 300 - c.hidden);
}

INSTANTIATE_TEST_SUITE_P(Table, PickAtTest, ::testing::Values(PickCase{false, 150}, PickCase{true, 300}));

TEST(TgtMainForm, PickOverBackgroundChangesNothingAndRebuildBrushRestores)
{
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    h.Frame();
    StackTriangles(*h.form, 10);
    h.form->DeleteToolOpen = true;
    h.form->deleteBrush.DeleteAllThrough = true;
    h.form->PickAt(4, 4);
    EXPECT_EQ(CountVisibleTriangles(h.form->store), 10);
    h.form->PickAt(h.form->Panel1->width() / 2, h.form->Panel1->height() / 2);
    EXPECT_EQ(CountVisibleTriangles(h.form->store), 0);
    h.form->deleteBrush.RebuildBrush = true;
    const int listed = h.form->store.DeletedIndexCount;
    h.form->PickAt(h.form->Panel1->width() / 2, h.form->Panel1->height() / 2);
    EXPECT_EQ(CountVisibleTriangles(h.form->store), 10);
    EXPECT_EQ(h.form->store.DeletedIndexCount, listed);
}

struct CaptureCase {
    bool bitmap;
    const char* name;
    int tolerance;
};

class CaptureTest : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(CaptureTest, WritesTheViewAsShown)
{
    const CaptureCase c = GetParam();
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    h.dialogs.answers.push_back(h.CopyOfSampleScan());
    h.form->OpenScan1->trigger();
    ASSERT_TRUE(h.form->ModelLoaded);
    const QImage shown = h.Frame();
    const std::filesystem::path target = h.temp.Path() / c.name;
    h.form->SnapshotFileName = QString::fromStdString(target.string());
    h.form->CaptureAsBitmap = c.bitmap;
    h.form->CaptureQuality = 100;
    h.form->CaptureRequested = true;
    h.Frame();
    EXPECT_FALSE(h.form->CaptureRequested);
    EXPECT_EQ(h.form->PanelText(2).toStdString(), " Saving Graphics Image Completed: " + target.string());
    const QImage saved(QString::fromStdString(target.string()), c.bitmap ? "BMP" : "JPEG");
    ASSERT_FALSE(saved.isNull());
    ASSERT_EQ(saved.size(), shown.size());
    const QPoint probes[] = {{shown.width() / 2, shown.height() / 2}, {3, 3}, {3, shown.height() - 4},
                             {shown.width() - 4, shown.height() / 2}};
    for (const QPoint& p : probes)
        EXPECT_LE(ChannelDistance(saved.pixel(p), shown.pixel(p)), c.tolerance)
            << p.x() << "," << p.y() << " " << h.Keep(saved, "saved") << " " << h.Keep(shown, "shown");
}

INSTANTIATE_TEST_SUITE_P(Table, CaptureTest, ::testing::Values(
    CaptureCase{true, "shot.bmp", kFlatTolerance}, CaptureCase{false, "shot.jpg", kJpegTolerance}));

struct ClosePromptCase {
    bool saveFirst;
    std::vector<MessageAnswer> answers;
    const char* firstQuestion;
    bool closes;
    int saveDialogs;
};

class ClosePromptTest : public ::testing::TestWithParam<ClosePromptCase> {};

TEST_P(ClosePromptTest, ProtectsUnsavedWork)
{
    const ClosePromptCase c = GetParam();
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    h.dialogs.answers.push_back(h.CopyOfSampleScan());
    h.form->OpenScan1->trigger();
    ASSERT_TRUE(h.form->ModelLoaded);
    if (c.saveFirst) {
        h.dialogs.answers.push_back(QString::fromStdString((h.temp.Path() / "m.stl").string()));
        h.form->ExportModel1->trigger();
        ASSERT_TRUE(h.form->ModelSaved);
    }
    const std::size_t dialogsBefore = h.dialogs.setups.size();
    const std::size_t messagesBefore = h.messages.entries.size();
    for (MessageAnswer a : c.answers)
        h.messages.answers.push_back(a);
    h.form->close();
    ASSERT_GT(h.messages.entries.size(), messagesBefore);
    EXPECT_EQ(h.messages.entries[messagesBefore].text, c.firstQuestion);
    EXPECT_EQ(h.form->isVisible(), !c.closes);
    EXPECT_EQ(static_cast<int>(h.dialogs.setups.size() - dialogsBefore), c.saveDialogs);
}

INSTANTIATE_TEST_SUITE_P(Table, ClosePromptTest, ::testing::Values(
    ClosePromptCase{false, {MessageAnswer::Yes}, "Save Model?", false, 1},
    ClosePromptCase{false, {MessageAnswer::No}, "Save Model?", true, 0},
    ClosePromptCase{false, {MessageAnswer::Cancel}, "Save Model?", false, 0},
    ClosePromptCase{true, {MessageAnswer::Yes}, " Close Harbelt Pelmora 3D Builder?", true, 0},
    ClosePromptCase{true, {MessageAnswer::No}, " Close Harbelt Pelmora 3D Builder?", false, 0}));

TEST(TgtMainForm, FailedSaveLeavesTheModelUnsaved)
{
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    h.dialogs.answers.push_back(h.CopyOfSampleScan());
    h.form->OpenScan1->trigger();
    ASSERT_TRUE(h.form->ModelLoaded);
    h.dialogs.answers.push_back(QString::fromStdString((h.temp.Path() / "missing" / "m.kmf").string()));
    h.form->SaveModel1->trigger();
    EXPECT_FALSE(h.form->ModelSaved);
    h.messages.answers.push_back(MessageAnswer::Cancel);
    h.form->close();
    EXPECT_EQ(h.messages.entries.back().text, "Save Model?");
    EXPECT_TRUE(h.form->isVisible());
}

TEST(TgtMainForm, PriorityRefusalIsReportedAndMarksStay)
{
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    h.desktop.refusePriorityAboveNormal = true;
    h.form->High1->trigger();
    EXPECT_TRUE(h.form->Normal1->isChecked());
    EXPECT_FALSE(h.form->High1->isChecked());
    EXPECT_NE(h.form->PanelText(2).indexOf("Not Changed"), -1);
    h.messages.answers.push_back(MessageAnswer::No);
    h.form->RealTime1->trigger();
    EXPECT_EQ(h.desktop.priorities.size(), 2u);  // start-up's Normal and the refused High
    EXPECT_FALSE(h.form->RealTime1->isChecked());
    EXPECT_TRUE(h.form->Normal1->isChecked());
}

}  // namespace
