#include "builder/app/gtMainFormPM.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QRect>
#include <QWindow>
#include <gtest/gtest.h>

#include "builder/core/gtSurfaceNormalsPM.h"
#include "builder/core/msrScanBuildRoadPM.h"
#include "platform/system/PresenceLock.h"
#include "tests/builder/app/BuilderHarness.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/UnfinishedWriter.h"

using namespace builder;

using namespace common;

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
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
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
    expectedPanel.insert(expectedPanel.end(),
                         {" Preparing to Display 3D Model ", " Build Completed ",
                          "Implementing Render Preferences...", " Build Completed "});
    expectedSplash.insert(expectedSplash.end(), {"Preparing to Display 3D Model", "Build Completed",
                                                 "Implementing Render Preferences...",
                                                 "Build Completed", "Building RSD File Completed"});
    EXPECT_TRUE(InOrder(h.panel1Texts, expectedPanel));
    EXPECT_TRUE(InOrder(splashTexts, expectedSplash));
    // A command-line file closes the splash without the 800 ms look.
    EXPECT_EQ(std::count(h.sleeper.pauses.begin(), h.sleeper.pauses.end(), 800), 0);

    EXPECT_TRUE(h.form->Core().State().ModelLoaded);
    EXPECT_FALSE(h.form->Core().ModelSaved());
    EXPECT_FALSE(h.form->Core().State().LogoMode);
    EXPECT_FALSE(h.form->Core().State().ModelFromKmf);
    EXPECT_FALSE(h.form->CommandLineFilePending());
    EXPECT_FALSE(h.form->SplashActive());
    EXPECT_EQ(h.form->windowTitle(), "Harbelt Pelmora 3D Builder  cup.rsd");
    EXPECT_GT(CountTriangles(h.form->Core().State().store), 1000);
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;

    const QImage frame = h.Frame();
    EXPECT_GT(ModelContrast(frame), 30) << h.Keep(frame, "model");
}

// The command-line file's questions and boxes sit over the window they are about: it opens only
// once the window is on screen, not from inside its show handler.
TEST(TgtMainForm, CommandLineFileOpensOnceTheWindowIsOnScreen)
{
    BuilderHarness h;
    h.Start(h.CopyOfSampleScan());
    bool buildStarted = false;
    bool exposedWhenBuildStarted = false;
    QObject::connect(h.form.get(), &TgtMainForm::PanelTextChanged, h.form.get(),
                     [&](int panel, const QString& text) {
                         if (panel != 1 || buildStarted ||
                             text.toStdString() != kScanBuildSteps[0].statusText)
                             return;
                         buildStarted = true;
                         const QWindow* window = h.form->windowHandle();
                         exposedWhenBuildStarted = window != nullptr && window->isExposed();
                     });
    ASSERT_TRUE(h.Show());
    ASSERT_TRUE(buildStarted);
    EXPECT_TRUE(exposedWhenBuildStarted);
    EXPECT_TRUE(h.form->Core().State().ModelLoaded);
}

// A file that cannot be shown leaves the logo, and the caption names no file.
TEST(TgtMainForm, ARefusedFileLeavesTheCaptionWithoutAFile)
{
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    h.dialogs.answers.push_back(h.CopyOfSampleScan());
    Child<QAction>(*h.form, "OpenScan1")->trigger();
    ASSERT_EQ(h.form->windowTitle().toStdString(), "Harbelt Pelmora 3D Builder  cup.rsd");
    for (QAction* open :
         {Child<QAction>(*h.form, "OpenScan1"), Child<QAction>(*h.form, "OpenModel1")}) {
        const std::string name =
            open == Child<QAction>(*h.form, "OpenScan1") ? "broken.rsd" : "broken.kmf";
        SCOPED_TRACE(name);
        WriteFileBytes(h.temp.Path() / name, "not a scan\r\n");
        h.messages.answers.push_back(MessageAnswer::No); // the model before it goes unsaved
        h.dialogs.answers.push_back(QString::fromStdString((h.temp.Path() / name).string()));
        open->trigger();
        EXPECT_FALSE(h.form->Core().State().ModelLoaded);
        EXPECT_TRUE(h.form->Core().State().LogoMode);
        EXPECT_EQ(h.form->windowTitle().toStdString(), "Harbelt Pelmora 3D Builder");
        // Back to a model for the next file.
        h.dialogs.answers.push_back(h.CopyOfSampleScan(
            "cup" + std::to_string(open == Child<QAction>(*h.form, "OpenScan1")) + ".rsd"));
        Child<QAction>(*h.form, "OpenScan1")->trigger();
        ASSERT_TRUE(h.form->Core().State().ModelLoaded);
    }
}

bool BuilderPresent(const std::filesystem::path& locks)
{
    const Result<bool> present = platform::IsPresent(locks, "TgtMainForm");
    EXPECT_TRUE(present.status.ok) << present.status.message;
    return present.value;
}

// A builder started while another one runs holds the presence as well, so the update checker
// still sees it once the first has ended; it lets go when it closes.
TEST(TgtMainForm, ASecondInstanceHoldsThePresenceBesideTheFirst)
{
    BuilderHarness h;
    const std::filesystem::path locks = h.temp.Path() / "locks";
    platform::PresenceLock firstInstance;
    ASSERT_TRUE(firstInstance.Acquire(locks, "TgtMainForm").ok);
    h.Start();
    ASSERT_TRUE(h.Show());
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
    firstInstance.Release();
    EXPECT_TRUE(BuilderPresent(locks)) << "the update checker no longer sees the running builder";
    h.form->FormClose();
    EXPECT_FALSE(BuilderPresent(locks));
}

TEST(TgtMainForm, AFolderThatRefusesThePresenceLockIsReportedAndTheBuilderRunsOn)
{
    BuilderHarness h;
    SmallFileSystem readOnly(h.temp.Path() / "ro-locks", 64 * 1024);
    if (!readOnly.Mounted() || !readOnly.MakeReadOnly())
        GTEST_SKIP() << "cannot mount a read-only file system here";
    h.services.presenceFolder = h.temp.Path() / "ro-locks";
    h.Start();
    ASSERT_TRUE(h.Show());

    ASSERT_EQ(h.messages.entries.size(), 1u) << "the failed presence lock was not reported";
    const RecordingMessageSink::Entry& box = h.messages.entries.front();
    EXPECT_EQ(box.icon, MessageIcon::Warning);
    EXPECT_NE(box.text.find("Pelmora Update cannot tell that this program is running."),
              std::string::npos)
        << box.text;
    EXPECT_NE(box.text.find("ro-locks/TgtMainForm.lock"), std::string::npos) << box.text;
    EXPECT_TRUE(h.form->isVisible());
}

// A picture renamed to ".rsd": the boxes and the status bar say so in readable words, and the
// caption never names the file that did not open.
TEST(TgtMainForm, APictureOpenedAsAScanIsReportedReadablyAndNotNamedInTheCaption)
{
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    h.dialogs.answers.push_back(h.CopyOfSampleScan());
    Child<QAction>(*h.form, "OpenScan1")->trigger();
    ASSERT_TRUE(h.form->Core().State().ModelLoaded);
    h.messages.entries.clear();

    const std::filesystem::path junk = h.temp.Path() / "junk.rsd";
    WriteFileBytes(junk, std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01"
                                     "\x00\x01\x00\x00\xff\xdb\x00\x43\x00\x08\x06\x06",
                                     28));
    h.messages.answers.push_back(MessageAnswer::No); // the model before it goes unsaved
    h.dialogs.answers.push_back(QString::fromStdString(junk.string()));
    Child<QAction>(*h.form, "OpenScan1")->trigger();

    EXPECT_FALSE(h.form->Core().State().ModelLoaded);
    EXPECT_FALSE(h.form->windowTitle().contains("junk"));
    std::vector<QString> shown{h.form->PanelText(1), h.form->PanelText(2)};
    for (const auto& entry : h.messages.entries)
        shown.push_back(QString::fromUtf8(entry.text.data(), qsizetype(entry.text.size())));
    bool saidWhy = false;
    for (const QString& text : shown) {
        EXPECT_FALSE(text.contains(QChar(0xFFFD))) << text.toStdString();
        saidWhy = saidWhy || text.contains("junk.rsd is not a raw scan file");
    }
    EXPECT_TRUE(saidWhy) << h.messages.entries.front().text;
}

struct CommandLineCase {
    const char* argument; // file name in the test's folder; "" for none
    const char* box;      // the warning shown, or nullptr
    bool modelLoaded;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, ChoosesTheRoadByExactExtension)
{
    const CommandLineCase c = GetParam();
    BuilderHarness h;
    h.Start(h.CopyOfSampleScan(c.argument));
    ASSERT_TRUE(h.Show());
    EXPECT_EQ(h.form->Core().State().ModelLoaded, c.modelLoaded);
    EXPECT_EQ(h.form->Core().State().LogoMode, !c.modelLoaded);
    if (c.box == nullptr) {
        EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
    } else {
        ASSERT_EQ(h.messages.entries.size(), 1u);
        EXPECT_EQ(h.messages.entries[0].text, c.box);
        EXPECT_EQ(h.messages.entries[0].icon, MessageIcon::Warning);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"scan.rsd", nullptr, true}, CommandLineCase{"scan.RSD", nullptr, true},
        CommandLineCase{"scan.Rsd", "File Format .Rsd Not Supported for Import", false},
        CommandLineCase{"scan.stl", "File Format .stl Not Supported for Import", false},
        CommandLineCase{"scan", "File Format  Not Supported for Import", false}));

TEST(TgtMainForm, SavedModelOpensFromTheCommandLine)
{
    BuilderHarness first;
    first.Start(first.CopyOfSampleScan());
    ASSERT_TRUE(first.Show());
    ASSERT_TRUE(first.form->Core().State().ModelLoaded);
    const int triangles = CountTriangles(first.form->Core().State().store);

    const std::filesystem::path kmf = first.temp.Path() / "cup.kmf";
    first.dialogs.answers.push_back(QString::fromStdString(kmf.string()));
    Child<QAction>(*first.form, "SaveModel1")->trigger();
    ASSERT_TRUE(std::filesystem::exists(kmf));
    EXPECT_TRUE(first.form->Core().ModelSaved());

    BuilderHarness second;
    const std::filesystem::path copy = second.temp.Path() / "cup.KMF";
    std::filesystem::copy_file(kmf, copy);
    second.Start(QString::fromStdString(copy.string()));
    ASSERT_TRUE(second.Show());
    EXPECT_TRUE(second.form->Core().State().ModelLoaded);
    EXPECT_TRUE(second.form->Core().State().ModelFromKmf);
    EXPECT_TRUE(second.form->Core().ModelSaved()); // the file holds the model
    EXPECT_EQ(CountTriangles(second.form->Core().State().store), triangles);
    EXPECT_FALSE(std::filesystem::exists(second.temp.Path() / "Pelmora3DScanner" / "data" / "tf"));
    const QImage frame = second.Frame();
    EXPECT_GT(ModelContrast(frame), 30) << second.Keep(frame, "kmf");
}

// The box round the clearly green pixels of `frame` inside `area` (empty: none).
QRect GreenPixels(const QImage& frame, const QRect& area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = frame.pixel(x, y);
            if (qGreen(c) > qRed(c) + 40 && qGreen(c) > qBlue(c) + 40)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

TEST(TgtMainForm, LogoSceneShowsAtStartAndAfterCloseModel)
{
    BuilderHarness h;
    h.Start();
    // Large enough for the whole logo: the plate lies 175 units below the centre.
    ASSERT_TRUE(h.Show(900, 720));
    EXPECT_TRUE(h.form->Core().State().LogoMode);
    const QImage logo = h.Frame();
    const int plateY = logo.height() / 2 + 175;
    ASSERT_LT(plateY, logo.height());
    const QRgb plate = logo.pixel(logo.width() / 2, plateY);
    EXPECT_GT(ChannelDistance(plate, logo.pixel(3, plateY)), 20) << h.Keep(logo, "logo");
    // The mark turns above the plate, in the Surface colour over the background.
    const QRgb mark = logo.pixel(logo.width() / 2 - 20, logo.height() / 2 - 40);
    EXPECT_GT(qGreen(mark), qRed(mark) + 20) << h.Keep(logo, "logo");
    // The plate's picture stands upright at its own proportions: the turntable's object is
    // about two and a half times as high as it is wide.
    const QRect plateFace(logo.width() / 2 - 200, plateY - 69, 400, 138);
    const QRect object = GreenPixels(logo, plateFace);
    ASSERT_FALSE(object.isEmpty()) << h.Keep(logo, "logo");
    EXPECT_GT(object.height(), 2 * object.width()) << h.Keep(logo, "logo");
    EXPECT_LT(object.height(), 3 * object.width()) << h.Keep(logo, "logo");
    EXPECT_EQ(h.form->windowTitle().toStdString(), "Harbelt Pelmora 3D Builder");

    ASSERT_TRUE(h.OpenSampleScan());
    h.Frame();
    h.form->Core().MarkModelSaved(true); // closed without the question
    Child<QAction>(*h.form, "CloseModel1")->trigger();
    EXPECT_TRUE(h.form->Core().State().LogoMode);
    EXPECT_FALSE(h.form->Core().State().ModelLoaded);
    EXPECT_FALSE(h.form->Core().State().store.model.ModelAllocated);
    // Nothing of the model's view stays: the logo is drawn as at start, and the caption no
    // longer names the closed file.
    const QImage after = h.Frame();
    EXPECT_TRUE(after == logo) << h.Keep(logo, "logo") << " " << h.Keep(after, "after-close");
    EXPECT_EQ(h.form->windowTitle().toStdString(), "Harbelt Pelmora 3D Builder");
    // Close Model while the logo shows does nothing.
    Child<QAction>(*h.form, "CloseModel1")->trigger();
    EXPECT_TRUE(h.form->Core().State().LogoMode);
}

TEST(TgtMainForm, ScanFileCutShortOpensAndSaysHowManyPointsItHeld)
{
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    const std::filesystem::path cut = h.temp.Path() / "cut.rsd";
    std::string text = ReadFileBytes(SampleScan());
    for (int line = 0; line < 25; ++line)
        text.erase(text.rfind('\n', text.size() - 2) + 1);
    WriteFileBytes(cut, text);
    h.dialogs.answers.push_back(QString::fromStdString(cut.string()));
    Child<QAction>(*h.form, "OpenScan1")->trigger();

    EXPECT_TRUE(h.form->Core().State().ModelLoaded);
    EXPECT_GT(CountTriangles(h.form->Core().State().store), 1000);
    const int32_t declared = h.form->Core().State().store.header.PointCount;
    const std::string expected = "Scan File Incomplete: " + std::to_string(declared - 25) + " of " +
                                 std::to_string(declared) + " Points Read";
    ASSERT_EQ(h.messages.entries.size(), 1u);
    EXPECT_EQ(h.messages.entries[0].text, expected);
    EXPECT_EQ(h.messages.entries[0].icon, MessageIcon::Warning);
    EXPECT_EQ(h.form->PanelText(2).toStdString(), " " + expected);

    // The whole scan says nothing of the kind.
    h.messages.entries.clear();
    h.form->Core().MarkModelSaved(true);
    h.dialogs.answers.push_back(h.CopyOfSampleScan());
    Child<QAction>(*h.form, "OpenScan1")->trigger();
    EXPECT_TRUE(h.form->Core().State().ModelLoaded);
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
}

TEST(TgtMainForm, OpenScanDialogRefusesUpperCaseExtension)
{
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    const std::filesystem::path upper = h.temp.Path() / "scan.RSD";
    std::filesystem::copy_file(SampleScan(), upper);
    h.dialogs.answers.push_back(QString::fromStdString(upper.string()));
    Child<QAction>(*h.form, "OpenScan1")->trigger();
    ASSERT_EQ(h.messages.entries.size(), 1u);
    EXPECT_EQ(h.messages.entries[0].text, "File Not recognized as RSD File");
    EXPECT_FALSE(h.form->Core().State().ModelLoaded);
    ASSERT_EQ(h.dialogs.setups.size(), 1u);
    EXPECT_EQ(h.dialogs.setups[0].title, "Open Scan");
}

TEST(TgtMainForm, EachRenderModeDrawsTheSamePicture)
{
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    ASSERT_TRUE(h.OpenSampleScan());
    ASSERT_TRUE(h.form->Core().State().gl.VboSupported);

    std::vector<QImage> frames;
    for (int mode : {0, 1, 2, 3}) {
        if (mode == 2)
            h.messages.answers.push_back(MessageAnswer::Yes);
        h.dp->ComboBox1->setCurrentIndex(mode);
        ASSERT_EQ(h.form->RenderMode(), mode);
        frames.push_back(h.Frame());
        // A mode keeps only its own structure.
        EXPECT_EQ(h.form->Core().State().gl.VertexArraysBuilt, mode == 1);
        EXPECT_EQ(h.form->Core().State().gl.VbosCreated, mode == 3);
        EXPECT_EQ(h.form->Core().State().gl.ModelListCompiled, mode == 2);
    }
    // The buffer objects once more, without the triangles that cover no pixel centre.
    h.form->View().SetCoveringDraw(true);
    h.form->View().CoveringDrawMinTriangles = 0;
    frames.push_back(h.Frame());
    ASSERT_GT(h.form->View().CoveringDrawnTriangles(), 0);
    ASSERT_GT(ModelContrast(frames[0]), 30) << h.Keep(frames[0], "immediate");
    for (std::size_t m = 1; m < frames.size(); ++m) {
        int differing = 0;
        for (int y = 0; y < frames[0].height(); ++y)
            for (int x = 0; x < frames[0].width(); ++x)
                differing += ChannelDistance(frames[0].pixel(x, y), frames[m].pixel(x, y)) >
                             kModeChannelTolerance;
        EXPECT_LT(differing, kModeDifferenceShare * frames[0].width() * frames[0].height())
            << "mode " << m << ": " << h.Keep(frames[m], "mode" + std::to_string(m));
    }
}

// Makes `count` triangles the shown model, each filled in by fill(index, corners, normal, info),
// with the end mark after them and an isolation box that keeps them all.
template <class Fill> void ShowTriangles(TgtMainForm& form, std::size_t count, Fill&& fill)
{
    TriangleModel& model = form.Core().State().store.model;
    form.Core().State().store.header.ScanType = 2;
    model.ModelVertices.assign(count + 1, TriangleVertices{});
    model.FaceNormals.assign(count + 1, FaceNormal{});
    model.TexCoords.assign(count + 1, TriangleTexCoords{});
    model.TriangleInfos.assign(count + 1, TriangleInfo{});
    for (std::size_t i = 0; i < count; ++i)
        fill(i, model.ModelVertices[i], model.FaceNormals[i], model.TriangleInfos[i]);
    model.ModelAllocated = true;
    form.Core().State().isolation = {1000, -1000, -1000, 1000, -1000, 1000};
    form.Core().State().LogoMode = false;
    form.Core().State().ModelLoaded = true;
}

// Two triangles beside each other in the plane z = 0: the left one wound to face the viewer
// with its normal toward the viewer, the right one wound to face away with its normal away from
// the viewer. Two-sided lighting lights the right one's back with the back material and the
// reversed normal, so it faces the light too but is not in the surface colour.
void FacingPair(TgtMainForm& form)
{
    ShowTriangles(
        form, 2,
        [](std::size_t i, TriangleVertices& corners, FaceNormal& normal, TriangleInfo& info) {
            // Tilted a little, so the specular highlight shows without saturating the front.
            corners = i == 0 ? TriangleVertices{-100, -40, 0, -20, -40, 0, -60, 40, 0}
                             : TriangleVertices{20, -40, 0, 60, 40, 0, 100, -40, 0};
            normal = i == 0 ? FaceNormal{0, 0.2, 0.98} : FaceNormal{0, 0.2, -0.98};
            info = {static_cast<int32_t>(i), 1};
        });
    form.Core().State().store.settings.ColorSettings.Surface = {0.2, 0.6, 0.3, 1.0, 0.2, 0};
}

struct ShadedCase {
    bool gloss;
    int texture; // 0 none, 1 decal, 2 modulate
    const char* name;
};

class ShadedModeTest : public ::testing::TestWithParam<ShadedCase> {};

TEST_P(ShadedModeTest, ArrayModesLightBothSidesAsImmediateDrawing)
{
    const ShadedCase c = GetParam();
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    FacingPair(*h.form);
    if (c.gloss)
        h.form->ToggleGloss();
    if (c.texture != 0) {
        // One colour all over, so the probes do not depend on where the coordinates fall.
        const std::vector<uint8_t> rgb = {200, 40, 90, 200, 40, 90, 200, 40, 90, 200, 40, 90};
        Child<QOpenGLWidget>(*h.form, "Panel1")->makeCurrent();
        glBindTexture(GL_TEXTURE_2D, h.form->Core().State().gl.TextureNames[3]);
        UploadTextureRgb(rgb, 2, 2, GL_MODULATE);
        glBindTexture(GL_TEXTURE_2D, 0);
        Child<QOpenGLWidget>(*h.form, "Panel1")->doneCurrent();
        h.form->Core().State().ModelTextureLoaded = true;
        (c.texture == 1 ? Child<QAction>(*h.form, "Decal1") : Child<QAction>(*h.form, "Modulate1"))
            ->trigger();
        ASSERT_FALSE(Child<QAction>(*h.form, "NoTexture1")->isChecked());
    }
    std::vector<QImage> frames;
    for (int mode : {0, 1, 3}) {
        h.dp->ComboBox1->setCurrentIndex(mode);
        ASSERT_EQ(h.form->RenderMode(), mode);
        frames.push_back(h.Frame());
    }
    // The buffer objects without the triangles that cover no pixel centre: the light, material,
    // colour and texture are the same.
    h.form->View().SetCoveringDraw(true);
    h.form->View().CoveringDrawMinTriangles = 0;
    frames.push_back(h.Frame());
    ASSERT_EQ(h.form->View().CoveringDrawnTriangles(), 2);
    // The centroids of the two triangles, one model unit a pixel from the panel's centre.
    const QImage& immediate = frames[0];
    const QPoint front(immediate.width() / 2 - 60, immediate.height() / 2 + 13);
    const QPoint back(immediate.width() / 2 + 60, immediate.height() / 2 + 13);
    const QPoint corner(3, 3);
    ASSERT_GT(ChannelDistance(immediate.pixel(front), immediate.pixel(corner)), 30)
        << h.Keep(immediate, "immediate");
    ASSERT_GT(ChannelDistance(immediate.pixel(back), immediate.pixel(corner)), 30)
        << h.Keep(immediate, "immediate");
    // Decal paints both sides in the texture's colour; otherwise the two sides differ.
    if (c.texture != 1) {
        ASSERT_GT(ChannelDistance(immediate.pixel(front), immediate.pixel(back)), 30)
            << h.Keep(immediate, "immediate");
    }
    for (std::size_t m = 1; m < frames.size(); ++m) {
        for (const QPoint& probe : {front, back})
            EXPECT_LE(ChannelDistance(immediate.pixel(probe), frames[m].pixel(probe)),
                      kModeChannelTolerance)
                << "mode index " << m << " at " << probe.x() << "," << probe.y() << ": "
                << h.Keep(frames[m], "mode" + std::to_string(m)) << " "
                << h.Keep(immediate, "immediate");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShadedModeTest,
    ::testing::Values(ShadedCase{false, 0, "Plain"}, ShadedCase{true, 0, "Gloss"},
                      ShadedCase{false, 1, "Decal"}, ShadedCase{true, 1, "GlossDecal"},
                      ShadedCase{false, 2, "Modulate"}, ShadedCase{true, 2, "GlossModulate"}),
    [](const ::testing::TestParamInfo<ShadedCase>& param) {
        return std::string(param.param.name);
    });

// A ball of radius 60 model units (pixels, in the default view) in a fine latitude and
// longitude mesh, with a hole cut where it faces the viewer and a little up: through it the
// inside shows, back faces lit with the back material. Nearly all triangles are far smaller
// than a pixel.
void FineOpenBall(TgtMainForm& form, int rings, int segments)
{
    constexpr double kPi = 3.14159265358979323846;
    constexpr double radius = 60;
    auto point = [&](int ring, int segment) {
        const double lat = kPi * ring / rings - kPi / 2, lon = 2 * kPi * segment / segments;
        return std::array<double, 3>{radius * std::cos(lat) * std::sin(lon), radius * std::sin(lat),
                                     radius * std::cos(lat) * std::cos(lon)};
    };
    std::vector<std::array<std::array<double, 3>, 3>> triangles;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const auto a = point(r, s), b = point(r, s + 1), c = point(r + 1, s + 1),
                       d = point(r + 1, s);
            triangles.push_back({a, b, c});
            triangles.push_back({a, c, d});
        }
    std::erase_if(triangles, [](const auto& t) {
        const double y = (t[0][1] + t[1][1] + t[2][1]) / 3, z = (t[0][2] + t[1][2] + t[2][2]) / 3;
        return 0.5 * y + 0.87 * z > 0.7 * radius;
    });
    ShowTriangles(
        form, triangles.size(),
        [&](std::size_t i, TriangleVertices& corners, FaceNormal& normal, TriangleInfo& info) {
            const auto& t = triangles[i];
            corners = {t[0][0], t[0][1], t[0][2], t[1][0], t[1][1],
                       t[1][2], t[2][0], t[2][1], t[2][2]};
            normal = FaceNormalOf(corners);
            info = {static_cast<int32_t>(i % 1000), 1};
        });
    form.Core().State().store.settings.ColorSettings.Surface = {0.2, 0.6, 0.3, 1.0, 0.2, 0};
}

// Large models are drawn without the triangles that cover no pixel centre: on the view's one
// context, or in slices on several contexts at once. Neither may change a single pixel.
enum class LargeModelDraw { OneContext, Slices };

// Sets the view to draw large models as `how` says; false when this machine cannot draw in
// slices (a graphics card, or fewer than three cores).
bool UseLargeModelDraw(BuilderHarness& h, LargeModelDraw how)
{
    const bool slices = how == LargeModelDraw::Slices;
    return h.form->View().SetDrawThreads(slices) == slices;
}

class LargeModelDrawTest : public ::testing::TestWithParam<LargeModelDraw> {};

TEST_P(LargeModelDrawTest, LeavesOutOnlyTrianglesThatColourNoPixel)
{
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    if (!UseLargeModelDraw(h, GetParam()))
        GTEST_SKIP()
            << "this machine cannot draw in slices (needs a processor renderer and three cores)";
    FineOpenBall(*h.form, 300, 400);
    h.form->ToggleGloss();
    h.form->View().SetCoveringDraw(true);
    h.form->View().CoveringDrawMinTriangles = std::numeric_limits<int32_t>::max();
    // Into buffer objects from another mode: the buffers are built at the next paint.
    h.dp->ComboBox1->setCurrentIndex(0);
    h.dp->ComboBox1->setCurrentIndex(3);
    const QImage whole = h.Frame();
    ASSERT_TRUE(h.form->Core().State().gl.VbosCreated);
    ASSERT_FALSE(h.form->Core().State().gl.VertexCopy.empty());
    ASSERT_FALSE(h.form->View().DrawThreadsRunning());
    const int64_t triangles = h.form->Core().State().gl.VboTriangleCount;
    ASSERT_GT(triangles, 200000);
    ASSERT_GT(ModelContrast(whole), 30) << h.Keep(whole, "whole");
    h.form->View().CoveringDrawMinTriangles = 0;
    const QImage covering = h.Frame();
    const int64_t drawn = h.form->View().CoveringDrawnTriangles();
    EXPECT_EQ(h.form->View().DrawThreadsRunning(), GetParam() == LargeModelDraw::Slices);
    // Switched off, the buffers are built again without the copy and every triangle is drawn.
    h.form->View().SetCoveringDraw(false);
    const QImage everyTriangle = h.Frame();
    ASSERT_TRUE(h.form->Core().State().gl.VertexCopy.empty());

    EXPECT_LT(drawn, triangles / 2);
    EXPECT_GT(drawn, 0);
    EXPECT_TRUE(covering == whole) << h.Keep(covering, "covering") << " " << h.Keep(whole, "whole");
    EXPECT_TRUE(everyTriangle == whole)
        << h.Keep(everyTriangle, "every") << " " << h.Keep(whole, "whole");
}

// What large-model drawing keeps (index lists as large as the model, draw threads with their
// contexts) comes with a large model and goes with it.
TEST_P(LargeModelDrawTest, ComesWithALargeModelAndGoesWithIt)
{
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    if (!UseLargeModelDraw(h, GetParam()))
        GTEST_SKIP()
            << "this machine cannot draw in slices (needs a processor renderer and three cores)";
    h.Frame();
    EXPECT_FALSE(h.form->View().DrawThreadsRunning()) << "the logo scene";
    FineOpenBall(*h.form, 60, 80);
    h.form->View().SetCoveringDraw(true);
    h.dp->ComboBox1->setCurrentIndex(0);
    h.dp->ComboBox1->setCurrentIndex(3);
    h.Frame();
    EXPECT_FALSE(h.form->View().DrawThreadsRunning()) << "a model below the threshold";
    EXPECT_EQ(h.form->View().CoveringDrawnTriangles(), 0);
    h.form->View().CoveringDrawMinTriangles = 0;
    h.Frame();
    ASSERT_GT(h.form->View().CoveringDrawnTriangles(), 0);
    EXPECT_EQ(h.form->View().DrawThreadsRunning(), GetParam() == LargeModelDraw::Slices);
    h.form->CloseModel();
    h.Frame();
    EXPECT_EQ(h.form->View().CoveringDrawnTriangles(), 0);
    EXPECT_FALSE(h.form->View().DrawThreadsRunning());
    EXPECT_FALSE(h.form->Core().State().gl.VbosCreated);
}

INSTANTIATE_TEST_SUITE_P(Table, LargeModelDrawTest,
                         ::testing::Values(LargeModelDraw::OneContext, LargeModelDraw::Slices),
                         [](const ::testing::TestParamInfo<LargeModelDraw>& param) {
                             return param.param == LargeModelDraw::Slices ? "Slices" : "OneContext";
                         });

// A stack of equal triangles over the view's centre, one per depth step from -149 to 150 model
// units (z toward the viewer), so that 300 triangles lie under the brush: more hit records than
// the first select buffer holds.
void StackTriangles(TgtMainForm& form, int count)
{
    ShowTriangles(
        form, static_cast<std::size_t>(count),
        [count](std::size_t i, TriangleVertices& corners, FaceNormal& normal, TriangleInfo& info) {
            const double z = static_cast<int>(i) - count / 2 + 1;
            corners = {-50, -50, z, 50, -50, z, 0, 50, z};
            normal = {0, 0, 1};
            info = {static_cast<int32_t>(i / 10), 1};
        });
}

struct PickCase {
    bool allThrough;
    int hidden; // of 300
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
    h.form->Core().State().DeleteToolOpen = true;
    h.form->Core().State().deleteBrush.DeleteAllThrough = c.allThrough;
    h.form->View().PickAt(Child<QOpenGLWidget>(*h.form, "Panel1")->width() / 2,
                          Child<QOpenGLWidget>(*h.form, "Panel1")->height() / 2);
    EXPECT_EQ(CountTriangles(h.form->Core().State().store) -
                  CountVisibleTriangles(h.form->Core().State().store),
              c.hidden);
    EXPECT_EQ(h.form->Core().State().store.DeletedIndexCount, c.hidden);
    if (!c.allThrough) {
        // Only the triangles on the viewer's side of the box centre (z > 0) count as in front.
        for (int t = 0; t < 300; ++t) {
            const TriangleInfo info =
                h.form->Core().State().store.model.TriangleInfos[static_cast<std::size_t>(t)];
            EXPECT_EQ(info.Visible, t - 149 > 0 ? 0 : 1) << "triangle " << t;
        }
    }
    // A second stroke lists only what it hid itself; undo then restores exactly that.
    FreeIndexList(h.form->Core().State().store);
    h.form->Core().State().deleteBrush.DeleteAllThrough = true;
    h.form->View().PickAt(Child<QOpenGLWidget>(*h.form, "Panel1")->width() / 2,
                          Child<QOpenGLWidget>(*h.form, "Panel1")->height() / 2);
    EXPECT_EQ(h.form->Core().State().store.DeletedIndexCount, 300 - c.hidden);
}

INSTANTIATE_TEST_SUITE_P(Table, PickAtTest,
                         ::testing::Values(PickCase{false, 150}, PickCase{true, 300}));

TEST(TgtMainForm, PickOverBackgroundChangesNothingAndRebuildBrushRestores)
{
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    h.Frame();
    StackTriangles(*h.form, 10);
    h.form->Core().State().DeleteToolOpen = true;
    h.form->Core().State().deleteBrush.DeleteAllThrough = true;
    h.form->View().PickAt(4, 4);
    EXPECT_EQ(CountVisibleTriangles(h.form->Core().State().store), 10);
    h.form->View().PickAt(Child<QOpenGLWidget>(*h.form, "Panel1")->width() / 2,
                          Child<QOpenGLWidget>(*h.form, "Panel1")->height() / 2);
    EXPECT_EQ(CountVisibleTriangles(h.form->Core().State().store), 0);
    h.form->Core().State().deleteBrush.RebuildBrush = true;
    const int listed = h.form->Core().State().store.DeletedIndexCount;
    h.form->View().PickAt(Child<QOpenGLWidget>(*h.form, "Panel1")->width() / 2,
                          Child<QOpenGLWidget>(*h.form, "Panel1")->height() / 2);
    EXPECT_EQ(CountVisibleTriangles(h.form->Core().State().store), 10);
    EXPECT_EQ(h.form->Core().State().store.DeletedIndexCount, listed);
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
    ASSERT_TRUE(h.OpenSampleScan());
    const QImage shown = h.Frame();
    const std::filesystem::path target = h.temp.Path() / c.name;
    h.form->Core().State().SnapshotFileName = target.string();
    h.form->Core().State().CaptureAsBitmap = c.bitmap;
    h.form->Core().State().CaptureQuality = 100;
    h.form->Core().State().CaptureRequested = true;
    h.Frame();
    EXPECT_FALSE(h.form->Core().State().CaptureRequested);
    // The status bar shows the outcome once the paint has ended.
    const std::string completed = " Saving Graphics Image Completed: " + target.string();
    EXPECT_TRUE(BuilderHarness::WaitFor([&] {
        return h.form->PanelText(2).toStdString() == completed;
    })) << h.form->PanelText(2).toStdString();
    const QImage saved(QString::fromStdString(target.string()), c.bitmap ? "BMP" : "JPEG");
    ASSERT_FALSE(saved.isNull());
    ASSERT_EQ(saved.size(), shown.size());
    const QPoint probes[] = {{shown.width() / 2, shown.height() / 2},
                             {3, 3},
                             {3, shown.height() - 4},
                             {shown.width() - 4, shown.height() / 2}};
    for (const QPoint& p : probes)
        EXPECT_LE(ChannelDistance(saved.pixel(p), shown.pixel(p)), c.tolerance)
            << p.x() << "," << p.y() << " " << h.Keep(saved, "saved") << " "
            << h.Keep(shown, "shown");
}

INSTANTIATE_TEST_SUITE_P(Table, CaptureTest,
                         ::testing::Values(CaptureCase{true, "shot.bmp", kFlatTolerance},
                                           CaptureCase{false, "shot.jpg", kJpegTolerance}));

struct RebuildCase {
    bool adjustments;
    std::vector<std::string> texts; // panel 1, in order
    std::vector<int> progress;
    const char* failureBox;
};

class RebuildTest : public ::testing::TestWithParam<RebuildCase> {};

TEST_P(RebuildTest, RebuildsTheShownModelWithItsTextsAndProgress)
{
    const RebuildCase c = GetParam();
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    ASSERT_TRUE(h.OpenSampleScan());
    const int32_t triangles = CountTriangles(h.form->Core().State().store);
    h.form->Core().MarkModelSaved(true); // a rebuild must not ask for a new save by itself
    std::vector<int> progress;
    QObject::connect(h.form.get(), &TgtMainForm::RebuildProgress,
                     [&](int percent) { progress.push_back(percent); });
    auto rebuild = [&] {
        // As the tool windows do: the grid back to the values the build started from.
        RestoreRawGrid(h.form->Core().State().store, false);
        h.panel1Texts.clear();
        progress.clear();
        if (c.adjustments)
            h.form->RebuildAfterAdjustments();
        else
            h.form->RebuildAfterSmoothing();
    };
    rebuild();
    EXPECT_EQ(h.panel1Texts, c.texts);
    EXPECT_EQ(progress, c.progress);
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
    EXPECT_EQ(CountTriangles(h.form->Core().State().store), triangles);
    EXPECT_TRUE(h.form->Core().ModelSaved());
    const QImage frame = h.Frame();
    EXPECT_GT(ModelContrast(frame), 30) << h.Keep(frame, "rebuilt");

    h.form->Core().State().store.header.CameraAngle = 0; // no 3D points can be built from it
    rebuild();
    ASSERT_EQ(h.messages.entries.size(), 1u);
    EXPECT_EQ(h.messages.entries[0].text, c.failureBox);
    EXPECT_EQ(h.messages.entries[0].icon, MessageIcon::Error);
    EXPECT_TRUE(std::find(progress.begin(), progress.end(), 100) == progress.end());
    // The box's text is fixed; the reason is in the status bar.
    EXPECT_EQ(
        h.form->PanelText(2).toStdString(),
        " The scan's camera angle of 0 degrees gives no depth; no 3D points can be built from it.");
}

INSTANTIATE_TEST_SUITE_P(
    Table, RebuildTest,
    ::testing::Values(RebuildCase{false,
                                  {" Building 3D Data ", " Triangulating 3D Data ",
                                   " Reseting Model Around Origin ", " Setting Surface Normals ",
                                   " Preparing to Display 3D Model ", " Build Completed "},
                                  {100},
                                  "Smoothing Model Data Failed"},
                      RebuildCase{true,
                                  {" Patching Open Areas  ", " Building 3D Data ",
                                   " Triangulating 3D Data ", " Reseting Model Around Origin ",
                                   " Setting Surface Normals ", " Averaging Surface Normals ",
                                   " Preparing to Display 3D Model ", " Build Completed "},
                                  {0, 10, 20, 30, 40, 50, 60, 70, 100},
                                  "Model Data Adjustments Failed"}));

} // namespace

namespace {

// What a writer killed half-way left, in the data root or in any folder of the user's, goes at
// the next start; a running writer's file stays, and so does a user's file only named alike.
TEST(TgtMainForm, AStartRemovesWhatAKilledWriterLeftAndNothingElse)
{
    BuilderHarness h;
    const std::filesystem::path journal = h.temp.Path() / "unfinished";
    const std::filesystem::path models = h.temp.Path() / "models";
    const std::filesystem::path settings = h.temp.Path() / "Pelmora3DScanner" / "settings";
    std::filesystem::create_directories(models);
    std::filesystem::create_directories(settings);
    ASSERT_EQ(mkdir(journal.c_str(), 0700), 0);
    WriteFileBytes(models / "cup.kmf.tmp-x8Kq2L", "the user's");
    const std::set<std::string> modelsBefore = NamesIn(models);
    const std::set<std::string> settingsBefore = NamesIn(settings);
    ASSERT_TRUE(KillWriterHalfWay("named", journal, models));
    ASSERT_TRUE(KillWriterHalfWay("batch-closed", journal, settings));
    ASSERT_NE(NamesIn(models), modelsBefore);
    ASSERT_NE(NamesIn(settings), settingsBefore);

    const std::filesystem::path running = h.temp.Path() / "running";
    std::filesystem::create_directories(running);
    ASSERT_TRUE(KillWriterHalfWay("named", journal, running, [&] {
        h.Start();
        EXPECT_EQ(NamesIn(models), modelsBefore);
        EXPECT_EQ(NamesIn(settings), settingsBefore);
        EXPECT_EQ(NamesIn(running).size(), 1u) << "a running writer's file stays";
    }));
    EXPECT_EQ(ReadFileBytes(models / "cup.kmf.tmp-x8Kq2L"), "the user's");
}

// A journal folder that others may write to is not used: the builder's saves go unrecorded,
// and status panel 2 says so once start-up is done.
TEST(TgtMainForm, SaysInTheStatusBarThatItsSavesGoUnrecorded)
{
    BuilderHarness h;
    const std::filesystem::path journal = h.temp.Path() / "unfinished";
    ASSERT_EQ(mkdir(journal.c_str(), 0700), 0);
    ASSERT_EQ(chmod(journal.c_str(), 0777), 0);
    h.Start();
    ASSERT_TRUE(h.Show());
    EXPECT_EQ(h.form->PanelText(2).toStdString(),
              " Unfinished Saves Are Not Recorded: " + journal.string() +
                  " is open to other users.");
}

} // namespace
