/*
 * Tests the About window: its title, product label, version line and the picture it loads from a
 * given folder. It also covers the message reported when that picture is missing, and the two link
 * labels that hand fixed pages to an injected opener and report the opener's failure text. At the
 * default font and one a quarter larger, it checks that no label is clipped or lies on the light
 * tagline of the shipped picture. Each test passes a temporary folder with a trailing '/' and a
 * RecordingMessageSink, then reads messages.entries to learn what was reported.
 */
#include "shared/msrAboutFormPM.h"

#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "common/MakerInfo.h"
#include "common/Version.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"
#include "tests/support/TextFits.h"

using namespace common;

using namespace shared;

namespace {

// Builds the expected second label from version parts 1, 2 and 4, with two spaces before Build.
// For example, parts 3, 1 and 57 give "Version 3.1  Build 57".
std::string VersionLine()
{
    std::string major, minor, build;
    GetOwnVersionPart(1, major);
    GetOwnVersionPart(2, minor);
    GetOwnVersionPart(4, build);
    return "Version " + major + "." + minor + "  Build " + build;
}

TEST(TmsrAboutForm, ShowsNameVersionAndPicture)
{
    TempDir temp;
    // Any decodable JPEG will do; only a non-null pixmap is checked.
    QImage picture(40, 30, QImage::Format_RGB888);
    picture.fill(Qt::red);
    ASSERT_TRUE(
        picture.save(QString::fromStdString((temp.Path() / "AboutVireloPM.jpg").string()), "JPEG"));
    RecordingMessageSink messages;
    TmsrAboutForm form("Pelmora 3D Builder", true, temp.Path().string() + "/", messages, {});
    form.show();
    EXPECT_EQ(form.windowTitle(), "About > Private BETA");
    EXPECT_EQ(form.Label1->text(), "Pelmora 3D Builder");
    EXPECT_EQ(form.Label2->text().toStdString(), VersionLine());
    EXPECT_FALSE(form.Image1->pixmap().isNull());
    EXPECT_TRUE(messages.entries.empty());
}

TEST(TmsrAboutForm, MissingPictureIsReportedAndTheWindowStillShows)
{
    TempDir temp;
    RecordingMessageSink messages;
    // The folder is left empty, so the picture is missing. The window must still show, with
    // exactly one message naming the file.
    TmsrAboutForm form("Pelmora 3D Circumference Scanner", false, temp.Path().string() + "/",
                       messages, {});
    form.show();
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_NE(messages.entries[0].text.find("AboutVireloPM.jpg"), std::string::npos);
    // The version line is set even when the picture fails.
    EXPECT_EQ(form.Label2->text().toStdString(), VersionLine());
}

TEST(TmsrAboutForm, LinksOpenPagesAndFailuresShowTheSystemText)
{
    TempDir temp;
    RecordingMessageSink messages;
    std::vector<std::string> opened;
    // The opener records each URL and succeeds only on its first call, so the second click takes
    // the failure path.
    TmsrAboutForm form("Pelmora 3D Builder", true, temp.Path().string() + "/", messages,
                       [&opened](const std::string& url) {
                           opened.push_back(url);
                           return opened.size() == 1 ? Status::Ok() : Status::Fail("no browser");
                       });
    form.Label7Click();
    form.Label5Click();
    // Label7 opens the maker page and Label5 the distributor page, in the order they were clicked.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], kMakerHomePage);
    EXPECT_EQ(opened[1], kDistributorHomePage);
    ASSERT_EQ(messages.entries.size(), 1u);
    // A failure shows the opener's own text, with no icon.
    EXPECT_EQ(messages.entries[0].text, "no browser");
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::None);
}

// The window with the program's own picture, at the default font and at a font a quarter
// larger (a desktop's 125% text): every text whole, none on another or on the picture's
// tagline.
class AboutText : public ::testing::TestWithParam<double> {};

TEST_P(AboutText, ShowsEveryTextWholeAndClearOfThePicturesTagline)
{
    TempDir temp;
    // Copies the shipped picture, found relative to TEST_DATA_DIR, so the tagline area is the real
    // one.
    std::filesystem::copy_file(std::filesystem::path(TEST_DATA_DIR) / ".." / ".." / "dataroot" /
                                   "program" / "AboutVireloPM.jpg",
                               temp.Path() / "AboutVireloPM.jpg");
    RecordingMessageSink messages;
    for (const char* product : {"Pelmora 3D Builder", "Pelmora 3D Circumference Scanner"}) {
        TmsrAboutForm form(product, true, temp.Path().string() + "/", messages, {});
        text_fits::ScaleFonts(form, GetParam());
        form.show();
        // Lets layout and painting settle before sizes and clipping are read.
        QApplication::processEvents();
        ASSERT_TRUE(messages.entries.empty());
        // The window keeps this size at both font scales.
        EXPECT_EQ(form.size(), QSize(782, 491));
        EXPECT_EQ(text_fits::ClippedTexts(form), std::vector<std::string>{});
        // Scaled to the label's size as it is displayed, so the area found lies in the label's own
        // coordinates.
        const QImage shown =
            form.Image1->pixmap().toImage().scaled(form.Image1->size()); // stretched as shown
        QRect tagline = text_fits::LightTextArea(shown, 0.6);
        ASSERT_FALSE(tagline.isEmpty());
        // Moves the area from label coordinates into the form's, where OverlappingLabels compares
        // it.
        tagline.translate(form.Image1->mapTo(&form, QPoint(0, 0)));
        EXPECT_EQ(text_fits::OverlappingLabels(form, tagline), std::vector<std::string>{})
            << product;
    }
}

// The font scales handed to ScaleFonts through GetParam.
INSTANTIATE_TEST_SUITE_P(Scale, AboutText, ::testing::Values(1.0, 1.25));

} // namespace
