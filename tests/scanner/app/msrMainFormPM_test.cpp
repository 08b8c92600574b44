// The scanner's main window on the offscreen platform: start-up, the close prompts through the
// window's close and File > Exit, clearing the frame store, the priorities, the Info menu, the
// exception handler, the Graphics menu's seams and the presence lock.
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <vector>

#include <sys/stat.h>

#include "common/MakerInfo.h"
#include "common/qt/ErrorBoxes.h"
#include "platform/ioboard/IoBoard.h"
#include "platform/system/PresenceLock.h"
#include "scanner/acquisition/rig/pciDeviceControl.h"
#include "scanner/acquisition/windows/clsProcessSettingsFormPM.h"
#include "scanner/app/msrSharedWindows.h"
#include "scanner/app/ppbProcessProgressBarFormPM.h"
#include "tests/scanner/app/ScannerHarness.h"
#include "tests/support/CaseNames.h"
#include "tests/support/NamedChild.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/UnfinishedWriter.h"

using namespace scanner;
using common::MessageAnswer;

namespace {

// Each test compares these texts exactly against what the message sink recorded, so the leading
// space of the close question is part of the expected text and must stay.
constexpr const char* kCloseQuestion = " Close Harbelt Pelmora 3D Scanner?";
constexpr const char* kSaveQuestion = "Unsaved Scan Data Present. Save Scan Data?";
constexpr const char* kClearQuestion = "Clear Scan Session Buffer Frames on Disc Before Closing?";

// Counts as present only when the lock query itself succeeded and reported the lock held; a query
// that failed reads as absent, so tests that expect presence fail on a broken lock folder instead
// of passing. It uses the same folder and "TmsrMainForm" name that the second-instance test
// acquires.
bool Present(const ScannerHarness& h)
{
    const common::Result<bool> present = platform::IsPresent(h.LockFolder(), "TmsrMainForm");
    return present.status.ok && present.value;
}

// ---------------------------------------------------------------------------------------------
// Start-up

TEST(ScannerStartUp, CreatesTheSeventeenWindowsOnceInTheProgramsOrder)
{
    ScannerHarness h;
    h.Start();
    // The main form goes first, then the windows in the order the shared-window object reports
    // creating them, so index 0 of the table below is the scanner's own caption.
    std::vector<QWidget*> order{h.form.get()};
    for (QWidget* window : h.windows->InCreationOrder())
        order.push_back(window);

    struct Expected {
        const char* caption;
        // The design's client size (0: not checked); a window narrower than its title needs
        // is widened to show the title whole.
        int width, height;
    };
    // Seventeen rows: the main form plus sixteen shared windows. The ASSERT_EQ on the sizes stops
    // the test before indexing if the count differs.
    const Expected expected[] = {
        {"Harbelt Pelmora 3D Scanner", 0, 0},
        {"System Overview", 0, 0},
        {"Video Player Panel", 402, 101},
        {"Scan Session Panel", 122, 299},
        {"Set Video Device", 327, 211},
        {"About > Private BETA", 0, 0},
        {"Set Video Devices", 327, 391},
        {"Video Capture Panel", 122, 333}, // starts in its single-camera layout
        {"Video Enhancements", 221, 506},
        {"Color Settings", 0, 0},
        {"Process Settings", 0, 0},
        {"Scan Compile Settings", 272, 519},
        {"Set Area Of Interest", 182, 286},
        {"Device Interface Settings", 0, 0},
        {"Video Transcoding", 388, 224},
        {"Pelmora Update ", 0, 0},
        {"Progress 0%", 312, 79},
    };
    ASSERT_EQ(order.size(), std::size(expected));
    for (std::size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(order[i]->windowTitle().toStdString(), expected[i].caption);
        // Width is only a lower bound because a window may be widened for its title; height must
        // match exactly. For example, "Video Player Panel" must be at least 402 wide and exactly
        // 101 tall.
        if (expected[i].width != 0) {
            EXPECT_GE(order[i]->width(), expected[i].width);
            EXPECT_EQ(order[i]->height(), expected[i].height);
        }
    }
    // Each window exists once.
    std::sort(order.begin(), order.end());
    EXPECT_EQ(std::adjacent_find(order.begin(), order.end()), order.end());
}

TEST(ScannerStartUp, ShowSetsTheStateLaysOutThePanelAndFreesTheSplash)
{
    ScannerHarness h(true);
    // A QPointer turns null when its widget is destroyed, so it can watch the splash without
    // keeping it alive or dangling.
    QPointer<QWidget> splash = h.splash;
    h.Start();
    // A widget freed through a deferred delete is destroyed only when its DeferredDelete event is
    // delivered; flushing those events here lets the null check below see it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const ScannerState& state = h.form->State();
    EXPECT_TRUE(state.view.GraphicsMode);
    EXPECT_TRUE(state.view.AutoRotateOn);
    EXPECT_FALSE(state.view.RenderWire);
    EXPECT_EQ(state.video.FrameWidth, 640);
    EXPECT_EQ(state.video.FrameHeight, 480);
    EXPECT_EQ(state.folders.DataRoot, h.DataRoot());
    EXPECT_EQ(state.video.VideoSourceName, "Unknown Video Device");
    EXPECT_TRUE(Child<QAction>(*h.form, "Normal1")->isChecked());
    EXPECT_TRUE(Child<QAction>(*h.form, "Surface1")->isChecked());
    EXPECT_TRUE(Child<QAction>(*h.form, "AutoRotate1")->isChecked());
    EXPECT_TRUE(Child<QAction>(*h.form, "SetGraphicsMode1")->isChecked());
    EXPECT_TRUE(Child<QTimer>(*h.form, "gtForceRepaint")->isActive());
    // The panel keeps the view's 4:3 aspect and says its size.
    const QWidget* panel = Child<QWidget>(*h.form, "Panel1");
    // Width and height keep 4:3 once 24 is taken off the height, within a slack of 4 on the scaled
    // sides. Example: width 640 gives 1920 = 4h + 96, so h is 456.
    EXPECT_NEAR(panel->width() * 3.0, panel->height() * 4.0 + 4 * 24, 4.0);
    // The expected text is built from the panel's actual size, so it holds for any size the layout
    // picks.
    EXPECT_EQ(h.form->PanelText(0).toStdString(), "Frame Size: " + std::to_string(panel->width()) +
                                                      " x " + std::to_string(panel->height()));
    // The splash had its last look and is gone.
    EXPECT_EQ(h.sleeper.pauses.back(), 1200);
    EXPECT_TRUE(splash.isNull());
    // The Process Settings window's "Contour" choice is offered by the scanner.
    auto* process = static_cast<TclsProcessSettingsForm*>(h.windows->Windows().processSettings);
    EXPECT_FALSE(process->RadioButton5->isHidden());
}

TEST(ScannerStartUp, WithoutTheVideoLayerWarnsAndSaysSoInTheStatusBar)
{
    ScannerHarness h;
    // The video layer is switched off before Create, so start-up sees it absent from the start.
    h.videoLayer = false;
    h.Create();
    h.form->show();
    // The status panel text has a leading space and no full stop, while the box text below has a
    // full stop and no space; both are compared exactly.
    EXPECT_EQ(h.form->PanelText(2).toStdString(), " DirectX 8 or Higher Required");
    ASSERT_FALSE(h.messages.entries.empty());
    EXPECT_EQ(h.messages.entries.back().text, "DirectX 8 or Higher Required.");
}

TEST(ScannerStartUp, RemovesTheInstallersFolderPlaceholders)
{
    ScannerHarness h;
    // Each of the five folders gets an empty "NoFile" before start-up. After Create none may
    // remain, and the streamed folder name shows which one failed.
    for (const char* folder : {"video", "frames", "models", "update", "scans"}) {
        std::filesystem::create_directories(h.temp / "root" / folder);
        WriteFileBytes(h.temp / "root" / folder / "NoFile", "");
    }
    h.Create();
    for (const char* folder : {"video", "frames", "models", "update", "scans"})
        EXPECT_FALSE(std::filesystem::exists(h.temp / "root" / folder / "NoFile")) << folder;
}

// A settings file the rig windows cannot load: the Process Settings file keeps its box, the
// motor file its hidden label, and both say which file failed and why in status panel 2, where
// start-up's own texts do not cover it.
struct SettingsFailureCase {
    // Case label, used by PrintTo and as the generated test name.
    const char* name;
    const char* file;  // in "settings/"
    const char* bytes; // nullptr: no file at all
    // A substring that must appear in status panel 2. The case with no file only requires the
    // path, and the damaged motor case stops at "of " because the path follows it.
    const char* reason;
    // Whether the "Process Settings File Loading Failed" box is expected. Only the "ps" rows
    // expect it.
    bool boxShown;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const SettingsFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

// The "ps" rows cover an empty file, a file of 2 lines where 8 are needed, and no file; the "mc"
// rows cover a bad second line and an empty file.
const SettingsFailureCase kSettingsFailureCases[] = {
    {"EmptyProcessSettings", "ps", "", "settings/ps is empty.", true},
    {"CutProcessSettings", "ps", "TRUE\r\nFALSE\r\n", "settings/ps holds 2 lines; 8 expected.",
     true},
    {"MissingProcessSettings", "ps", nullptr, "settings/ps", true},
    {"DamagedMotorSettings", "mc", "888\r\nratio\r\n", "\"ratio\" on line 2 of ", false},
    {"EmptyMotorSettings", "mc", "", "settings/mc is empty.", false},
};

class ScannerSettingsFailure : public ::testing::TestWithParam<SettingsFailureCase> {};

TEST_P(ScannerSettingsFailure, NamesTheFileAndTheReasonInTheStatusBar)
{
    const SettingsFailureCase c = GetParam();
    ScannerHarness h;
    const std::filesystem::path file = h.temp / "root/settings" / c.file;
    // The shipped file is removed first, so the no-file case really has none and every other case
    // holds exactly the given bytes.
    std::filesystem::remove(file);
    if (c.bytes != nullptr)
        WriteFileBytes(file, c.bytes);
    // A machine that fails the system checks, as a virtual display does: start-up says so in
    // panel 2 too.
    h.makeSharedWindows = [](const ScannerWindowSetup& setup) {
        SharedWindowMakers makers = PlaceholderSharedWindows(setup);
        makers.allChecksPassed = [](QWidget*) { return false; };
        return makers;
    };
    h.Create();
    h.form->show();
    // Lets queued work after show() run before panel 2 is read.
    QApplication::processEvents();

    const std::string panel = h.form->PanelText(2).toStdString();
    EXPECT_NE(panel.find(c.reason), std::string::npos) << panel;
    // The data root must appear in the panel, so the message names the full path and not only
    // "settings/ps".
    EXPECT_NE(panel.find(h.DataRoot()), std::string::npos) << "the whole path: " << panel;
    const bool boxShown =
        std::any_of(h.messages.entries.begin(), h.messages.entries.end(), [](const auto& entry) {
            return entry.text == "Process Settings File Loading Failed";
        });
    EXPECT_EQ(boxShown, c.boxShown);
    // The file's bytes are compared only when the case wrote a file; with no file there is nothing
    // to compare.
    if (c.bytes != nullptr) {
        EXPECT_EQ(ReadFileBytes(file), c.bytes) << "a failed load leaves the file alone";
    }
}

// Test names come from each case's name field instead of a numeric index.
INSTANTIATE_TEST_SUITE_P(Table, ScannerSettingsFailure, ::testing::ValuesIn(kSettingsFailureCases),
                         [](const ::testing::TestParamInfo<SettingsFailureCase>& param) {
                             return std::string(param.param.name);
                         });

// A colour file the scanner cannot read: the colour window's information box, as before, and
// status panel 2 names the file and the reason, as for the scanner's other settings files.
TEST(ScannerColorSettingsFailure, ADamagedFileIsNamedWithItsReason)
{
    ScannerHarness h;
    const std::filesystem::path file = h.temp / "root/settings/cs";
    // The loader must reject this content; "zero" must later appear in panel 2 as the reason.
    WriteFileBytes(file, "0.5 zero\r\n");
    ColorResources colors;
    colors.DataRoot = h.DataRoot();
    // The program's real shared windows are built over this colour resource; h and colors are
    // captured by reference.
    h.makeSharedWindows = [&h, &colors](const ScannerWindowSetup& setup) {
        return ScannerSharedWindows(setup, *h.form, colors, h.sleeper);
    };
    FakePreview preview;
    // The callback receives the form, so the fake preview can point back to it and be attached as
    // its preview.
    h.Create([&preview](TmsrMainForm& form) {
        preview.host = &form;
        form.SetPreview(&preview);
    });
    h.form->show();
    QCoreApplication::processEvents();
    // Start-up's messages are dropped so that entry 0 is the colour window's box.
    h.messages.entries.clear();

    Child<QAction>(*h.form, "Color1")->trigger();

    ASSERT_FALSE(h.messages.entries.empty());
    // rfind with start 0 matches only at position 0, so this is a starts-with check that allows
    // the reason to follow.
    EXPECT_EQ(h.messages.entries[0].text.rfind("Could Not Load Color Settings", 0), 0u)
        << h.messages.entries[0].text;
    EXPECT_EQ(h.messages.entries[0].icon, common::MessageIcon::Information);
    const std::string panel = h.form->PanelText(2).toStdString();
    EXPECT_NE(panel.find(file.string()), std::string::npos) << panel;
    EXPECT_NE(panel.find("zero"), std::string::npos) << panel;
    EXPECT_EQ(ReadFileBytes(file), "0.5 zero\r\n") << "a failed load leaves the file alone";
}

// A settings window's OK on a data root that has turned read-only: the window says its file
// was not saved as it always has (a box, and the Device Interface window its status label too),
// and status panel 2 says which file could not be written and why. The colour file is the
// builder's too.
struct SettingsSaveFailureCase {
    const char* name;
    const char* action; // the menu item that opens the window
    // Pointer to the ScannerWindows member that holds this case's window; it is applied with .*
    // once the windows exist.
    QWidget* ScannerWindows::*window;
    const char* file; // in "settings/"
    const char* box;
    common::MessageIcon icon;
};

void PrintTo(const SettingsSaveFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

// The process and device windows warn; the colour window uses an information icon.
const SettingsSaveFailureCase kSettingsSaveFailureCases[] = {
    {"ProcessSettings", "Process1", &ScannerWindows::processSettings, "ps",
     "Process Settings File Saving Failed", common::MessageIcon::Warning},
    {"DeviceInterface", "DeviceInterface1", &ScannerWindows::deviceSettings, "mc",
     "Settings File Saving Failed", common::MessageIcon::Warning},
    {"ColorSettings", "Color1", &ScannerWindows::colorSettings, "cs",
     "Could Not Save Color Settings", common::MessageIcon::Information},
};

// The window's "OK" button, found by its caption as the user finds it.
QPushButton* OkButton(QWidget& window)
{
    // findChildren searches all descendants. A second "OK" raises a test failure but the last one
    // found is still returned.
    QPushButton* ok = nullptr;
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->text() == "OK") {
            EXPECT_EQ(ok, nullptr) << "two OK buttons";
            ok = button;
        }
    return ok;
}

class ScannerSettingsSaveFailure : public ::testing::TestWithParam<SettingsSaveFailureCase> {};

TEST_P(ScannerSettingsSaveFailure, NamesTheFileAndTheReasonInTheStatusBar)
{
    const SettingsSaveFailureCase& c = GetParam();
    ScannerHarness h;
    const std::filesystem::path settings = h.temp / "root/settings";
    // A 64 KiB file system is mounted over the settings folder. Without the privilege to mount,
    // the test is skipped instead of failing.
    SmallFileSystem disc(settings, 64 * 1024);
    if (!disc.Mounted())
        GTEST_SKIP() << "no privilege to mount a small file system";
    // The program's shipped settings are copied onto the new disc, so each window loads valid
    // files at start-up and only the save fails.
    std::filesystem::copy(std::filesystem::path(PROGRAM_DIR) / "Pelmora3DScanner" / "settings",
                          settings, std::filesystem::copy_options::recursive);
    // The program's own shared windows (the colour window among them) over a preview that
    // takes the Graphics menu's commands.
    ColorResources colors;
    colors.DataRoot = h.DataRoot();
    h.makeSharedWindows = [&h, &colors](const ScannerWindowSetup& setup) {
        return ScannerSharedWindows(setup, *h.form, colors, h.sleeper);
    };
    FakePreview preview;
    h.Create([&preview](TmsrMainForm& form) {
        preview.host = &form;
        form.SetPreview(&preview);
    });
    h.form->show();
    QCoreApplication::processEvents();
    h.messages.entries.clear();
    // The disc turns read-only only after start-up, so loading is unaffected.
    ASSERT_TRUE(disc.MakeReadOnly());
    // The file's bytes before the save attempt, compared afterwards to show that the failed write
    // left it unchanged.
    const std::string before = ReadFileBytes(settings / c.file);

    Child<QAction>(*h.form, c.action)->trigger();
    // .* picks this case's window out of the shared windows.
    QWidget* window = h.windows->Windows().*c.window;
    ASSERT_TRUE(window->isVisible());
    QPushButton* ok = OkButton(*window);
    ASSERT_NE(ok, nullptr);
    ok->click();

    EXPECT_FALSE(window->isVisible());
    // Exactly one box is allowed; a second message would show up as an extra entry.
    ASSERT_EQ(h.messages.Texts(), std::vector<std::string>{c.box});
    EXPECT_EQ(h.messages.entries[0].icon, c.icon);
    const std::string panel = h.form->PanelText(2).toStdString();
    // The panel must start with " Cannot ", leading space included, and then name the path with
    // the system's read-only error text.
    EXPECT_EQ(panel.rfind(" Cannot ", 0), 0u) << panel;
    EXPECT_NE(panel.find((settings / c.file).string() + ": Read-only file system."),
              std::string::npos)
        << panel;
    EXPECT_EQ(ReadFileBytes(settings / c.file), before);
    // Only the Device Interface window also repeats the box text in its Label1.
    if (c.window == &ScannerWindows::deviceSettings) {
        EXPECT_EQ(Child<QLabel>(*window, "Label1")->text(), c.box);
    }
}

// CaseNameFrom names each test after the case's name field.
INSTANTIATE_TEST_SUITE_P(Table, ScannerSettingsSaveFailure,
                         ::testing::ValuesIn(kSettingsSaveFailureCases),
                         CaseNameFrom<&SettingsSaveFailureCase::name>());

// What a writer killed half-way left, in the data root or in any folder of the user's, goes at
// the next start; a running writer's file stays, and so do files of the user's only named alike.
TEST(ScannerStartUp, RemovesWhatAKilledWriterLeftAndNothingElse)
{
    ScannerHarness h;
    // The journal folder is made with mode 0700; the next test shows that a folder open to others
    // is not used.
    const std::filesystem::path journal = h.temp / "unfinished";
    const std::filesystem::path frames = h.temp / "Desktop" / "frames";
    const std::filesystem::path scans = h.temp / "root" / "scans";
    std::filesystem::create_directories(frames);
    std::filesystem::create_directories(scans);
    ASSERT_EQ(mkdir(journal.c_str(), 0700), 0);
    // These files only resemble temporary output. The user wrote them and no writer recorded them,
    // so start-up must leave every one of them.
    const std::vector<std::filesystem::path> alike = {
        scans / "cup.rsd.tmp-000aZz", scans / "notes.tmp-12345", scans / "notes.tmp-ab_cd3",
        frames / "0.jpg.tmp-Ab3xZ9", frames / ".tmp-abcdef"};
    for (const auto& file : alike)
        WriteFileBytes(file, "the user's");
    // Snapshots taken before the writers run; a cleanup must bring each folder back to exactly
    // these names.
    const std::set<std::string> framesBefore = NamesIn(frames);
    const std::set<std::string> scansBefore = NamesIn(scans);
    // The ASSERT_NE checks below confirm that each killed writer left something, otherwise the
    // later equality checks would prove nothing.
    ASSERT_TRUE(KillWriterHalfWay("batch-closed", journal, frames));
    ASSERT_TRUE(KillWriterHalfWay("named", journal, scans));
    ASSERT_NE(NamesIn(frames), framesBefore);
    ASSERT_NE(NamesIn(scans), scansBefore);

    const std::filesystem::path running = h.temp / "running";
    std::filesystem::create_directories(running);
    // The third writer is still running while the callback runs Create, so start-up meets a
    // journal entry of a live writer. Its one file must stay while the two dead writers' leftovers
    // go.
    ASSERT_TRUE(KillWriterHalfWay("named", journal, running, [&] {
        h.Create();
        EXPECT_EQ(NamesIn(frames), framesBefore);
        EXPECT_EQ(NamesIn(scans), scansBefore);
        EXPECT_EQ(NamesIn(running).size(), 1u) << "a running writer's file stays";
    }));
    // The user's look-alike files keep their bytes, not only their names.
    for (const auto& file : alike)
        EXPECT_EQ(ReadFileBytes(file), "the user's") << file;
}

// A journal folder that others may write to is not used: the scanner's writes go unrecorded,
// and status panel 2 says so once start-up is done.
TEST(ScannerStartUp, SaysInTheStatusBarThatItsWritesGoUnrecorded)
{
    ScannerHarness h;
    const std::filesystem::path journal = h.temp / "unfinished";
    // A process's umask can only clear mode bits, so mkdir with 0700 yields 0700. chmod then sets
    // 0777 regardless of the umask, opening the folder to other users.
    ASSERT_EQ(mkdir(journal.c_str(), 0700), 0);
    ASSERT_EQ(chmod(journal.c_str(), 0777), 0);
    h.Create();
    h.form->show();
    // The expected text names the journal folder's full path and the reason it is not used.
    EXPECT_EQ(h.form->PanelText(2).toStdString(),
              " Unfinished Saves Are Not Recorded: " + journal.string() +
                  " is open to other users.");
}

// ---------------------------------------------------------------------------------------------
// Presence lock and shutdown

TEST(ScannerPresence, IsHeldWhileTheWindowRunsAndReleasedWhenItCloses)
{
    ScannerHarness h;
    h.Start();
    EXPECT_TRUE(h.form->PresenceHeld());
    EXPECT_TRUE(Present(h));
    // One Yes answers the close question; the lock must be released by the time close() returns.
    h.messages.answers = {MessageAnswer::Yes};
    h.form->close();
    EXPECT_FALSE(Present(h));
    // terminated counts how many times the scanner ended; 1 means exactly once.
    EXPECT_EQ(h.terminated, 1);
}

TEST(ScannerPresence, ASecondInstanceHoldsItBesideTheFirstAndKeepsItAfterTheFirstEnds)
{
    ScannerHarness h;
    // A lock taken outside the scanner under the same folder and name stands in for the first
    // running instance.
    platform::PresenceLock firstInstance;
    ASSERT_TRUE(firstInstance.Acquire(h.LockFolder(), "TmsrMainForm").ok);
    h.Start();
    EXPECT_TRUE(h.form->PresenceHeld());
    firstInstance.Release();
    // The streamed text is what a failure means: after the first instance releases, the second
    // must still be seen as present.
    EXPECT_TRUE(Present(h)) << "the update checker no longer sees the running second scanner";
}

TEST(ScannerPresence, AFolderThatRefusesTheLockIsReportedAndTheScannerRunsOn)
{
    ScannerHarness h;
    // A read-only file system used as the presence folder, so acquiring the lock must fail. The
    // test is skipped when it cannot be mounted or made read-only.
    SmallFileSystem readOnly(h.temp / "ro-locks", 64 * 1024);
    if (!readOnly.Mounted() || !readOnly.MakeReadOnly())
        GTEST_SKIP() << "cannot mount a read-only file system here";
    h.services.presenceFolder = h.temp / "ro-locks";
    h.Create();
    h.form->show();
    QApplication::processEvents();

    EXPECT_FALSE(h.form->PresenceHeld());
    ASSERT_FALSE(h.messages.entries.empty()) << "the failed presence lock was not reported";
    const auto& box = h.messages.entries.front();
    EXPECT_EQ(box.icon, common::MessageIcon::Warning);
    EXPECT_NE(box.text.find("Pelmora Update cannot tell that this program is running."),
              std::string::npos)
        << box.text;
    // The box names the lock file as folder/TmsrMainForm.lock.
    EXPECT_NE(box.text.find("ro-locks/TmsrMainForm.lock"), std::string::npos) << box.text;
    // A failed lock does not stop start-up; the window stays shown.
    EXPECT_TRUE(h.form->isVisible());
}

TEST(ScannerShutdown, StopsTheRigThenTheViewThenEnds)
{
    ScannerHarness h;
    FakePreview preview;
    h.Create([&preview](TmsrMainForm& form) {
        preview.host = &form;
        form.SetPreview(&preview);
    });
    h.form->show();
    // The board's devices are found first so that shutdown has a board to send its stop command
    // to.
    h.board.FindDevices(); // the board was found, as the rig's detection finds it
    h.messages.answers = {MessageAnswer::Yes};
    h.form->close();

    bool stopSent = false;
    // The stop report may be anywhere among the recorded commands, so each one is compared.
    for (const platform::BoardReport& command : h.board.Commands())
        stopSent = stopSent || command == kUsbShutdown;
    EXPECT_TRUE(stopSent);
    ASSERT_FALSE(preview.calls.empty());
    // The preview's last call must be its GL shutdown, and the repaint timer must be stopped.
    EXPECT_EQ(preview.calls.back(), "gl shutdown");
    EXPECT_EQ(h.terminated, 1);
    EXPECT_FALSE(Child<QTimer>(*h.form, "gtForceRepaint")->isActive());
    // A second close after the shutdown asks nothing and stops nothing twice.
    h.form->close();
    EXPECT_EQ(h.terminated, 1);
}

// ---------------------------------------------------------------------------------------------
// Close prompts, through the window's close and through File > Exit

enum class CloseRoad { Window, Exit };

class ClosePrompts : public ::testing::TestWithParam<CloseRoad> {
protected:
    // Every case starts from a fully started scanner.
    void SetUp() override { h.Start(); }
    void Close()
    {
        // The parameter picks the road: the window's own close, or triggering the File > Exit
        // action.
        if (GetParam() == CloseRoad::Window)
            h.form->close();
        else
            Child<QAction>(*h.form, "Exit1")->trigger();
    }

    ScannerHarness h;
};

TEST_P(ClosePrompts, NoKeepsTheScannerRunning)
{
    // No to the close question keeps everything running, the presence lock included.
    h.messages.answers = {MessageAnswer::No};
    Close();
    EXPECT_EQ(h.messages.Texts(), std::vector<std::string>{kCloseQuestion});
    EXPECT_EQ(h.terminated, 0);
    EXPECT_TRUE(h.form->isVisible());
    EXPECT_TRUE(Present(h));
}

// Yes ends the scanner; only the window's own close offers to clear the frame store, File >
// Exit leaves it on disc.
TEST_P(ClosePrompts, YesEndsAndOnlyTheWindowsCloseOffersTheFrameStore)
{
    // Two frame files, so the window's close has a frame store to offer clearing.
    WriteFileBytes(h.temp / "root/frames/0", "jpeg");
    WriteFileBytes(h.temp / "root/frames/1", "jpeg");
    // The second Yes answers the clear question; on the Exit road it is never used.
    h.messages.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    Close();
    EXPECT_EQ(h.terminated, 1);
    if (GetParam() == CloseRoad::Window) {
        EXPECT_EQ(h.messages.Texts(), (std::vector<std::string>{kCloseQuestion, kClearQuestion}));
        EXPECT_FALSE(std::filesystem::exists(h.temp / "root/frames/0"));
        EXPECT_FALSE(std::filesystem::exists(h.temp / "root/frames/1"));
        EXPECT_TRUE(h.form->Closing());
    } else {
        EXPECT_EQ(h.messages.Texts(), std::vector<std::string>{kCloseQuestion});
        EXPECT_TRUE(std::filesystem::exists(h.temp / "root/frames/0"));
        EXPECT_TRUE(std::filesystem::exists(h.temp / "root/frames/1"));
    }
}

// Each Yes saves one result through the save dialog, the scan first; the window stays.
TEST_P(ClosePrompts, UnsavedScanAndTextureAreSavedOneCloseAtATime)
{
    // Result files in the data folder behind the two unsaved flags, which are set directly on the
    // state.
    WriteFileBytes(h.temp / "root/data/slm", "scan");
    WriteFileBytes(h.temp / "root/data/st", "texture");
    // The harness's save dialog returns this path; the saved files get ".rsd" for the scan and
    // ".bmp" for the texture.
    h.chosenFile = QString::fromStdString((h.temp / "result").string());
    ScannerState& state = h.form->State();
    state.results.ScanResultPresent = true;
    state.results.TextureResultPresent = true;

    // First close: Yes saves the scan only and the scanner stays.
    h.messages.answers = {MessageAnswer::Yes};
    Close();
    EXPECT_TRUE(std::filesystem::exists(h.temp / "result.rsd"));
    EXPECT_FALSE(std::filesystem::exists(h.temp / "result.bmp"));
    EXPECT_EQ(h.terminated, 0);

    // Cancel to the save question keeps the scanner running and saves nothing.
    h.messages.answers = {MessageAnswer::Cancel};
    Close();
    EXPECT_EQ(h.terminated, 0);

    // Third close: Yes saves the texture. All three closes asked the same save question.
    h.messages.answers = {MessageAnswer::Yes};
    Close();
    EXPECT_TRUE(std::filesystem::exists(h.temp / "result.bmp"));
    EXPECT_EQ(h.terminated, 0);
    EXPECT_EQ(h.messages.Texts(), std::vector<std::string>(3, kSaveQuestion));

    // Nothing is unsaved any more: the plain question.
    h.messages.answers = {MessageAnswer::No};
    // With both results saved, the close question comes back, and No keeps the scanner running.
    Close();
    EXPECT_EQ(h.messages.Texts().back(), kCloseQuestion);
    EXPECT_EQ(h.terminated, 0);
}

TEST_P(ClosePrompts, NoToTheSaveQuestionEndsWithoutSaving)
{
    WriteFileBytes(h.temp / "root/data/slm", "scan");
    h.form->State().results.ScanResultPresent = true;
    // No to the save question ends the scanner without opening any save dialog, so no dialog title
    // is recorded.
    h.messages.answers = {MessageAnswer::No};
    Close();
    EXPECT_EQ(h.messages.Texts(), std::vector<std::string>{kSaveQuestion});
    EXPECT_TRUE(h.dialogTitles.empty());
    EXPECT_EQ(h.terminated, 1);
}

// Names the two instantiations "WindowClose" and "FileExit".
INSTANTIATE_TEST_SUITE_P(Roads, ClosePrompts, ::testing::Values(CloseRoad::Window, CloseRoad::Exit),
                         [](const ::testing::TestParamInfo<CloseRoad>& road) {
                             return std::string(road.param == CloseRoad::Window ? "WindowClose"
                                                                                : "FileExit");
                         });

TEST(FrameStoreOnClose, ClearsThroughTheProgressWindowAndClosesIt)
{
    ScannerHarness h;
    h.Start();
    // Frames 0 to 3, so the count must be 4 with no failures.
    for (int n : {0, 1, 2, 3})
        WriteFileBytes(h.temp / ("root/frames/" + std::to_string(n)), "jpeg");
    // The static_cast assumes the progress slot holds a TppbProcessProgressBarForm, needed to read
    // Label1 and ProgressBar1.
    auto* progress = static_cast<TppbProcessProgressBarForm*>(h.windows->Windows().progress);
    h.messages.answers = {MessageAnswer::Yes};
    // Called directly, so the single Yes answers the clear question. The progress window must end
    // at 100% and be hidden.
    const FrameClearing result = h.form->ClearBufferFramesOnClose();
    EXPECT_EQ(result.frames, 4);
    EXPECT_EQ(result.failed, 0);
    EXPECT_EQ(progress->windowTitle().toStdString(), "Clearing Buffer Frames 100%");
    EXPECT_EQ(progress->Label1->text().toStdString(), "Clearing Buffer Frame 100% Completed");
    EXPECT_EQ(progress->ProgressBar1->value(), 100);
    EXPECT_FALSE(progress->isVisible());
}

// A store without frame 0, with gaps, as an earlier close or a broken session leaves it: the
// window's close offers it and Yes deletes every frame file; other files of the folder stay.
TEST(FrameStoreOnClose, EveryFrameFileGoesAlsoWithoutFrameZeroAndAfterGaps)
{
    ScannerHarness h;
    h.Start();
    // Frame numbers with gaps and no frame 0; every one must be deleted.
    for (int n : {5, 6, 7, 12, 483})
        WriteFileBytes(h.temp / ("root/frames/" + std::to_string(n)), "jpeg");
    WriteFileBytes(h.temp / "root/frames/notes", "kept");
    // "007" is not a frame name, despite its digits, and must stay like "notes".
    WriteFileBytes(h.temp / "root/frames/007", "kept"); // no frame name the store writes
    h.messages.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    h.form->close();
    EXPECT_EQ(h.terminated, 1);
    EXPECT_EQ(h.messages.Texts(), (std::vector<std::string>{kCloseQuestion, kClearQuestion}));
    for (int n : {5, 6, 7, 12, 483})
        EXPECT_FALSE(std::filesystem::exists(h.temp / ("root/frames/" + std::to_string(n)))) << n;
    EXPECT_TRUE(std::filesystem::exists(h.temp / "root/frames/notes"));
    EXPECT_TRUE(std::filesystem::exists(h.temp / "root/frames/007"));
}

// ---------------------------------------------------------------------------------------------
// Priorities

TEST(ScannerPriority, AnAcceptedPriorityMovesTheMarkAndSaysSo)
{
    ScannerHarness h;
    h.Start();
    // An accepted High moves the check mark off Normal and reports the change in panel 2.
    Child<QAction>(*h.form, "High1")->trigger();
    EXPECT_TRUE(Child<QAction>(*h.form, "High1")->isChecked());
    EXPECT_FALSE(Child<QAction>(*h.form, "Normal1")->isChecked());
    EXPECT_EQ(h.form->PanelText(2).toStdString(), " Application Priority Set to High Processing");
}

TEST(ScannerPriority, ARefusalKeepsThePreviousMarkAndSaysWhy)
{
    ScannerHarness h;
    h.Start();
    // The fake desktop now refuses any priority above normal.
    h.desktop.refusePriorityAboveNormal = true;
    Child<QAction>(*h.form, "High1")->trigger();
    EXPECT_TRUE(Child<QAction>(*h.form, "Normal1")->isChecked());
    EXPECT_FALSE(Child<QAction>(*h.form, "High1")->isChecked());
    EXPECT_NE(h.form->PanelText(2).indexOf("Not Changed"), -1);
    // The system's refusal text is kept and can be read back through LastPriorityRefusal.
    EXPECT_NE(h.form->LastPriorityRefusal().indexOf("Permission denied"), -1);

    // Yes passes the real-time warning, but the request above normal is refused again, so Normal
    // keeps its mark.
    h.messages.answers = {MessageAnswer::Yes};
    Child<QAction>(*h.form, "RealTime1")->trigger();
    EXPECT_TRUE(Child<QAction>(*h.form, "Normal1")->isChecked());
    EXPECT_FALSE(Child<QAction>(*h.form, "RealTime1")->isChecked());
}

TEST(ScannerPriority, DecliningRealTimeChangesNothing)
{
    ScannerHarness h;
    h.Start();
    const QString status = h.form->PanelText(2);
    // Number of priority requests so far; declining the warning must add none and leave panel 2 as
    // it was.
    const std::size_t asked = h.desktop.priorities.size();
    h.messages.answers = {MessageAnswer::No};
    Child<QAction>(*h.form, "RealTime1")->trigger();
    EXPECT_EQ(h.messages.Texts(), std::vector<std::string>{"Setting Application to Real Time may "
                                                           "Suppress Event Handling of other "
                                                           "Applications. Continue?"});
    EXPECT_EQ(h.desktop.priorities.size(), asked);
    EXPECT_TRUE(Child<QAction>(*h.form, "Normal1")->isChecked());
    EXPECT_FALSE(Child<QAction>(*h.form, "RealTime1")->isChecked());
    EXPECT_EQ(h.form->PanelText(2), status);
}

// ---------------------------------------------------------------------------------------------
// Info menu

TEST(ScannerInfoMenu, ADocumentFallsBackToItsTextWithoutAMessage)
{
    ScannerHarness h;
    h.Start();
    // Only the text version is written. The PDF is tried first, then the text, and no message
    // appears.
    WriteFileBytes(h.temp / "root/documents/Disclaimer.txt", "terms");
    Child<QAction>(*h.form, "Disclaimer1")->trigger();
    ASSERT_EQ(h.desktop.documents.size(), 2u);
    EXPECT_EQ(h.desktop.documents[0].filename(), "Disclaimer.pdf");
    EXPECT_EQ(h.desktop.documents[1], h.temp / "root/documents/Disclaimer.txt");
    EXPECT_TRUE(h.messages.entries.empty());
}

TEST(ScannerInfoMenu, AMissingDocumentShowsExactlyOneSystemMessage)
{
    ScannerHarness h;
    h.Start();
    // Opening a document that is absent gives exactly one message; the list is cleared between
    // checks.
    Child<QAction>(*h.form, "License1")->trigger();
    EXPECT_EQ(h.messages.entries.size(), 1u);
    h.messages.entries.clear();
    Child<QAction>(*h.form, "ReadMe1")->trigger();
    // Read Me asks for "readme.txt" and, finding none, also shows a single message.
    ASSERT_EQ(h.desktop.documents.back().filename(), "readme.txt");
    EXPECT_EQ(h.messages.entries.size(), 1u);
}

TEST(ScannerInfoMenu, WebPagesGoToTheMakersSite)
{
    ScannerHarness h;
    h.Start();
    Child<QAction>(*h.form, "OnlineInformation1")->trigger();
    Child<QAction>(*h.form, "HarbeltHome1")->trigger();
    const std::string home = common::kMakerHomePage;
    // The download page is the home page with "download.html" appended; both URLs are opened in
    // menu order.
    EXPECT_EQ(h.desktop.urls, (std::vector<std::string>{home + "download.html", home}));
    // The forum item exists but is hidden.
    EXPECT_FALSE(Child<QAction>(*h.form, "JoinHarbeltForum1")->isVisible());
}

TEST(ScannerInfoMenu, CheckForUpdatesStartsRenovexBesideTheProgram)
{
    ScannerHarness h;
    h.Start();
    Child<QAction>(*h.form, "CheckforUpdates1")->trigger();
    ASSERT_EQ(h.desktop.programs.size(), 1u);
    // The update program is started from the program's own folder.
    EXPECT_EQ(h.desktop.programs[0], std::filesystem::path(h.ProgramFolder() + "Renovex"));
    EXPECT_TRUE(h.messages.entries.empty());

    // A refused start gives one message; a desktop layer that throws gives the named box text.
    h.desktop.refuseStart = true;
    Child<QAction>(*h.form, "CheckforUpdates1")->trigger();
    EXPECT_EQ(h.messages.entries.size(), 1u);

    h.desktop.throws = true;
    Child<QAction>(*h.form, "CheckforUpdates1")->trigger();
    EXPECT_EQ(h.messages.entries.back().text, "Renovex Could Not Be Started");
}

TEST(ScannerInfoMenu, SystemOverviewAndAboutShowTheirWindows)
{
    ScannerHarness h;
    h.Start();
    Child<QAction>(*h.form, "SystemOverview1")->trigger();
    EXPECT_TRUE(h.windows->Windows().systemOverview->isVisible());
    Child<QAction>(*h.form, "About1")->trigger();
    EXPECT_TRUE(h.windows->Windows().about->isVisible());
}

// ---------------------------------------------------------------------------------------------
// Exception handler

// Records messages and whether the repaint timer ran while each was shown.
class TimerWatchingSink : public RecordingMessageSink {
public:
    void ShowMessage(const std::string& text, common::MessageIcon icon) override
    {
        RecordingMessageSink::ShowMessage(text, icon);
        // Records whether the repaint timer was running at the moment each box was shown; a null
        // timer counts as not running.
        timerRunning.push_back(timer != nullptr && timer->isActive());
    }
    QTimer* timer = nullptr;
    std::vector<bool> timerRunning;
};

class ExceptionHandler : public ::testing::Test {
protected:
    void SetUp() override
    {
        h.services.messages = &sink;
        // The fake preview is attached without a host, since these tests only read its GL errors.
        h.Create([this](TmsrMainForm& form) { form.SetPreview(&preview); });
        h.form->show();
        // The timer is looked up after show(), and start-up's entries are cleared so only the
        // handler's boxes are counted.
        sink.timer = Child<QTimer>(*h.form, "gtForceRepaint");
        sink.entries.clear();
        sink.timerRunning.clear();
    }
    ScannerHarness h;
    TimerWatchingSink sink;
    FakePreview preview;
};

TEST_F(ExceptionHandler, ShowsTheTextThenEachPendingGLError)
{
    // Two queued GL error codes; each must get its own box after the exception's text, in queue
    // order.
    preview.glErrors = {1280, 1282};
    h.form->HandleAppException("Something failed");
    ASSERT_EQ(sink.entries.size(), 3u);
    EXPECT_EQ(sink.entries[0].text, "Something failed");
    EXPECT_EQ(sink.entries[1].text, "OpenGL Error 1280");
    EXPECT_EQ(sink.entries[2].text, "OpenGL Error 1282");
    // The repaint timer waits while the boxes are up, and runs again after them.
    EXPECT_EQ(sink.timerRunning, std::vector<bool>(3, false));
    EXPECT_TRUE(Child<QTimer>(*h.form, "gtForceRepaint")->isActive());
}

TEST_F(ExceptionHandler, AContextThatAlwaysReportsAnErrorEndsAfterABoundedNumber)
{
    // A stuck preview reports the same error on every read, so reading stops at kMaxPendingErrors.
    // That gives one text box plus that many error boxes.
    preview.glErrors = {1286};
    preview.stuck = true;
    h.form->HandleAppException("Paint failed");
    EXPECT_EQ(sink.entries.size(), 1u + common::kMaxPendingErrors);
    EXPECT_EQ(preview.errorReads, common::kMaxPendingErrors);
}

TEST_F(ExceptionHandler, APaintThatKeepsFailingIsReportedOnce)
{
    // Five ticks with the same paint error produce a single box.
    for (int tick = 0; tick < 5; ++tick) {
        h.form->ReportPaintErrors({"Paint Error\rinvalid operation"});
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(sink.entries.size(), 1u);
    // An empty report clears the remembered error, so the same error is shown again and makes two
    // boxes.
    h.form->ReportPaintErrors({});
    h.form->ReportPaintErrors({"Paint Error\rinvalid operation"});
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.entries.size(), 2u);
}

TEST_F(ExceptionHandler, AFailingMenuCommandReachesIt)
{
    h.desktop.throws = true;
    // A throwing desktop layer in Read Me reaches the app handler with the exception's own text.
    Child<QAction>(*h.form, "ReadMe1")->trigger(); // Read Me has no guard of its own
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"desktop layer broken"});
    sink.entries.clear();
    Child<QAction>(*h.form, "Disclaimer1")->trigger(); // Disclaimer's guard names the document
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Disclaimer File Could Not Be Opened"});
}

// ---------------------------------------------------------------------------------------------
// Graphics menu and Open Scan seams

TEST(ScannerGraphicsMenu, WithoutAPreviewTheItemsOnlySaySo)
{
    ScannerHarness h;
    h.Start();
    // Without a preview, Wire changes neither the state nor the marks and reports in panel 2 that
    // the preview is not available.
    Child<QAction>(*h.form, "Wire1")->trigger();
    EXPECT_FALSE(h.form->State().view.RenderWire);
    EXPECT_TRUE(Child<QAction>(*h.form, "Surface1")->isChecked());
    EXPECT_FALSE(Child<QAction>(*h.form, "Wire1")->isChecked());
    EXPECT_EQ(h.form->PanelText(2).toStdString(), " 3D Preview Not Available");
    // AutoRotate also stays on and stays checked.
    Child<QAction>(*h.form, "AutoRotate1")->trigger();
    EXPECT_TRUE(h.form->State().view.AutoRotateOn);
    EXPECT_TRUE(Child<QAction>(*h.form, "AutoRotate1")->isChecked());
    h.chosenFile = QString("/tmp/x.rsd");
    // Open Scan opens no folder dialog, even though a file is ready to be chosen.
    Child<QAction>(*h.form, "OpenScan1")->trigger();
    EXPECT_TRUE(h.chosenFolders.empty());
}

TEST(ScannerGraphicsMenu, WithAPreviewTheItemsDriveIt)
{
    ScannerHarness h;
    FakePreview preview;
    h.Create([&preview](TmsrMainForm& form) {
        preview.host = &form;
        form.SetPreview(&preview);
    });
    h.form->show();
    // Showing the form makes "create" the preview's first call.
    EXPECT_EQ(preview.calls.front(), "create");

    // Wire and Surface switch the wire flag and move the mark between the two items.
    Child<QAction>(*h.form, "Wire1")->trigger();
    EXPECT_TRUE(h.form->State().view.RenderWire);
    EXPECT_TRUE(Child<QAction>(*h.form, "Wire1")->isChecked());
    EXPECT_FALSE(Child<QAction>(*h.form, "Surface1")->isChecked());
    Child<QAction>(*h.form, "Surface1")->trigger();
    EXPECT_FALSE(h.form->State().view.RenderWire);
    Child<QAction>(*h.form, "AutoRotate1")->trigger();
    EXPECT_FALSE(h.form->State().view.AutoRotateOn);
    EXPECT_FALSE(Child<QAction>(*h.form, "AutoRotate1")->isChecked());
    Child<QAction>(*h.form, "ResetView1")->trigger();
    EXPECT_EQ(preview.calls.back(), "reset");

    h.chosenFile = QString("/scans/bust.rsd");
    // Open Scan starts the dialog in DataRoot plus "scans" and passes the chosen file to the
    // preview's build call.
    Child<QAction>(*h.form, "OpenScan1")->trigger();
    EXPECT_EQ(preview.calls.back(), "build /scans/bust.rsd");
    EXPECT_EQ(h.chosenFolders.back().toStdString(), h.DataRoot() + "scans");

    // Leaving graphics mode toggles the preview and clears both the flag and the item's mark.
    Child<QAction>(*h.form, "SetGraphicsMode1")->trigger();
    EXPECT_EQ(preview.calls.back(), "toggle");
    EXPECT_FALSE(h.form->State().view.GraphicsMode);
    EXPECT_FALSE(Child<QAction>(*h.form, "SetGraphicsMode1")->isChecked());

    // Out of graphics mode the view items do nothing; while recording the mode stays.
    Child<QAction>(*h.form, "Wire1")->trigger();
    // Out of graphics mode, Wire leaves the flag off.
    EXPECT_FALSE(h.form->State().view.RenderWire);
    // Recording is set directly on the state. The mode item then makes no preview call and stays
    // unchecked.
    h.form->State().video.Recording = true;
    const std::size_t calls = preview.calls.size();
    Child<QAction>(*h.form, "SetGraphicsMode1")->trigger();
    EXPECT_EQ(preview.calls.size(), calls);
    EXPECT_FALSE(Child<QAction>(*h.form, "SetGraphicsMode1")->isChecked());
}

} // namespace
