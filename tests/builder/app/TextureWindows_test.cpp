/*
 * Checks how the builder puts a picture onto the model and keeps it there. This covers the Load
 * Texture rules on extensions, scan type and unreadable or oversize pictures, and the Adjust
 * Texture window's flips, turn and vertical offset. It also covers rebuilds, saving and reopening
 * a model file, export of the texture picture, and the shader window's environment map and
 * material buttons. The TexturedBuilder fixture opens the sample scan, and helpers write pictures
 * into the harness's temporary folder, queue their paths as the next file dialog answer and then
 * trigger the menu action. Results are read from the core state, the square RGB texture buffer,
 * the picture kept under data/tp, the status panels, the message log and rendered frames.
 */
#include "builder/app/taTextureAdjustmentFormPM.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

#include "builder/app/ssShaderSettingsFormPM.h"
#include "builder/core/ModelTextureBuffers.h"
#include "tests/builder/app/BuilderHarness.h"

using namespace builder;

using namespace common;

namespace {

// The height of the sample scan's frames: a texture this high covers the whole model.
constexpr int kSampleRows = 160;
// Side of the square texture buffer, which holds kBufferSide × kBufferSide pixels of three bytes
// each. A picture one pixel wider than this is refused, both as a texture and as an environment
// map.
constexpr int kBufferSide = 2048;
// Decal draws the texel itself; rounding in the rasteriser moves a channel by a step or two.
constexpr int kTexelTolerance = 3;

using Rgb = std::array<int, 3>;

// kRed and kBlue differ by 190, 130 and 160 per channel, far beyond kTexelTolerance, so a pixel
// near one can never pass for the other. kGrey is what the buffer holds outside the picture.
constexpr Rgb kRed = {220, 30, 60};
constexpr Rgb kBlue = {30, 160, 220};
constexpr Rgb kGrey = {128, 128, 128};

// The largest of the three channel differences. For example, qRgb(223, 28, 60) against kRed gives
// max(3, 2, 0) = 3, within kTexelTolerance.
int ChannelDistance(QRgb a, const Rgb& b)
{
    return std::max(
        {std::abs(qRed(a) - b[0]), std::abs(qGreen(a) - b[1]), std::abs(qBlue(a) - b[2])});
}

// A one-colour picture without alpha, in the format the tests save as BMP or JPEG.
QImage Picture(int width, int height, const Rgb& colour)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(colour[0], colour[1], colour[2]));
    return image;
}

// A picture whose pixel (x, y) holds red x and green y, so every pixel tells where it came from.
QImage PositionPicture(int width, int height)
{
    // qRgb keeps only the low 8 bits of each argument, so each pixel is unique only while width
    // and height stay at 256 or below; the tests use at most 36 × 160.
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x, y, 77));
    return image;
}

// The buffer runs row by row, three bytes per pixel, with kBufferSide pixels per row. For (7, 159)
// the red byte sits at (159 × 2048 + 7) × 3 = 976917. No range check is made, so x and y must lie
// inside the buffer.
Rgb BufferPixel(const std::vector<uint8_t>& buffer, int x, int y)
{
    const std::size_t at =
        (static_cast<std::size_t>(y) * kBufferSide + static_cast<std::size_t>(x)) * 3;
    return {buffer[at], buffer[at + 1], buffer[at + 2]};
}

Rgb Channels(QRgb pixel)
{
    return {qRed(pixel), qGreen(pixel), qBlue(pixel)};
}

// A builder showing the sample scan's model, with the texture and shader windows.
class TexturedBuilder : public ::testing::Test {
public:
    void SetUp() override { Open(h); }

    // Static and given the harness as an argument, so the setup does not depend on the fixture's
    // own harness. The scan's path is queued before OpenScan1 fires because the action's file
    // dialog takes the first queued answer.
    static void Open(BuilderHarness& b)
    {
        b.Start();
        ASSERT_TRUE(b.Show());
        b.dialogs.answers.push_back(b.CopyOfSampleScan());
        Child<QAction>(*b.form, "OpenScan1")->trigger();
        ASSERT_TRUE(b.form->Core().State().ModelLoaded);
    }

    // Saves `image` in the test's folder under `name` in the format `format` ("BMP", "JPEG").
    QString Write(const QImage& image, const std::string& name, const char* format = "BMP")
    {
        // Quality 100 matters only for JPEG. On a failed save the test records a failure but still
        // gets the path back.
        const QString path = QString::fromStdString((h.temp.Path() / name).string());
        EXPECT_TRUE(image.save(path, format, 100)) << name;
        return path;
    }

    // Appearence > Load Texture with `file` chosen.
    void LoadTexture(const QString& file)
    {
        // Returns nothing; callers read the outcome from the core state, the status panels and the
        // message log.
        h.dialogs.answers.push_back(file);
        Child<QAction>(*h.form, "LoadTexture1")->trigger();
    }

    std::filesystem::path TexturePicturePath() const
    {
        // Where a load keeps its picture. It exists only after a load succeeds, which the rule and
        // refusal tests check.
        return h.temp.Path() / "Pelmora3DScanner" / "data" / "tp";
    }

    std::string Panel1() const { return h.form->PanelText(1).toStdString(); }

    BuilderHarness h;
};

} // namespace

TEST_F(TexturedBuilder, LoadTextureWrapsThePictureRoundTheModel)
{
    // A frame before any texture, for the centre-pixel comparison further down.
    const QImage untextured = h.Frame();
    QImage picture = Picture(8, kSampleRows, kRed);
    // The top half blue, so the buffer shows which way up the picture went in.
    for (int y = 0; y < kSampleRows / 2; ++y)
        for (int x = 0; x < 8; ++x)
            picture.setPixel(x, y, qRgb(kBlue[0], kBlue[1], kBlue[2]));
    LoadTexture(Write(picture, "stripes.bmp"));

    ASSERT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
    // The setup of the dialog this load opened.
    const FileDialogSetup& setup = h.dialogs.setups.back();
    EXPECT_EQ(setup.title.toStdString(), "Load Texture");
    EXPECT_EQ(setup.filter.toStdString(), "bmp Texture (*.bmp);;jpg Texture (*.jpg)");
    EXPECT_EQ(setup.initialFolder.toStdString(), h.services.dataRoot + "scan/");
    EXPECT_TRUE(h.form->Core().State().ModelTextureLoaded);
    EXPECT_EQ(Panel1(), " Texture Loaded");
    EXPECT_FALSE(Child<QAction>(*h.form, "NoTexture1")->isChecked());
    EXPECT_FALSE(Child<QAction>(*h.form, "HideTexture1")->isChecked());
    EXPECT_TRUE(Child<QAction>(*h.form, "Decal1")->isChecked());
    EXPECT_FALSE(Child<QAction>(*h.form, "Modulate1")->isChecked());
    const TextureHeader texture = h.form->Core().State().store.texture;
    EXPECT_EQ(texture.TextureWidth, 8);
    EXPECT_EQ(texture.TextureHeight, kSampleRows);
    // The radius factor is width / 2π: 8 / 6.2832 ≈ 1.273.
    EXPECT_DOUBLE_EQ(texture.TextureRadiusFactor, 8 / 6.283185307179586);
    // The radial angle starts at the scan's camera angle (30 degrees): 8 x 30 / 360 rounds to 1.
    EXPECT_EQ(h.texture->TrackBar1->value(), 30);
    EXPECT_EQ(h.texture->Label2->text().toStdString(), "30 Deg");
    EXPECT_EQ(texture.TextureShift, 1);

    // "data/tp" keeps the picture upside down and unshifted; the buffer the same, shifted (a
    // one-colour row looks the same either way), with grey round it.
    const QImage kept(QString::fromStdString(TexturePicturePath().string()), "BMP");
    ASSERT_EQ(kept.size(), QSize(8, kSampleRows));
    // The picture's rows 0–79 are blue, so kept row 0 (picture row 159) is red and kept row 159
    // (picture row 0) is blue.
    EXPECT_EQ(ChannelDistance(kept.pixel(0, 0), kRed), 0);
    EXPECT_EQ(ChannelDistance(kept.pixel(0, kSampleRows - 1), kBlue), 0);
    const std::vector<uint8_t>& buffer = h.form->Core().State().TextureBuffer4;
    // 2048 × 2048 × 3 = 12,582,912 bytes, whatever the picture's size.
    ASSERT_EQ(buffer.size(), std::size_t{kBufferSide} * kBufferSide * 3);
    EXPECT_EQ(BufferPixel(buffer, 0, 0), kRed);
    EXPECT_EQ(BufferPixel(buffer, 7, kSampleRows - 1), kBlue);
    // (8, 0) is the first column right of the 8-wide picture and (0, 160) the first row past its
    // height; both are grey.
    EXPECT_EQ(BufferPixel(buffer, 8, 0), kGrey);
    EXPECT_EQ(BufferPixel(buffer, 0, kSampleRows), kGrey);

    // One colour all round, to check the model is drawn with it whatever the coordinates.
    LoadTexture(Write(Picture(8, kSampleRows, kBlue), "blue.bmp"));
    // The second load replaces the first; h.Frame() renders the current view.
    const QImage frame = h.Frame();
    const QPoint centre(frame.width() / 2, frame.height() / 2);
    EXPECT_LE(ChannelDistance(frame.pixel(centre), kBlue), kTexelTolerance)
        << h.Keep(frame, "textured");
    // Without a texture the centre is far from blue, so the check above shows the texture and not
    // the model's own colour.
    EXPECT_GT(ChannelDistance(untextured.pixel(centre), kBlue), 30)
        << h.Keep(untextured, "untextured");
    const TriangleTexCoords tc = h.form->Core().State().store.model.TexCoords[0];
    EXPECT_NE(tc.U0, kNothingValue);
    // The first triangle's U coordinates fall within the picture's 8 columns of the 2048-wide
    // buffer, 8 / 2048 ≈ 0.0039.
    EXPECT_LE(tc.U2, 8.0 / kBufferSide);
}

struct LoadCase {
    const char* name;
    const char* file;   // nullptr: the dialog is cancelled
    const char* format; // how the file is written
    int scanType;
    bool loads;
};

class LoadTextureRuleTest : public TexturedBuilder,
                            public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTextureRuleTest, TakesOnlyExactExtensionsOnFullScans)
{
    const LoadCase c = GetParam();
    // The scan type is set before the load; in the table, 2 takes the texture and 1 does not.
    h.form->Core().State().store.header.ScanType = c.scanType;
    if (c.file == nullptr)
        Child<QAction>(*h.form, "LoadTexture1")->trigger();
    else
        LoadTexture(Write(Picture(4, 4, kRed), c.file, c.format));

    // None of these cases shows a message box, so a refused name or scan type is silent.
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
    EXPECT_EQ(h.form->Core().State().ModelTextureLoaded, c.loads);
    // The kept picture and the status text follow the same outcome as the loaded flag.
    EXPECT_EQ(std::filesystem::exists(TexturePicturePath()), c.loads);
    EXPECT_EQ(Panel1() == " Texture Loaded", c.loads) << Panel1();
}

// Only .bmp, .BMP, .jpg and .JPG are taken. t.Bmp and t.jpeg hold valid pictures yet are refused,
// and a valid BMP on scan type 1 is refused too.
INSTANTIATE_TEST_SUITE_P(Table, LoadTextureRuleTest,
                         ::testing::Values(LoadCase{"LowerBmp", "t.bmp", "BMP", 2, true},
                                           LoadCase{"UpperBmp", "t.BMP", "BMP", 2, true},
                                           LoadCase{"LowerJpg", "t.jpg", "JPEG", 2, true},
                                           LoadCase{"UpperJpg", "t.JPG", "JPEG", 2, true},
                                           LoadCase{"MixedCaseBmp", "t.Bmp", "BMP", 2, false},
                                           LoadCase{"Jpeg", "t.jpeg", "JPEG", 2, false},
                                           LoadCase{"Png", "t.png", "PNG", 2, false},
                                           LoadCase{"Cancelled", nullptr, "", 2, false},
                                           LoadCase{"NotAFullScan", "t.bmp", "BMP", 1, false}),
                         [](const ::testing::TestParamInfo<LoadCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(TexturedBuilder, PicturesThatCannotBeTakenAreRefused)
{
    // 2049 pixels wide, one over the buffer side.
    LoadTexture(Write(Picture(kBufferSide + 1, 1, kRed), "wide.bmp"));
    // The box's text is fixed; the reason is in the status bar.
    EXPECT_EQ(h.form->PanelText(2).toStdString(), " The picture does not fit its texture buffer.");
    const QString text = QString::fromStdString((h.temp.Path() / "text.bmp").string());
    // A file with a picture's extension but text for content, so reading it fails.
    WriteFileBytes(h.temp.Path() / "text.bmp", "not a picture");
    LoadTexture(text);
    EXPECT_EQ(h.form->PanelText(2).toStdString(),
              " Cannot read the picture " + text.toStdString() + ".");

    // One box per failed load, each with the same fixed text and an error icon.
    ASSERT_EQ(h.messages.entries.size(), 2u);
    for (const auto& entry : h.messages.entries) {
        EXPECT_EQ(entry.text, "Texture Loading Failed");
        EXPECT_EQ(entry.icon, MessageIcon::Error);
    }
    EXPECT_FALSE(h.form->Core().State().ModelTextureLoaded);
    EXPECT_FALSE(std::filesystem::exists(TexturePicturePath()));
    // A width of 0 shows that no texture header was taken from either file.
    EXPECT_EQ(h.form->Core().State().store.texture.TextureWidth, 0);
}

TEST_F(TexturedBuilder, AdjustTextureFlipsAndTurnsTheLoadedPicture)
{
    // With 36 columns the shift is easy to check: 36 × 90 / 360 = 9.
    constexpr int kWidth = 36;
    LoadTexture(Write(PositionPicture(kWidth, kSampleRows), "position.bmp"));
    ASSERT_TRUE(h.form->Core().State().ModelTextureLoaded);
    Child<QAction>(*h.form, "Settings1")->trigger();
    ASSERT_TRUE(h.texture->isVisible());
    EXPECT_TRUE(h.form->Core().State().TextureToolOpen);
    EXPECT_TRUE(h.form->Core().State().gl.ToolActive);
    EXPECT_EQ(h.texture->windowTitle().toStdString(), "Adjust Texture");
    EXPECT_EQ(h.texture->size(), QSize(242, 224));
    // The vertical offset slider's range follows the texture height, here ±160.
    EXPECT_EQ(h.texture->TrackBar2->minimum(), -kSampleRows);
    EXPECT_EQ(h.texture->TrackBar2->maximum(), kSampleRows);

    h.texture->CheckBox1->setChecked(true);
    h.texture->CheckBox2->setChecked(true);
    h.texture->TrackBar1->setValue(90);
    h.texture->TrackBar2->setValue(-12);
    // The offset reaches the texture header as the slider moves, before any apply.
    EXPECT_EQ(h.texture->Label4->text().toStdString(), "-12");
    EXPECT_EQ(h.form->Core().State().store.texture.TextureVerticalOffset, -12);
    // Cleared so that the list holds only this apply's status texts, in order.
    h.panel1Texts.clear();
    h.texture->Button2->click();

    ASSERT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
    const std::vector<std::string> expected = {
        " Reloading Texture", " Texture Vertical Flip", " Texture Horizontal Flip",
        " Adjusting Radial Texture Position on Model", " Texture Adjustment Completed"};
    EXPECT_EQ(h.panel1Texts, expected);
    EXPECT_EQ(h.form->Core().State().store.texture.TextureShift, 9); // 36 x 90 / 360
    // "data/tp" holds the picture upside down: its row y is picture row 159 - y. Both flips turn
    // it half round, then pixel x takes column x + 9 of that, cycling over 35 columns.
    const auto shifted = [](int x) { return x + 9 < kWidth - 1 ? x + 9 : x + 9 - (kWidth - 1); };
    for (const auto& [x, y] :
         std::vector<std::array<int, 2>>{{0, 0}, {25, 3}, {26, 80}, {35, 159}}) {
        const int tpColumn = kWidth - 1 - shifted(x);
        const int tpRow = kSampleRows - 1 - y;
        const Rgb expectedPixel = {tpColumn, kSampleRows - 1 - tpRow, 77};
        EXPECT_EQ(BufferPixel(h.form->Core().State().TextureBuffer4, x, y), expectedPixel)
            << x << "," << y;
    }
    // Column 36 lies right of the 36-wide picture, so it is grey.
    EXPECT_EQ(BufferPixel(h.form->Core().State().TextureBuffer4, kWidth, 0), kGrey);
    // "data/tp" is not rewritten: the next apply starts from the picture as loaded.
    const QImage kept(QString::fromStdString(TexturePicturePath().string()), "BMP");
    // Kept pixel (3, 0) is picture pixel (3, 159), unflipped and unshifted.
    EXPECT_EQ(Channels(kept.pixel(3, 0)), (Rgb{3, kSampleRows - 1, 77}));

    // Close takes the window down and clears both tool flags.
    h.texture->Button1->click();
    EXPECT_FALSE(h.texture->isVisible());
    EXPECT_EQ(h.texture->windowTitle().toStdString(), "Exiting Edit Mode...");
    EXPECT_FALSE(h.form->Core().State().TextureToolOpen);
    EXPECT_FALSE(h.form->Core().State().gl.ToolActive);
}

// Also a rebuild made while the texture is hidden: shown again, it fits the new shape.
TEST_F(TexturedBuilder, RebuildsKeepTheTextureOnTheModel)
{
    LoadTexture(Write(Picture(8, kSampleRows, kBlue), "blue.bmp"));
    ASSERT_TRUE(h.form->Core().State().ModelTextureLoaded);

    // Both passes use the same loaded texture; SCOPED_TRACE labels any failure with its pass.
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "texture hidden during the rebuild" : "texture shown");
        // The texture is hidden or shown before the rebuild and always shown again after it, so
        // the checks see it drawn.
        h.form->HideTextureClick(hidden);
        h.form->RebuildAfterSmoothing();
        h.form->HideTextureClick(false);

        // The first triangle's texture coordinates hold real values after the rebuild, not
        // kNothingValue.
        const TriangleTexCoords tc = h.form->Core().State().store.model.TexCoords[0];
        EXPECT_NE(tc.U0, kNothingValue);
        EXPECT_NE(tc.V0, kNothingValue);
        const QImage frame = h.Frame();
        EXPECT_LE(ChannelDistance(frame.pixel(frame.width() / 2, frame.height() / 2), kBlue),
                  kTexelTolerance)
            << h.Keep(frame, "rebuilt");
    }
}

namespace {

// Saves the model of `h` with a one-colour texture (a marker pixel in the corner) as
// "textured.kmf" after an adjustment with both flips, 45 degrees and a vertical offset of -20.
std::filesystem::path SaveTexturedModel(TexturedBuilder& t)
{
    BuilderHarness& h = t.h;
    QImage picture = Picture(8, kSampleRows, kBlue);
    // The red marker sits in the picture's bottom-left pixel, so the saved buffer's corner shows
    // whether the adjustment was applied.
    picture.setPixel(0, kSampleRows - 1, qRgb(kRed[0], kRed[1], kRed[2]));
    t.LoadTexture(t.Write(picture, "marked.bmp"));
    Child<QAction>(*h.form, "Settings1")->trigger();
    h.texture->CheckBox1->setChecked(true);
    h.texture->CheckBox2->setChecked(true);
    h.texture->TrackBar1->setValue(45);
    h.texture->TrackBar2->setValue(-20);
    h.texture->Button2->click();
    // The window is closed before saving. The save's path is queued before SaveModel1 fires, and
    // the save must leave the model marked saved.
    h.texture->Button1->click();
    const std::filesystem::path kmf = h.temp.Path() / "textured.kmf";
    h.dialogs.answers.push_back(QString::fromStdString(kmf.string()));
    Child<QAction>(*h.form, "SaveModel1")->trigger();
    EXPECT_TRUE(h.form->Core().ModelSaved());
    return kmf;
}

// Only the picture's block of the buffer, row by row from (0, 0): TextureWidth × TextureHeight
// pixels, which is 8 × 160 = 1280 for the saved model.
std::vector<Rgb> TextureRegion(const TgtMainForm& form)
{
    std::vector<Rgb> pixels;
    for (int y = 0; y < form.Core().State().store.texture.TextureHeight; ++y)
        for (int x = 0; x < form.Core().State().store.texture.TextureWidth; ++x)
            pixels.push_back(BufferPixel(form.Core().State().TextureBuffer4, x, y));
    return pixels;
}

} // namespace

TEST_F(TexturedBuilder, TexturedModelFileReopensWithItsTextureAndNoAdjustment)
{
    const std::filesystem::path kmf = SaveTexturedModel(*this);
    const std::vector<Rgb> saved = TextureRegion(*h.form);
    ASSERT_EQ(saved.size(), 8u * kSampleRows);
    // The adjustment moved the marker: flipped twice and turned, it is no longer at (0, 0).
    ASSERT_NE(saved.front(), kRed);

    // Ticked before opening, so the check below shows the open clearing the flip boxes.
    h.texture->CheckBox1->setChecked(true);
    h.dialogs.answers.push_back(QString::fromStdString(kmf.string()));
    Child<QAction>(*h.form, "OpenModel1")->trigger();

    ASSERT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
    EXPECT_TRUE(h.form->Core().State().ModelFromKmf);
    EXPECT_TRUE(h.form->Core().State().ModelTextureLoaded);
    // The reopened buffer equals the saved one, so the stored adjustment is not applied a second
    // time.
    EXPECT_EQ(TextureRegion(*h.form), saved);
    // The angle is 0 after the reopen, while the vertical offset stays at -20.
    EXPECT_EQ(h.form->Core().State().store.header.CameraAngle, 0);
    EXPECT_EQ(h.texture->TrackBar1->value(), 0);
    EXPECT_EQ(h.texture->Label2->text().toStdString(), "0 Deg");
    EXPECT_FALSE(h.texture->CheckBox1->isChecked());
    EXPECT_FALSE(h.texture->CheckBox2->isChecked());
    EXPECT_EQ(h.form->Core().State().store.texture.TextureVerticalOffset, -20);
    EXPECT_TRUE(Child<QAction>(*h.form, "Decal1")->isChecked());
    EXPECT_FALSE(Child<QAction>(*h.form, "NoTexture1")->isChecked());
    const QImage frame = h.Frame();
    EXPECT_LE(ChannelDistance(frame.pixel(frame.width() / 2, frame.height() / 2), kBlue),
              kTexelTolerance)
        << h.Keep(frame, "reopened");
}

// Each status text of an opening lets waiting events run, and on a busy machine the view's paint
// is among them: here the view paints at every step, while the file is still half open.
TEST_F(TexturedBuilder, ModelFileOpensWholeWhenTheViewPaintsBetweenItsSteps)
{
    const std::filesystem::path kmf = SaveTexturedModel(*this);
    int paints = 0;
    // Each change of panel 1's text renders the view by grabbing Panel1's framebuffer, at that
    // point of the opening.
    const QMetaObject::Connection painter =
        QObject::connect(h.form.get(), &TgtMainForm::PanelTextChanged, h.form.get(),
                         [this, &paints](int panel, const QString&) {
                             if (panel != 1)
                                 return;
                             (void)Child<QOpenGLWidget>(*h.form, "Panel1")->grabFramebuffer();
                             ++paints;
                         });
    h.dialogs.answers.push_back(QString::fromStdString(kmf.string()));
    Child<QAction>(*h.form, "OpenModel1")->trigger();
    // Disconnected before the checks, so later status texts render nothing extra and are not
    // counted.
    QObject::disconnect(painter);

    ASSERT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
    ASSERT_TRUE(h.form->Core().State().ModelLoaded);
    // More than three renders, so the view was drawn at several points of the opening.
    EXPECT_GT(paints, 3);
    const QImage frame = h.Frame();
    EXPECT_LE(ChannelDistance(frame.pixel(frame.width() / 2, frame.height() / 2), kBlue),
              kTexelTolerance)
        << h.Keep(frame, "painted-while-opening");
}

TEST_F(TexturedBuilder, NegativeOffsetSurvivesWhenTheWindowWasNeverShown)
{
    const std::filesystem::path kmf = SaveTexturedModel(*this);
    const std::vector<Rgb> saved = TextureRegion(*h.form);

    // From the command line: the model opens before the view has its context, and the Adjust
    // Texture window has never been shown in this run.
    BuilderHarness second;
    // The second harness starts with the model file as its argument, before Show, while the first
    // harness is still alive.
    second.Start(QString::fromStdString(kmf.string()));
    ASSERT_TRUE(second.Show());

    ASSERT_TRUE(second.messages.entries.empty()) << second.messages.entries.front().text;
    EXPECT_TRUE(second.form->Core().State().ModelTextureLoaded);
    EXPECT_EQ(second.form->Core().State().store.texture.TextureVerticalOffset, -20);
    // The offset slider shows -20 even though the Adjust Texture window was never shown.
    EXPECT_EQ(second.texture->TrackBar2->value(), -20);
    EXPECT_EQ(TextureRegion(*second.form), saved);
    const QImage frame = second.Frame();
    EXPECT_LE(ChannelDistance(frame.pixel(frame.width() / 2, frame.height() / 2), kBlue),
              kTexelTolerance)
        << second.Keep(frame, "command-line");
}

struct ExportCase {
    const char* name;
    const char* file;
    bool hidden; // Hide Texture checked
    bool writesPicture;
};

class ExportTextureTest : public TexturedBuilder,
                          public ::testing::WithParamInterface<ExportCase> {};

TEST_P(ExportTextureTest, WritesTheUprightBufferBesideTexturedFormats)
{
    const ExportCase c = GetParam();
    LoadTexture(Write(Picture(8, kSampleRows, kBlue), "blue.bmp"));
    ASSERT_TRUE(h.form->Core().State().ModelTextureLoaded);
    // Hidden is set through the NoTexture1 action before exporting.
    if (c.hidden)
        Child<QAction>(*h.form, "NoTexture1")->trigger();
    const std::filesystem::path target = h.temp.Path() / c.file;
    h.dialogs.answers.push_back(QString::fromStdString(target.string()));

    Child<QAction>(*h.form, "ExportModel1")->trigger();

    ASSERT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
    EXPECT_TRUE(std::filesystem::exists(target));
    // The picture goes beside the model with the extension swapped, so cup.obj gives cup.jpg.
    std::filesystem::path jpeg = target;
    jpeg.replace_extension(".jpg");
    ASSERT_EQ(std::filesystem::exists(jpeg), c.writesPicture);
    if (!c.writesPicture)
        return;
    QImageReader reader(QString::fromStdString(jpeg.string()));
    // The reader checks that the content, not only the name, is JPEG.
    EXPECT_EQ(reader.format().toStdString(), "jpeg");
    const QImage picture = reader.read();
    ASSERT_EQ(picture.size(), QSize(kBufferSide, kBufferSide));
    // Buffer row 0 is the bottom row; the rest of the buffer is grey.
    EXPECT_LE(ChannelDistance(picture.pixel(2, kBufferSide - 2), kBlue), 12);
    EXPECT_LE(ChannelDistance(picture.pixel(100, 100), kGrey), 2);
}

TEST_F(TexturedBuilder, ExportWhoseTexturePictureCannotBeWrittenSaysWhy)
{
    LoadTexture(Write(Picture(8, kSampleRows, kBlue), "blue.bmp"));
    ASSERT_TRUE(h.form->Core().State().ModelTextureLoaded);
    // The folder missing does not exist, so the picture beside the model cannot be written.
    const std::filesystem::path target = h.temp.Path() / "missing" / "cup.obj";
    h.dialogs.answers.push_back(QString::fromStdString(target.string()));
    Child<QAction>(*h.form, "ExportModel1")->trigger();

    ASSERT_EQ(h.messages.entries.size(), 1u);
    EXPECT_EQ(h.messages.entries[0].text, "Export Failed");
    EXPECT_FALSE(h.form->Core().ModelSaved());
    // No model file is left behind either.
    EXPECT_FALSE(std::filesystem::exists(target));
    // The box's text is fixed; the reason, naming the picture, is in the status bar.
    const std::string panel = h.form->PanelText(2).toStdString();
    // rfind from position 0 is a starts-with check: the text begins with the picture's path and
    // may go on after it.
    EXPECT_EQ(panel.rfind(" Cannot write " + (h.temp.Path() / "missing" / "cup.jpg").string(), 0),
              0u)
        << panel;
}

// OBJ, VRML and COLLADA exports write the picture, whatever the case of the extension. STL, or any
// export with the texture hidden, writes none.
INSTANTIATE_TEST_SUITE_P(Table, ExportTextureTest,
                         ::testing::Values(ExportCase{"Obj", "cup.obj", false, true},
                                           ExportCase{"Vrml", "cup.wrl", false, true},
                                           ExportCase{"Collada", "cup.dae", false, true},
                                           ExportCase{"UpperCaseObj", "model.OBJ", false, true},
                                           ExportCase{"Stl", "cup.stl", false, false},
                                           ExportCase{"Hidden", "cup.obj", true, false}),
                         [](const ::testing::TestParamInfo<ExportCase>& param) {
                             return std::string(param.param.name);
                         });

struct EnvMapCase {
    const char* name;
    const char* file;
    int width;
    const char* box; // nullptr: none
    bool mapped;     // sphere-map generation is on afterwards
};

class EnvironmentMapTest : public TexturedBuilder,
                           public ::testing::WithParamInterface<EnvMapCase> {};

TEST_P(EnvironmentMapTest, LoadsOnlyExactExtensionsIntoTheFifthSlot)
{
    const EnvMapCase c = GetParam();
    // The writing format follows the name: .jpg or .Jpg is written as JPEG, anything else as BMP.
    const bool jpeg = std::string(c.file).find(".jpg") != std::string::npos ||
                      std::string(c.file).find(".Jpg") != std::string::npos;
    h.dialogs.answers.push_back(Write(Picture(c.width, 4, kRed), c.file, jpeg ? "JPEG" : "BMP"));

    // The shader window's Button2 loads an environment map through the Load Texture dialog.
    h.shader->Button2->click();

    EXPECT_EQ(h.dialogs.setups.back().title.toStdString(), "Load Texture");
    if (c.box == nullptr) {
        EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
    } else {
        ASSERT_EQ(h.messages.entries.size(), 1u);
        EXPECT_EQ(h.messages.entries[0].text, c.box);
    }
    // GL state queries read the current context, so Panel1's context is made current around them.
    Child<QOpenGLWidget>(*h.form, "Panel1")->makeCurrent();
    const bool mapped =
        glIsEnabled(GL_TEXTURE_GEN_S) == GL_TRUE && glIsEnabled(GL_TEXTURE_GEN_T) == GL_TRUE;
    Child<QOpenGLWidget>(*h.form, "Panel1")->doneCurrent();
    EXPECT_EQ(mapped, c.mapped);
    // The model texture is a slot of its own.
    EXPECT_FALSE(h.form->Core().State().ModelTextureLoaded);
}

// map.BMP is taken, but map.Jpg is not, and without any box. A map one pixel wider than the buffer
// is refused with a box. Neither refusal leaves sphere mapping on.
INSTANTIATE_TEST_SUITE_P(Table, EnvironmentMapTest,
                         ::testing::Values(EnvMapCase{"Jpg", "map.jpg", 4, nullptr, true},
                                           EnvMapCase{"Bmp", "map.BMP", 4, nullptr, true},
                                           EnvMapCase{"MixedCaseJpg", "map.Jpg", 4, nullptr, false},
                                           EnvMapCase{"TooWide", "map.bmp", kBufferSide + 1,
                                                      "Texture Loading Failed", false}),
                         [](const ::testing::TestParamInfo<EnvMapCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(TexturedBuilder, MaterialButtonTurnsTheMaterialBlack)
{
    // Button1 keeps its designed text.
    EXPECT_EQ(h.shader->Button1->text().toStdString(), "Button1");
    EXPECT_EQ(h.shader->windowTitle().toStdString(), "Rendering Settings");

    h.shader->Button1->click();

    Child<QOpenGLWidget>(*h.form, "Panel1")->makeCurrent();
    // Prefilled with 1, so a query that writes nothing cannot pass as black.
    GLfloat specular[4] = {1, 1, 1, 1};
    GLfloat backDiffuse[4] = {1, 1, 1, 1};
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, backDiffuse);
    Child<QOpenGLWidget>(*h.form, "Panel1")->doneCurrent();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(specular[i], 0.0f) << i;
        EXPECT_EQ(backDiffuse[i], 0.0f) << i;
    }
    // The core state's ambient colour is all zero too, alpha included.
    const std::array<float, 4> black = {0, 0, 0, 0};
    EXPECT_EQ(h.form->Core().State().gl.MaterialAmbient, black);
}
