// The scanner's own file and folder dialogs, opened by the main window's commands as the user
// opens them: a dialog comes above the tool windows that stay on top, and the folder dialog of
// Save Scan Frames starts in a folder that exists, with nothing typed in.
#include <QAction>
#include <QByteArray>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QString>

#include <filesystem>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "scanner/acquisition/windows/dcVideoCapturePanelFormPM.h"
#include "scanner/app/msrFileDialogs.h"
#include "tests/scanner/acquisition/video/VideoFakes.h"
#include "tests/scanner/app/ScannerHarness.h"
#include "tests/support/CaseNames.h"
#include "tests/support/FileDialogDriver.h"
#include "tests/support/NamedChild.h"
#include "tests/support/TempDir.h"

using namespace scanner;

namespace {

// Sets an environment variable for the life of the object.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentValue()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// The main window with two fake cameras and the program's own dialogs.
class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        camera1.width = 640;
        camera1.height = 480;
        h.services.chooseRecordingFile = ChooseRecordingFile;
        h.services.chooseFolder = ChooseFolder;
        h.Create();
        h.form->SetVideoComponents(&camera1, &camera2);
        h.form->resize(1200, 900);
        h.form->show();
        QCoreApplication::processEvents();
        h.messages.entries.clear();
    }

    void TearDown() override { h.windows.reset(); }

    QWidget& CapturePanel() { return *h.windows->Windows().video.capturePanel; }

    // Capture > Set Video File name; returns the flags its dialog had, cancelling it.
    Qt::WindowFlags RegistrationDialogFlags()
    {
        Qt::WindowFlags flags;
        QString title;
        WhenFileDialogIsShown([&](QFileDialog& dialog) {
            flags = dialog.windowFlags();
            title = dialog.windowTitle();
            PressFileDialogButton(dialog, QDialogButtonBox::Cancel);
        });
        Child<QAction>(*h.form, "SetVideoFilename1")->trigger();
        EXPECT_EQ(title.toStdString(), "Video File Name Registration");
        return flags;
    }

    FakeComponent camera1{"USB Camera"};
    FakeComponent camera2{"Second Camera"};
    ScannerHarness h;
};

// The Video Capture Panel stays on top; the registration dialog the user opens with it shown
// must come above it, not under it. Without such a window shown, the dialog keeps the usual
// place of a dialog over its main window.
TEST_F(FileDialogs, ADialogComesAboveTheToolWindowsThatStayOnTop)
{
    Child<QAction>(*h.form, "VideoOn1")->trigger(); // shows the capture panel
    ASSERT_TRUE(h.form->State().video.LiveVideoOn);
    ASSERT_TRUE(CapturePanel().isVisible());
    ASSERT_TRUE(CapturePanel().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(RegistrationDialogFlags().testFlag(Qt::WindowStaysOnTopHint));

    Child<QAction>(*h.form, "ShowVideoCapturePanel1")->trigger();
    ASSERT_FALSE(CapturePanel().isVisible());
    EXPECT_FALSE(RegistrationDialogFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(h.form->State().recording.RecordingFileRegistered);
}

struct FolderStartCase {
    const char* name;
    bool desktopExists;
};

void PrintTo(const FolderStartCase& c, std::ostream* os)
{
    *os << c.name;
}

class FolderDialogStart : public FileDialogs,
                          public ::testing::WithParamInterface<FolderStartCase> {};

// Save Scan Frames' folder dialog starts at the desktop, or at the home folder where there is
// no desktop folder; either way the name box is empty and Choose takes the folder shown.
TEST_P(FolderDialogStart, StartsInAFolderThatExistsWithNothingTyped)
{
    const FolderStartCase& c = GetParam();
    TempDir home;
    const EnvironmentValue homeValue("HOME", QByteArray(home.Path().string().c_str()));
    // No user-dirs file names another desktop.
    const EnvironmentValue config("XDG_CONFIG_HOME",
                                  QByteArray((home.Path() / ".config").string().c_str()));
    const std::filesystem::path desktop = home.Path() / "Desktop";
    if (c.desktopExists)
        std::filesystem::create_directories(desktop);
    for (int frame = 0; frame <= 5; ++frame)
        WriteFileBytes(h.temp / "root" / "frames" / std::to_string(frame), "frame");

    QString shown, typed;
    bool chooseEnabled = false;
    WhenFileDialogIsShown([&](QFileDialog& dialog) {
        shown = dialog.directory().absolutePath();
        typed = NameBoxText(dialog);
        auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_NE(buttons, nullptr);
        chooseEnabled = buttons->button(QDialogButtonBox::Open)->isEnabled();
        PressFileDialogButton(dialog, QDialogButtonBox::Cancel);
    });
    Child<QAction>(*h.form, "SaveScanFrames1")->trigger();

    const std::filesystem::path expected = c.desktopExists ? desktop : home.Path();
    EXPECT_EQ(shown.toStdString(), expected.string());
    EXPECT_EQ(typed.toStdString(), "");
    EXPECT_TRUE(chooseEnabled);
    EXPECT_TRUE(h.messages.entries.empty()) << ::testing::PrintToString(h.messages.Texts());
}

INSTANTIATE_TEST_SUITE_P(Homes, FolderDialogStart,
                         ::testing::Values(FolderStartCase{"WithADesktop", true},
                                           FolderStartCase{"WithoutADesktop", false}),
                         CaseNameFrom<&FolderStartCase::name>());

} // namespace
