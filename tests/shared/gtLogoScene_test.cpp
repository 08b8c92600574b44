// The logo scene both OpenGL views draw, rendered on its own into an offscreen picture: where the
// plate and the mark stand, which picture each side of the plate shows, what the mark's turn and
// the wire view change, and the OpenGL state the scene leaves behind.
#include "shared/gtLogoDataPM.h"

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <gtest/gtest.h>

#include "geometry/ViewBox.h"
#include "shared/gtRotateFunctionPM.h"
#include "shared/gtViewGLPM.h"

using namespace shared;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 560;

enum class Tint { Red, Blue };

// A 4 x 4 texture of one strong colour.
std::vector<uint8_t> Solid(Tint tint)
{
    std::vector<uint8_t> rgb(4 * 4 * 3, 0);
    for (std::size_t k = 0; k < rgb.size(); k += 3)
        rgb[k + (tint == Tint::Red ? 0 : 2)] = 255;
    return rgb;
}

bool Reddish(QRgb c)
{
    return qRed(c) > qGreen(c) + 60 && qRed(c) > qBlue(c) + 60;
}

bool Bluish(QRgb c)
{
    return qBlue(c) > qRed(c) + 60 && qBlue(c) > qGreen(c) + 60;
}

bool Greyish(QRgb c)
{
    return qRed(c) > 80 && std::abs(qRed(c) - qGreen(c)) < 12 && std::abs(qRed(c) - qBlue(c)) < 12;
}

bool Greenish(QRgb c)
{
    return qGreen(c) > qRed(c) + 20 && qGreen(c) > qBlue(c) + 20;
}

// Pixels that are not the black clear colour inside `area`.
int LitPixels(const QImage& image, const QRect& area)
{
    int lit = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xffffff) != 0)
                ++lit;
    return lit;
}

class LogoScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        surface.create();
        ASSERT_TRUE(context.create());
        ASSERT_TRUE(context.makeCurrent(&surface));
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::Depth);
        frame = std::make_unique<QOpenGLFramebufferObject>(kWidth, kHeight, format);
        ASSERT_TRUE(frame->bind());
        // As both views set up their context: one light, colour material, both sides lit.
        SetupDirectionalLight();
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glGenTextures(2, textures.data());
        const Tint tints[2] = {Tint::Red, Tint::Blue};
        for (std::size_t k = 0; k < 2; ++k) {
            glBindTexture(GL_TEXTURE_2D, textures[k]);
            UploadTextureRgb(Solid(tints[k]), 4, 4, GL_MODULATE);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        InitArcball(ball, kArcballRadius);
        look.green = 0.8; // the mark in green
        look.textured = true;
        look.frontTexture = textures[0];
        look.backTexture = textures[1];
    }

    void TearDown() override
    {
        if (QOpenGLContext::currentContext() == &context) {
            glDeleteTextures(2, textures.data());
            frame.reset();
            context.doneCurrent();
        }
    }

    QImage Render()
    {
        ApplyViewport({0, 0, kWidth, kHeight});
        ApplyViewBox(geometry::PanelViewBox(kWidth, kHeight));
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Both views draw the background unlit just before the scene.
        glDisable(GL_LIGHTING);
        RenderLogoScene(ball, look);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return frame->toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The plate's band, 175 pixels below the centre, and the mark's, above it.
    static QRect PlateBand() { return {0, kHeight / 2 + 175 - 75, kWidth, 150}; }
    static QRect MarkBand() { return {0, kHeight / 2 - 175, kWidth, 230}; }
    static QPoint PlateCentre() { return {kWidth / 2, kHeight / 2 + 175}; }

    QOffscreenSurface surface;
    QOpenGLContext context;
    std::unique_ptr<QOpenGLFramebufferObject> frame;
    std::array<GLuint, 2> textures{};
    ArcballState ball;
    LogoSceneLook look;
};

TEST_F(LogoScene, PlateStandsBelowTheCentreShowingTheFrontPicture)
{
    const QImage image = Render();
    const QPoint c = PlateCentre();
    for (int dx : {-190, 0, 190})
        EXPECT_TRUE(Reddish(image.pixel(c.x() + dx, c.y()))) << dx;
    for (int dy : {-60, 60})
        EXPECT_TRUE(Reddish(image.pixel(c.x(), c.y() + dy))) << dy;
    // Nothing beyond the plate's sides (half width 202.5, half height 71.25).
    for (int dx : {-215, 215})
        EXPECT_EQ(image.pixel(c.x() + dx, c.y()) & 0xffffff, 0u) << dx;
    EXPECT_EQ(image.pixel(c.x(), c.y() + 85) & 0xffffff, 0u);
}

TEST_F(LogoScene, SeenFromBehindThePlateShowsTheBackPicture)
{
    // Half a turn about the vertical axis.
    ball.ThisRotation = IdentityMatrix();
    ball.ThisRotation[0] = -1;
    ball.ThisRotation[10] = -1;
    const QImage image = Render();
    const QPoint c = PlateCentre();
    for (int dx : {-190, 0, 190})
        EXPECT_TRUE(Bluish(image.pixel(c.x() + dx, c.y()))) << dx;
}

TEST_F(LogoScene, UntexturedPlateIsPlainGreyWhateverTextureIsBound)
{
    look.textured = false;
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    const QImage image = Render();
    const QPoint c = PlateCentre();
    for (int dx : {-190, 0, 190})
        EXPECT_TRUE(Greyish(image.pixel(c.x() + dx, c.y())))
            << dx << " " << std::hex << image.pixel(c.x() + dx, c.y());
}

TEST_F(LogoScene, MarkStandsAboveThePlateInItsColourAndTurnsAlone)
{
    const QImage still = Render();
    EXPECT_TRUE(Greenish(still.pixel(kWidth / 2 - 20, kHeight / 2 - 40)));
    // The apex stands 218.75 - 50 units above the centre, the base 50 below it.
    EXPECT_EQ(LitPixels(still, {0, 0, kWidth, kHeight / 2 - 175}), 0);
    EXPECT_GT(LitPixels(still, MarkBand()), 5000);

    // Seen from the front, a turn by 60 degrees looks the same as none: the mark is see-through.
    look.turn = 30;
    const QImage turned = Render();
    EXPECT_NE(still.copy(MarkBand()), turned.copy(MarkBand()));
    EXPECT_EQ(still.copy(PlateBand()), turned.copy(PlateBand()));
}

TEST_F(LogoScene, WireViewDrawsTheMarkAsLinesAndLeavesThePlate)
{
    const QImage filled = Render();
    look.wire = true;
    const QImage wire = Render();
    EXPECT_LT(LitPixels(wire, MarkBand()), LitPixels(filled, MarkBand()) / 2);
    EXPECT_GT(LitPixels(wire, MarkBand()), 200);
    EXPECT_EQ(filled.copy(PlateBand()), wire.copy(PlateBand()));
}

TEST_F(LogoScene, LeavesTheSwitchesOffAndTheMatrixStackAsItFoundIt)
{
    for (bool wire : {false, true}) {
        look.wire = wire;
        GLint depthBefore = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
        Render();
        for (GLenum cap : {GL_DEPTH_TEST, GL_BLEND, GL_LIGHTING, GL_TEXTURE_2D, GL_LINE_SMOOTH,
                           GL_POLYGON_SMOOTH})
            EXPECT_FALSE(glIsEnabled(cap)) << std::hex << cap << " wire " << wire;
        std::array<GLint, 2> polygonMode{};
        glGetIntegerv(GL_POLYGON_MODE, polygonMode.data());
        EXPECT_EQ(polygonMode[0], GL_FILL);
        EXPECT_EQ(polygonMode[1], GL_FILL);
        GLint depthAfter = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
        EXPECT_EQ(depthAfter, depthBefore);
        GLint matrixMode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        EXPECT_EQ(matrixMode, GL_MODELVIEW);
    }
}

} // namespace
