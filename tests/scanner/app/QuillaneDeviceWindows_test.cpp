// The two device windows in Quillane's real main window, with the real video layer filming the
// simulated turntable: "Set Video Device" and "Set Video Devices" each show the size camera 1
// runs at whenever they are shown, whichever of them chose it, and a size picked in either
// restarts the camera at it.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>

#include <string>

#include <gtest/gtest.h>

#include "common/qt/StretchedImage.h"
#include "scanner/app/msrVideoGrabber.h"
#include "scanner/app/msrVideoSources.h"
#include "scanner/rigsim/SimulatedCamera.h"
#include "tests/scanner/app/ScannerHarness.h"
#include "tests/support/KeyPress.h"
#include "tests/support/NamedChild.h"

using namespace scanner;

namespace {

class QuillaneDeviceWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        h.Create();
        h.form->SetVideoComponents(&camera1, &camera2);
        h.form->resize(1200, 900);
        h.form->show();
        QApplication::processEvents();
        h.messages.entries.clear();
    }

    void TearDown() override { h.windows.reset(); }

    // Video > Capture > "Set Device" and Video > Capture > Dual Camera > "Set Devices".
    QWidget& SetVideoDevice()
    {
        Child<QAction>(*h.form, "SetDevice1")->trigger();
        return *h.windows->Windows().setDevice;
    }
    QWidget& SetVideoDevices()
    {
        Child<QAction>(*h.form, "SetDevices1")->trigger();
        return *h.windows->Windows().setDevices;
    }

    // Camera 1's "Resolution" list: ComboBox2 in both windows.
    static QComboBox& Resolution(QWidget& window) { return *Child<QComboBox>(window, "ComboBox2"); }

    // Picks the item reading `text` in the open list, as the user does: the list drops down, the
    // item is highlighted and Return takes it, whether or not it is the one shown.
    static void Pick(QComboBox& list, const char* text)
    {
        const int index = list.findText(text);
        ASSERT_GE(index, 0) << text;
        list.showPopup();
        QAbstractItemView* items = list.view();
        ASSERT_TRUE(WaitFor([items] { return items->isVisible(); }, 5000));
        items->setCurrentIndex(list.model()->index(index, 0));
        PressKey(*items, Qt::Key_Return);
        ASSERT_FALSE(items->isVisible());
    }

    // The camera streams frames of `width` x `height`, and the status bar says so.
    bool Streams(int width, int height)
    {
        const std::string size = std::to_string(width) + " x " + std::to_string(height);
        return WaitFor([this, width, height] {
                   const QImage shown = Child<common::StretchedImage>(*h.form, "Image1")->Picture();
                   return shown.width() == width && shown.height() == height;
               }) &&
               h.form->PanelText(0).toStdString() == " Video Size " + size;
    }

    ScannerHarness h;
    SimulatedCamera source1{PoseOfBoard(h.board)};
    SimulatedCamera source2{PoseOfBoard(h.board)};
    VideoGrabber camera1{source1, PictureAdjuster(), VideoGrabberParts{true, nullptr}};
    VideoGrabber camera2{source2, PictureAdjuster()};
};

TEST_F(QuillaneDeviceWindows, EachWindowShowsTheSizeTheOtherChose)
{
    Child<QAction>(*h.form, "VideoOn1")->trigger();
    ASSERT_TRUE(Streams(640, 480));
    QWidget& single = SetVideoDevice();
    ASSERT_TRUE(WaitFor([&single] { return Resolution(single).currentIndex() >= 0; }));
    EXPECT_EQ(Resolution(single).currentText().toStdString(), "640 x 480");

    // 800 x 600 from the two-camera window, which closes the single one.
    QWidget& dual = SetVideoDevices();
    ASSERT_FALSE(single.isVisible());
    EXPECT_EQ(Resolution(dual).currentText().toStdString(), "640 x 480");
    ASSERT_NO_FATAL_FAILURE(Pick(Resolution(dual), "800 x 600"));
    ASSERT_TRUE(Streams(800, 600));

    // The single window tells it, and 640 x 480 picked there takes the camera back.
    SetVideoDevice();
    ASSERT_TRUE(single.isVisible());
    EXPECT_EQ(Resolution(single).currentText().toStdString(), "800 x 600");
    ASSERT_NO_FATAL_FAILURE(Pick(Resolution(single), "640 x 480"));
    ASSERT_TRUE(Streams(640, 480));
    SetVideoDevices();
    EXPECT_EQ(Resolution(dual).currentText().toStdString(), "640 x 480");
}

} // namespace
