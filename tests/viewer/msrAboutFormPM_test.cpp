/*
 * Drives the about window through a recording message sink and a fake page opener passed to its
 * constructor. It sends synthetic mouse events and checks the window's texts, geometry and
 * visibility, the pages it opens and the messages it shows. A parameterised suite repeats the
 * layout at two font scales and requires every text to be unclipped and clear of the picture's
 * light text.
 */
#include "viewer/msrAboutFormPM.h"

#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "common/MakerInfo.h"
#include "common/Version.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TextFits.h"
#include "tests/viewer/ViewerFakes.h"

using namespace common;

using namespace viewer;

namespace {

// Sends only a left-button press at (2, 2) inside the widget, with no release, so the form must
// act on the press itself.
void Click(QWidget* widget)
{
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// The sink and the opener are declared before the form, so they are built before it and destroyed
// after it.
class AboutForm : public ::testing::Test {
protected:
    RecordingMessageSink messages;
    FakeUrlOpener urls;
    TmsrAboutForm form{messages, urls};
};

TEST_F(AboutForm, ShowsTheProductNameAndTheVersionLineWithTwoBlanksBeforeBuild)
{
    form.show();
    // Version parts 1, 2 and 4 are read, and part 3 appears nowhere in the expected line. For
    // example, major 2, minor 1 and build 300 give "Version 2.1  Build 300".
    std::string major, minor, build;
    GetOwnVersionPart(1, major);
    GetOwnVersionPart(2, minor);
    GetOwnVersionPart(4, build);
    EXPECT_EQ(form.Label2->text().toStdString(),
              "Version " + major + "." + minor + "  Build " + build);
    EXPECT_EQ(form.Label1->text(), "Harbelt Kestrune");
    EXPECT_EQ(form.Label5->text(), "Distribution Ostrevan");
    EXPECT_FALSE(form.Label6->isVisible());
    EXPECT_EQ(form.windowTitle(), "About");
    EXPECT_EQ(form.Panel1->geometry(), QRect(0, 0, 482, 282));
    EXPECT_EQ(form.Image1->geometry(), QRect(1, 1, 480, 280));
    ASSERT_FALSE(form.Image1->pixmap().isNull()); // the picture inside the program
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(AboutForm, AClickOnThePictureClosesIt)
{
    form.show();
    Click(form.Image1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(urls.opened.empty());
}

TEST_F(AboutForm, AClickOnALinkOpensItsPageAndLeavesTheWindowOpen)
{
    form.show();
    Click(form.Label7);
    Click(form.Label5);
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(urls.opened.size(), 2u);
    EXPECT_EQ(urls.opened[0], kMakerHomePage);
    EXPECT_EQ(urls.opened[1], kDistributorHomePage);
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(AboutForm, APageThatWillNotOpenIsReportedInAPlainBox)
{
    urls.fail = true;
    form.show();
    Click(form.Label7);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::None);
    EXPECT_NE(messages.entries[0].text.find(kMakerHomePage), std::string::npos);
}

TEST_F(AboutForm, HoveringALinkLightsItUpAndThePictureDimsItAgain)
{
    form.show();
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(form.Label7, &move);
    EXPECT_EQ(form.Label7->palette().color(QPalette::WindowText), QColor(Qt::white));
    // The pointing-hand cursor is read from the form, not from the label; the later move over the
    // picture must bring the link back to grey 170.
    EXPECT_EQ(form.cursor().shape(), Qt::PointingHandCursor);
    QApplication::sendEvent(form.Image1, &move);
    EXPECT_EQ(form.Label7->palette().color(QPalette::WindowText), QColor(170, 170, 170));
}

// At the default font and at a font a quarter larger (a desktop's 125% text): every text
// whole, none on another or on the picture's tagline.
class AboutText : public ::testing::TestWithParam<double> {};

TEST_P(AboutText, ShowsEveryTextWholeAndClearOfThePicturesTagline)
{
    RecordingMessageSink messages;
    FakeUrlOpener urls;
    TmsrAboutForm form{messages, urls};
    text_fits::ScaleFonts(form, GetParam());
    form.show();
    // Events are processed so the scaled fonts take effect before anything is measured; the window
    // must stay 482 x 282 at either scale.
    QApplication::processEvents();
    EXPECT_EQ(form.size(), QSize(482, 282));
    EXPECT_EQ(text_fits::ClippedTexts(form), std::vector<std::string>{});
    // The pixmap is stretched to the label's size before the light area is sought. The rectangle
    // found is then moved into form coordinates so it can be compared with the labels.
    const QImage shown =
        form.Image1->pixmap().toImage().scaled(form.Image1->size()); // stretched as shown
    QRect tagline = text_fits::LightTextArea(shown, 0.6);
    ASSERT_FALSE(tagline.isEmpty());
    tagline.translate(form.Image1->mapTo(&form, QPoint(0, 0)));
    EXPECT_EQ(text_fits::OverlappingLabels(form, tagline), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Scale, AboutText, ::testing::Values(1.0, 1.25));

} // namespace
