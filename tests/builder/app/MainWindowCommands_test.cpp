// The main window's commands beyond the view: the desktop commands, the close prompts, saving
// and exporting with their status texts, the settings windows at the end, the pop-up menu, the
// frame rate and the process priority.
#include "builder/app/gtMainFormPM.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <signal.h>

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <gtest/gtest.h>

#include "builder/app/gtAutoRotateSettingFormPM.h"
#include "builder/app/gtColorSettingsFormPM.h"
#include "builder/core/gtSurfaceNormalsPM.h"
#include "builder/core/ioFilePakagingPM.h"
#include "common/MakerInfo.h"
#include "tests/builder/app/BuilderHarness.h"
#include "tests/support/SmallFileSystem.h"

using namespace builder;

using namespace common;

namespace {

// One row of the desktop-command table: the menu item to trigger, what the fake desktop refuses or
// whether it throws, every target the command is expected to try, and the single box expected
// afterwards.
struct DesktopCase {
    const char* item;                 // the menu item's object name
    std::vector<std::string> refused; // targets the desktop cannot open
    // When true the fake desktop throws instead of refusing; the test then also expects status
    // panel 2 to read " desktop layer broken", since the box itself carries a fixed text.
    bool throws;
    std::vector<std::string> opened; // what the command tried, in order: names, URLs or programs
    std::string box;                 // the box shown afterwards; empty: none
};

class DesktopCommandTest : public ::testing::TestWithParam<DesktopCase> {};

// Triggers one menu item against the fake desktop and rebuilds a single list of attempts from its
// three records (documents, then URLs, then programs), so a row states the attempts as one
// sequence regardless of which kind each one is.
TEST_P(DesktopCommandTest, OpensItsTargetAndReportsAFailure)
{
    const DesktopCase c = GetParam();
    BuilderHarness h;
    h.Start();
    // The refusals and the throw flag are set before the trigger so the command meets them on its
    // first attempt.
    h.desktop.refused = c.refused;
    h.desktop.throws = c.throws;
    auto* item = h.form->findChild<QAction*>(c.item);
    ASSERT_NE(item, nullptr);
    item->trigger();

    // Documents go in first, URLs next and programs last; a row that mixed kinds would be compared
    // in this grouping rather than in call order.
    std::vector<std::string> opened;
    const std::filesystem::path documents =
        std::filesystem::path(h.form->Core().State().DataRoot) / "documents";
    // Each opened document must sit directly in DataRoot/documents; only its file name is kept, so
    // the table rows do not depend on the temporary folder.
    for (const std::filesystem::path& d : h.desktop.documents) {
        EXPECT_EQ(d.parent_path(), documents);
        opened.push_back(d.filename().string());
    }
    for (const std::string& u : h.desktop.urls)
        opened.push_back(u);
    // Programs are compared by file name only, after their folder is checked against the parent of
    // ProgramFolder().
    for (const std::filesystem::path& p : h.desktop.programs) {
        // The update checker lies beside the program.
        EXPECT_EQ(p.parent_path(), std::filesystem::path(h.form->ProgramFolder()).parent_path());
        opened.push_back(p.filename().string());
    }
    EXPECT_EQ(opened, c.opened);
    // An empty box field means no message at all; the streamed text is only built when the check
    // fails, which is exactly when at least one entry exists, so front() is then valid.
    if (c.box.empty()) {
        EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
    } else {
        // A failing command must raise exactly one box, not one per refused target.
        ASSERT_EQ(h.messages.entries.size(), 1u);
        EXPECT_EQ(h.messages.entries[0].text, c.box);
        // The box's text is fixed; what the desktop layer said is in the status bar.
        if (c.throws) {
            // Only the throwing rows check the status bar; refusal rows take their box text from
            // FakeDesktop::Refusal instead.
            EXPECT_EQ(h.form->PanelText(2).toStdString(), " desktop layer broken");
        }
    }
}

// Copied into a std::string so the table rows can append page paths to it with +.
const std::string kHome = kMakerHomePage;

// Disclaimer and License try the PDF first and fall back to the text file only when the PDF is
// refused; a throw stops after the first attempt. For example, the second row refuses
// Disclaimer.pdf, so both names are tried and no box follows; the third refuses both, and the box
// is the refusal of the last one tried, Disclaimer.txt. ReadMe, the web pages and the update
// checker have one target each.
INSTANTIATE_TEST_SUITE_P(
    Table, DesktopCommandTest,
    ::testing::Values(
        DesktopCase{"Disclaimer1", {}, false, {"Disclaimer.pdf"}, ""},
        DesktopCase{
            "Disclaimer1", {"Disclaimer.pdf"}, false, {"Disclaimer.pdf", "Disclaimer.txt"}, ""},
        DesktopCase{"Disclaimer1",
                    {"Disclaimer.pdf", "Disclaimer.txt"},
                    false,
                    {"Disclaimer.pdf", "Disclaimer.txt"},
                    FakeDesktop::Refusal("Disclaimer.txt")},
        DesktopCase{
            "Disclaimer1", {}, true, {"Disclaimer.pdf"}, "Disclaimer File Could Not Be Opened"},
        DesktopCase{"License1", {"License.pdf"}, false, {"License.pdf", "License.txt"}, ""},
        DesktopCase{"License1", {}, true, {"License.pdf"}, "License File Could Not Be Opened"},
        DesktopCase{"ReadMe1", {}, false, {"readme.txt"}, ""},
        DesktopCase{
            "ReadMe1", {"readme.txt"}, false, {"readme.txt"}, FakeDesktop::Refusal("readme.txt")},
        DesktopCase{"OnlineInformation1", {}, false, {kHome + "download.html"}, ""},
        DesktopCase{"JoinForum1", {}, false, {kHome + "forum/"}, ""},
        DesktopCase{"HarbeltHome1", {}, false, {kHome}, ""},
        DesktopCase{"HarbeltHome1", {kHome}, false, {kHome}, FakeDesktop::Refusal(kHome)},
        DesktopCase{"CheckforUpdates1", {}, false, {"Renovex"}, ""},
        DesktopCase{
            "CheckforUpdates1", {"Renovex"}, false, {"Renovex"}, FakeDesktop::Refusal("Renovex")},
        DesktopCase{"CheckforUpdates1", {}, true, {"Renovex"}, "Renovex Could Not Be Started"}));

// Check for Updates starts the update checker through the desktop services; once it ends it
// must not stay behind as a defunct process for as long as the builder runs.
TEST(LinuxDesktopServices, AStartedProgramIsWaitedForWhenItEnds)
{
    // The script writes its own process id to a ".part" file and renames it into place, so the
    // wait below never sees a half-written number.
    TempDir dir;
    const std::filesystem::path program = dir / "Renovex";
    const std::filesystem::path pidFile = dir / "pid";
    WriteFileBytes(program, "#!/bin/sh\necho $$ > \"" + pidFile.string() + ".part\"\nmv \"" +
                                pidFile.string() + ".part\" \"" + pidFile.string() + "\"\n");
    // Replaces the file's permissions with owner read, write and execute, which the start needs to
    // run the script.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    LinuxDesktopServices desktop;
    ASSERT_TRUE(desktop.StartProgram(program).ok);
    // Waits until the script has run far enough to publish its id; only then is the process known
    // to have existed.
    ASSERT_TRUE(BuilderHarness::WaitFor([&] { return std::filesystem::exists(pidFile); }));
    // std::stoi stops at the newline echo wrote after the number.
    const pid_t pid = std::stoi(ReadFileBytes(pidFile));
    // Signal 0 only checks that the process exists; a finished child that nobody has waited for
    // still exists, so ESRCH appears only once the desktop services have reaped it.
    EXPECT_TRUE(BuilderHarness::WaitFor([pid] { return kill(pid, 0) != 0 && errno == ESRCH; }))
        << "process " << pid << " stays in the process table after it ended";
}

// Writes a bitmap with one pixel per grid cell: columns come from FrameCount and rows from
// RowCount. Without a grid the save must fail and leave no file behind.
TEST(TgtMainForm, SaveNormalMapWritesOnePixelPerGridCell)
{
    BuilderHarness h;
    h.Start();
    const QString target = QString::fromStdString((h.temp.Path() / "normals.bmp").string());
    ResourceStore& store = h.form->Core().State().store;
    EXPECT_FALSE(h.form->View().SaveNormalMap(target).ok);
    EXPECT_FALSE(std::filesystem::exists(h.temp.Path() / "normals.bmp"));

    // A 3 by 2 grid: At(x, y) takes x below FrameCount and y below RowCount, so the picture is 3
    // wide and 2 high.
    store.header.FrameCount = 3;
    store.header.RowCount = 2;
    AllocNormalGrid(store);
    InitNormalGrid(store);
    store.normalGrid.At(0, 0).Current = {1, 0, -1};
    store.normalGrid.At(2, 1).Current = {-0.5, 0.5, 0};
    store.normalGrid.At(2, 0).Current = {0, 0, 1};
    // A backup that differs from the current normal, so a map built from the backup would show up
    // in pixel (2, 1).
    store.normalGrid.At(2, 0).Backup = {1, 1, 1}; // only the current normal counts
    ASSERT_TRUE(h.form->View().SaveNormalMap(target).ok);

    // Each component c maps to (c + 1) * 127: {1, 0, -1} gives (254, 127, 0) and {0, 0, 1} gives
    // (127, 127, 254). Grid cell (x, y) lands at picture row 1 - y, so cell (0, 0) is pixel (0,
    // 1). Cells left as InitNormalGrid set them are expected black.
    const QImage saved(target, "BMP");
    ASSERT_EQ(saved.size(), QSize(3, 2));
    struct Probe {
        int x, y;
        QRgb colour;
    };
    // Grid row 0 is the picture's bottom row; halves round up: 63.5 -> 64, 190.5 -> 191.
    const Probe probes[] = {{0, 1, qRgb(254, 127, 0)},   {2, 0, qRgb(64, 191, 127)},
                            {2, 1, qRgb(127, 127, 254)}, {1, 0, qRgb(0, 0, 0)},
                            {1, 1, qRgb(0, 0, 0)},       {0, 0, qRgb(0, 0, 0)}};
    for (const Probe& p : probes)
        EXPECT_EQ(saved.pixel(p.x, p.y) & 0xFFFFFFu, p.colour & 0xFFFFFFu) << p.x << "," << p.y;

    // A file in a folder that does not exist cannot be created; the failure's message must contain
    // the full target path.
    const QString unwritable =
        QString::fromStdString((h.temp.Path() / "missing" / "normals.bmp").string());
    const Status failed = h.form->View().SaveNormalMap(unwritable);
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.message.find(unwritable.toStdString()), std::string::npos) << failed.message;
}

// The view counts paints and adds to a running value; on the sixth paint it writes the rate into
// Label1 and resets both counters, so nothing is shown on paints one to five.
TEST(TgtMainForm, FrameRateShowsOnEverySixthPaint)
{
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    h.Frame(); // stops the timers, so only the paints below count
    // Zeroed by hand so the first paint below is counted as paint 1.
    h.form->View().FrameRateCounter = 0;
    h.form->View().FrameRateValue = 0;
    for (int round = 0; round < 2; ++round) {
        // Put back before each round, so the second round proves the sixth paint rewrites the
        // label rather than leaving the first round's text.
        h.dp->Label1->setText("-");
        for (int paint = 1; paint <= 5; ++paint) {
            h.Frame();
            EXPECT_EQ(h.dp->Label1->text(), "-") << "paint " << paint;
            // The counter equals the number of paints since the last display, and the value stays
            // above zero while it builds up.
            EXPECT_EQ(h.form->View().FrameRateCounter, paint);
            EXPECT_GT(h.form->View().FrameRateValue, 0);
        }
        // The sixth paint shows the rate; the regular expression accepts d, d.d, d.dd, dd, dd.d,
        // ddd, or a mantissa with an exponent for values of a thousand or more.
        h.Frame();
        const QString shown = h.dp->Label1->text();
        // "FPS " and the value with at most three significant digits.
        EXPECT_TRUE(QRegularExpression("^FPS [0-9](\\.[0-9]{1,2})?$|^FPS [0-9]{2}(\\.[0-9])?$|^FPS "
                                       "[0-9]{3}$|^FPS [0-9](\\.[0-9]{1,2})?e\\+[0-9]+$")
                        .match(shown)
                        .hasMatch())
            << shown.toStdString();
        // The view keeps the shown text, and both counters start again from zero for the next
        // round.
        EXPECT_EQ(h.form->View().FrameRateText, shown);
        EXPECT_EQ(h.form->View().FrameRateCounter, 0);
        EXPECT_EQ(h.form->View().FrameRateValue, 0);
    }
}

// logo turns on LogoMode before the click, moved sends one mouse move between press and release,
// and opens is whether the pop-up menu must then be visible.
struct PopupCase {
    bool logo;
    bool moved;
    bool opens;
};

class PopupTest : public ::testing::TestWithParam<PopupCase> {};

// The menu opens only on a right click with no model-less logo screen and no move event in
// between; the first row releases at x 45 after pressing at x 40 and still opens, so only a move
// call counts as movement, not the distance between press and release.
TEST_P(PopupTest, OpensOnARightClickWithoutMovementOverAModel)
{
    const PopupCase c = GetParam();
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    h.form->Core().State().LogoMode = c.logo;
    // The right press starts a drag state that the release must always end, whether or not the
    // menu opens.
    h.form->View().Panel1MouseDown(Qt::RightButton, 40, 40, Qt::NoModifier);
    EXPECT_TRUE(h.form->View().RightDragging);
    if (c.moved)
        h.form->View().Panel1MouseMove(45, 40, Qt::NoModifier);
    h.form->View().Panel1MouseUp(Qt::RightButton, 45, 40);
    EXPECT_FALSE(h.form->View().RightDragging);
    EXPECT_EQ(Child<QMenu>(*h.form, "PopupMenu1")->isVisible(), c.opens);
    // Hidden again so the left-click check below starts from a closed menu.
    Child<QMenu>(*h.form, "PopupMenu1")->hide();
    // A left click never opens it.
    h.form->View().Panel1MouseDown(Qt::LeftButton, 40, 40, Qt::NoModifier);
    h.form->View().Panel1MouseUp(Qt::LeftButton, 40, 40);
    EXPECT_FALSE(Child<QMenu>(*h.form, "PopupMenu1")->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Table, PopupTest,
                         ::testing::Values(PopupCase{false, false, true},
                                           PopupCase{false, true, false},
                                           PopupCase{true, false, false}));

// One close attempt: saveFirst exports the model to STL first so it counts as saved, answers are
// queued for the boxes, firstQuestion is the first box expected, closes whether the window must be
// hidden afterwards, and saveDialogs how many file dialogs the close opened.
struct ClosePromptCase {
    bool saveFirst;
    std::vector<MessageAnswer> answers;
    const char* firstQuestion;
    bool closes;
    int saveDialogs;
    bool viaExit; // File > Exit instead of the window's close (title bar, Alt+F4)
};

class ClosePromptTest : public ::testing::TestWithParam<ClosePromptCase> {};

// An unsaved model asks "Save Model?"; a saved one asks whether to close the builder instead. Both
// the window's close and File > Exit must take the same path.
TEST_P(ClosePromptTest, ProtectsUnsavedWork)
{
    const ClosePromptCase c = GetParam();
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    ASSERT_TRUE(h.OpenSampleScan());
    if (c.saveFirst) {
        h.dialogs.answers.push_back(QString::fromStdString((h.temp.Path() / "m.stl").string()));
        // The exported file name was queued just above, so this dialog consumes it and the model
        // is marked saved.
        Child<QAction>(*h.form, "ExportModel1")->trigger();
        ASSERT_TRUE(h.form->Core().ModelSaved());
    }
    // Counted here so only the dialogs and boxes the close itself causes are compared.
    const std::size_t dialogsBefore = h.dialogs.setups.size();
    const std::size_t messagesBefore = h.messages.entries.size();
    for (MessageAnswer a : c.answers)
        h.messages.answers.push_back(a);
    if (c.viaExit)
        Child<QAction>(*h.form, "Exit1")->trigger();
    else
        h.form->close();
    // At least one box must follow the close; only the first one's text is checked.
    ASSERT_GT(h.messages.entries.size(), messagesBefore);
    EXPECT_EQ(h.messages.entries[messagesBefore].text, c.firstQuestion);
    EXPECT_EQ(h.form->isVisible(), !c.closes);
    EXPECT_EQ(static_cast<int>(h.dialogs.setups.size() - dialogsBefore), c.saveDialogs);
}

// Unsaved: Yes opens one save dialog, for which no file name is queued, and the row expects the
// window to stay open; No closes without a dialog; Cancel keeps the window. Saved: Yes closes and
// No keeps it, with no dialog either way. The last four rows repeat this through File > Exit.
INSTANTIATE_TEST_SUITE_P(
    Table, ClosePromptTest,
    ::testing::Values(
        ClosePromptCase{false, {MessageAnswer::Yes}, "Save Model?", false, 1, false},
        ClosePromptCase{false, {MessageAnswer::No}, "Save Model?", true, 0, false},
        ClosePromptCase{false, {MessageAnswer::Cancel}, "Save Model?", false, 0, false},
        ClosePromptCase{
            true, {MessageAnswer::Yes}, " Close Harbelt Pelmora 3D Builder?", true, 0, false},
        ClosePromptCase{
            true, {MessageAnswer::No}, " Close Harbelt Pelmora 3D Builder?", false, 0, false},
        ClosePromptCase{false, {MessageAnswer::Yes}, "Save Model?", false, 1, true},
        ClosePromptCase{false, {MessageAnswer::No}, "Save Model?", true, 0, true},
        ClosePromptCase{
            true, {MessageAnswer::Yes}, " Close Harbelt Pelmora 3D Builder?", true, 0, true},
        ClosePromptCase{
            true, {MessageAnswer::No}, " Close Harbelt Pelmora 3D Builder?", false, 0, true}));

// A save into a folder that does not exist fails and must leave the model unsaved, so a later
// close still asks "Save Model?"; Cancel then keeps the window open.
TEST(TgtMainForm, FailedSaveLeavesTheModelUnsaved)
{
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    ASSERT_TRUE(h.OpenSampleScan());
    // A file name in a missing folder, taken by the save dialog the next trigger opens.
    h.dialogs.answers.push_back(
        QString::fromStdString((h.temp.Path() / "missing" / "m.kmf").string()));
    Child<QAction>(*h.form, "SaveModel1")->trigger();
    EXPECT_FALSE(h.form->Core().ModelSaved());
    h.messages.answers.push_back(MessageAnswer::Cancel);
    h.form->close();
    EXPECT_EQ(h.messages.entries.back().text, "Save Model?");
    EXPECT_TRUE(h.form->isVisible());
}

// Settings windows write their files when they close; one still open when the program ends
// must not take a changed value with it.
TEST(TgtMainForm, SettingsWindowsLeftOpenWriteTheirFilesWhenTheProgramEnds)
{
    // Both windows are created with the main form as parent, so Qt deletes them with it; they are
    // handed to the form as its companion windows before it is shown.
    BuilderHarness h;
    h.Start();
    ResourceStore& store = h.form->Core().State().store;
    auto* autoRotate =
        new TgtAutoRotateSettingForm(store, h.messages, h.SaveReport(), h.form.get());
    auto* colors = new TgtColorSettingsForm(BuilderColorWindowSetup(
                                                store, h.messages, h.SaveReport(), [] {}, [] {}),
                                            h.form.get());
    BuilderWindows windows = h.Windows();
    windows.autoRotateSettings = autoRotate;
    windows.colorSettings = colors;
    h.form->SetCompanionWindows(windows);
    ASSERT_TRUE(h.Show());
    const std::filesystem::path settings = h.temp.Path() / "Pelmora3DScanner" / "settings";
    // The colour file as the skeleton left it, so the check at the end proves a fresh write.
    const std::string colorsBefore = ReadFileBytes(settings / "cs");

    autoRotate->show();
    autoRotate->TrackBar1->setValue(40);
    colors->show();
    colors->ComboBox1->setCurrentIndex(TgtColorSettingsForm::Line);
    // setCurrentIndex alone does not emit activated, which Qt sends only on user interaction; it
    // is emitted by hand so the window switches to the Line entry as a click would.
    emit colors->ComboBox1->activated(TgtColorSettingsForm::Line);
    // Picks whichever of 100 and 200 differs from the current value, so the colour record is sure
    // to change.
    colors->TrackBar1->setValue(colors->TrackBar1->value() == 200 ? 100 : 200);
    // Ending the program with both windows still open must make each write its file.
    h.form->FormClose();

    // The auto-rotate file starts with the slider value and a CRLF line end.
    EXPECT_EQ(ReadFileBytes(settings / "ar").substr(0, 4), "40\r\n");
    EXPECT_NE(ReadFileBytes(settings / "cs"), colorsBefore);
}

// The background's top and bottom pixels of a frame the view draws now, beside the model.
std::pair<QColor, QColor> BackgroundTopAndBottom(BuilderHarness& h)
{
    const QImage frame = h.Frame();
    // Both pixels are three pixels in from the left edge and from the top or bottom, far from a
    // model drawn in the middle.
    return {frame.pixelColor(3, 3), frame.pixelColor(3, frame.height() - 4)};
}

// The colour window's "Remove Background Gradient" box acts on the view at once; the colour
// record and its file take it only when the window closes.
TEST(TgtMainForm, GradientBoxActsOnTheViewAtOnceAndOnTheRecordAtClose)
{
    // The check box changes only what the view paints; the record and its file take the ticked
    // value when the window closes with OK, and closing without OK puts the record back from the
    // box.
    BuilderHarness h;
    h.Start();
    ResourceStore& store = h.form->Core().State().store;
    auto* colors = new TgtColorSettingsForm(BuilderColorWindowSetup(
                                                store, h.messages, h.SaveReport(), [] {}, [] {}),
                                            h.form.get());
    BuilderWindows windows = h.Windows();
    windows.colorSettings = colors;
    h.form->SetCompanionWindows(windows);
    ASSERT_TRUE(h.Show());
    ASSERT_TRUE(h.OpenSampleScan());
    const std::filesystem::path file = h.temp.Path() / "Pelmora3DScanner" / "settings" / "cs";
    const std::string fileBefore = ReadFileBytes(file);
    // Option 0.0 is the gradient; the shipped colours must make the bottom at least 40 red steps
    // brighter than the top, or the flat checks below would prove nothing.
    ASSERT_EQ(store.settings.ColorSettings.Background.Option, 0.0);
    auto [top, bottom] = BackgroundTopAndBottom(h);
    ASSERT_LT(top.red() + 40, bottom.red()) << "the shipped colours draw a gradient";

    Child<QAction>(*h.form, "Color1")->trigger();
    ASSERT_TRUE(colors->isVisible());
    // Ticked while the window is open: the next paint is flat, yet the record stays 0.0 and the
    // file's bytes are untouched.
    colors->CheckBox1->click();
    std::tie(top, bottom) = BackgroundTopAndBottom(h);
    EXPECT_EQ(top, bottom) << "ticked, the background is flat at the next paint";
    EXPECT_EQ(store.settings.ColorSettings.Background.Option, 0.0);
    EXPECT_EQ(ReadFileBytes(file), fileBefore);

    // OK hides the window and writes Option 1.0 into both the record and the file.
    colors->Button1->click(); // OK
    EXPECT_FALSE(colors->isVisible());
    EXPECT_EQ(store.settings.ColorSettings.Background.Option, 1.0);
    // A fresh store pointed at the same data root reads the file back, proving the 1.0 reached the
    // disc rather than only memory.
    ResourceStore saved;
    saved.DataRoot = h.form->Core().State().DataRoot;
    ASSERT_TRUE(LoadColorSettings(saved).ok());
    EXPECT_EQ(saved.settings.ColorSettings.Background.Option, 1.0);
    std::tie(top, bottom) = BackgroundTopAndBottom(h);
    EXPECT_EQ(top, bottom) << "closed, the record keeps the background flat";

    // Unticked in the window, the gradient is back while the record still says flat.
    Child<QAction>(*h.form, "Color1")->trigger();
    // Unticking shows the gradient at once while the record still holds 1.0.
    colors->CheckBox1->click();
    std::tie(top, bottom) = BackgroundTopAndBottom(h);
    EXPECT_LT(top.red() + 40, bottom.red());
    EXPECT_EQ(store.settings.ColorSettings.Background.Option, 1.0);
    // Closing without OK takes the unticked box into the record, which goes back to 0.0; no box is
    // shown along the way.
    colors->close();
    EXPECT_EQ(store.settings.ColorSettings.Background.Option, 0.0);
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
}

// Opening a scan closes the settings windows, and each writes its file as it closes (Auto
// Rotate and Color Settings also when hidden). On a data root that has turned read-only that
// is one failure: one box, and status panel 2 names the first file, the cause and how many more
// files were not written. A window closed on its own says its own file.
TEST(TgtMainForm, SettingsFilesThatCannotBeWrittenGiveOneBoxWithTheFileAndTheCause)
{
    // The settings folder is a 64 KiB file system of its own, so it can be made read-only while
    // the builder runs; without the privilege to mount it the test is skipped.
    BuilderHarness h;
    const std::filesystem::path settings = h.temp.Path() / "Pelmora3DScanner" / "settings";
    SmallFileSystem disc(settings, 64 * 1024);
    if (!disc.Mounted())
        GTEST_SKIP() << "no privilege to mount a small file system";
    // The skeleton's settings are copied into the mounted folder, and the Rendering Preferences
    // file is written so it exists before start-up.
    std::filesystem::copy(SkeletonDataRoot() / "settings", settings,
                          std::filesystem::copy_options::recursive);
    WriteFileBytes(settings / "dp", "3\r\n");
    h.Start();
    ResourceStore& store = h.form->Core().State().store;
    auto* autoRotate =
        new TgtAutoRotateSettingForm(store, h.messages, h.SaveReport(), h.form.get());
    auto* colors = new TgtColorSettingsForm(BuilderColorWindowSetup(
                                                store, h.messages, h.SaveReport(), [] {}, [] {}),
                                            h.form.get());
    BuilderWindows windows = h.Windows();
    windows.autoRotateSettings = autoRotate;
    windows.colorSettings = colors;
    h.form->SetCompanionWindows(windows);
    ASSERT_TRUE(h.Show());
    h.dp->show(); // Rendering Preferences left open
    // Boxes from start-up are dropped so only the failures of opening the scan are counted.
    h.messages.entries.clear();
    // From here on no settings file can be written.
    ASSERT_TRUE(disc.MakeReadOnly());

    // Opening the scan closes three windows and each fails to write: one box names the first,
    // Rendering Preferences, and panel 2 gives its path, the cause and the count of the two
    // others.
    ASSERT_TRUE(h.OpenSampleScan());
    EXPECT_EQ(h.messages.Texts(),
              std::vector<std::string>{"Could Not Save Rendering Preferences Settings"});
    std::string panel = h.form->PanelText(2).toStdString();
    // rfind with position 0 only matches at the start, so this checks that the panel begins with "
    // Cannot ".
    EXPECT_EQ(panel.rfind(" Cannot ", 0), 0u) << panel;
    EXPECT_NE(panel.find((settings / "dp").string() + ": Read-only file system. 2 more settings "
                                                      "files were not written either."),
              std::string::npos)
        << panel;

    h.messages.entries.clear();
    // Closed alone, Auto Rotate reports only its own file, and the "more settings files" part is
    // absent.
    autoRotate->show();
    autoRotate->close();
    EXPECT_EQ(h.messages.Texts(), std::vector<std::string>{"Could Not Save Auto Rotate Settings"});
    panel = h.form->PanelText(2).toStdString();
    EXPECT_EQ(panel.rfind(" Cannot ", 0), 0u) << panel;
    EXPECT_NE(panel.find((settings / "ar").string() + ": Read-only file system."),
              std::string::npos)
        << panel;
    EXPECT_EQ(panel.find("more settings files"), std::string::npos) << panel;
}

TEST(TgtMainForm, AWrittenFileTakesAnEarlierFailureOffTheStatusBar)
{
    // Every pairing of a failing and a succeeding write (save then save, save then export and so
    // on) must clear the failure's path from status panels 1 and 2.
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    ASSERT_TRUE(h.OpenSampleScan());
    const auto path = [&h](const char* name) {
        return QString::fromStdString((h.temp.Path() / name).string());
    };
    // Each failure, then each success: a save and an export, both ways round.
    for (QAction* failing :
         {Child<QAction>(*h.form, "SaveModel1"), Child<QAction>(*h.form, "ExportModel1")}) {
        for (QAction* writing :
             {Child<QAction>(*h.form, "SaveModel1"), Child<QAction>(*h.form, "ExportModel1")}) {
            SCOPED_TRACE(failing->objectName().toStdString() + " then " +
                         writing->objectName().toStdString());
            // Save gets a KMF name and Export an STL name, both in a folder that does not exist.
            h.dialogs.answers.push_back(path(failing == Child<QAction>(*h.form, "SaveModel1")
                                                 ? "missing/m.kmf"
                                                 : "missing/m.stl"));
            failing->trigger();
            // A failure must mark the model unsaved even when the previous pass left it saved.
            ASSERT_FALSE(h.form->Core().ModelSaved());
            // The failure may be reported in either panel, so the two are joined before looking
            // for the folder name.
            const QString failure = h.form->PanelText(1) + h.form->PanelText(2);
            ASSERT_TRUE(failure.contains("missing")) << failure.toStdString();
            h.dialogs.answers.push_back(
                path(writing == Child<QAction>(*h.form, "SaveModel1") ? "m.kmf" : "m.stl"));
            // The same action written to the temporary folder itself, which exists, so the write
            // succeeds.
            writing->trigger();
            ASSERT_TRUE(h.form->Core().ModelSaved());
            // After the success neither panel may still name the missing folder.
            for (int panel : {1, 2})
                EXPECT_FALSE(h.form->PanelText(panel).contains("missing"))
                    << panel << ": " << h.form->PanelText(panel).toStdString();
        }
    }
}

TEST(TgtMainForm, SaveAndExportWithoutTheProgressWindowSayWhy)
{
    // With no progress window both Save and Export must fail with one "Export Failed" error box
    // and say why in panel 2.
    BuilderHarness h;
    h.Start();
    BuilderWindows windows = h.Windows();
    windows.progress = nullptr;
    h.form->SetCompanionWindows(windows);
    ASSERT_TRUE(h.Show());
    ASSERT_TRUE(h.OpenSampleScan());
    for (QAction* item :
         {Child<QAction>(*h.form, "SaveModel1"), Child<QAction>(*h.form, "ExportModel1")}) {
        SCOPED_TRACE(item->objectName().toStdString());
        // Marked saved beforehand so the check after the trigger proves the failure clears the
        // mark.
        h.form->Core().MarkModelSaved(true);
        h.messages.entries.clear();
        // Panel 2 is blanked so the text read afterwards comes from this attempt alone.
        h.form->ShowStatus(2, " ");
        h.dialogs.answers.push_back(QString::fromStdString((h.temp.Path() / "m.kmf").string()));
        item->trigger();
        EXPECT_FALSE(h.form->Core().ModelSaved());
        ASSERT_EQ(h.messages.entries.size(), 1u);
        EXPECT_EQ(h.messages.entries[0].text, "Export Failed");
        EXPECT_EQ(h.messages.entries[0].icon, MessageIcon::Error);
        EXPECT_EQ(h.form->PanelText(2).toStdString(), " The progress window is missing.");
    }
}

// A disc that fills up while the model is written: the user gets the "Export Failed" box, and
// status panel 2 names the file and the cause.
TEST(TgtMainForm, AFullDiscWhileWritingShowsExportFailedWithFileAndCause)
{
    // A separate 64 KiB file system is filled to its last byte before start-up, so the first block
    // of any file written there fails.
    BuilderHarness h;
    const std::filesystem::path disc = h.temp.Path() / "disc";
    SmallFileSystem small(disc, 64 * 1024);
    if (!small.Mounted())
        GTEST_SKIP() << "no privilege to mount a small file system";
    // Fill the disc to its last byte, so that the first block of any file fails.
    small.FillUp();
    h.Start();
    ASSERT_TRUE(h.Show());
    ASSERT_TRUE(h.OpenSampleScan());
    // KMF goes through Save Model, STL and PLY through Export Model; each must give one "Export
    // Failed" error box, name the target and the cause in panel 2, and leave no partial file.
    for (const char* name : {"m.kmf", "m.stl", "m.ply"}) {
        SCOPED_TRACE(name);
        QAction* item = std::string(name) == "m.kmf" ? Child<QAction>(*h.form, "SaveModel1")
                                                     : Child<QAction>(*h.form, "ExportModel1");
        const std::string target = (disc / name).string();
        // Marked saved and panel 2 blanked before each attempt, so each format's results are
        // independent of the one before.
        h.form->Core().MarkModelSaved(true);
        h.messages.entries.clear();
        h.form->ShowStatus(2, " ");
        h.dialogs.answers.push_back(QString::fromStdString(target));
        item->trigger();
        EXPECT_FALSE(h.form->Core().ModelSaved());
        ASSERT_EQ(h.messages.entries.size(), 1u);
        EXPECT_EQ(h.messages.entries[0].text, "Export Failed");
        EXPECT_EQ(h.messages.entries[0].icon, MessageIcon::Error);
        const std::string reason = h.form->PanelText(2).toStdString();
        EXPECT_NE(reason.find(target), std::string::npos) << reason;
        EXPECT_NE(reason.find("No space left on device"), std::string::npos) << reason;
        EXPECT_FALSE(std::filesystem::exists(target));
    }
}

// Settings files that cannot be read at start-up: each box keeps its text, and status panel 2
// names the file and says why, also after the start-up's own texts.
struct StartSettingsCase {
    // The case name, which also becomes the test's name in the output.
    const char* name;
    // Runs before Start, changing the settings folder that start-up will read.
    void (*damage)(const std::filesystem::path& settings);
    const char* box;    // how the first box of the start-up begins
    const char* reason; // in status panel 2, after the file's path
};

class StartSettingsTest : public ::testing::TestWithParam<StartSettingsCase> {};

TEST_P(StartSettingsTest, StatusBarNamesTheFileAndTheReason)
{
    // Start-up must raise at least one box beginning with the row's text, and panel 2 must contain
    // the settings folder's path followed somewhere by the row's reason.
    const StartSettingsCase c = GetParam();
    BuilderHarness h;
    const std::filesystem::path settings = h.temp.Path() / "Pelmora3DScanner" / "settings";
    c.damage(settings);
    h.Start();
    ASSERT_TRUE(h.Show());
    ASSERT_FALSE(h.messages.entries.empty());
    EXPECT_EQ(h.messages.entries[0].text.rfind(c.box, 0), 0u) << h.messages.entries[0].text;
    const std::string panel = h.form->PanelText(2).toStdString();
    // Appending an empty part gives the folder path with a trailing separator, so the panel must
    // name a path inside the folder.
    EXPECT_NE(panel.find((settings / "").string()), std::string::npos) << panel;
    EXPECT_NE(panel.find(c.reason), std::string::npos) << panel;
}

// No folder at all: the first box is about Color Settings and the panel says the path is missing.
// No auto-rotate file: the system's "No such file" text follows the file name. A colour file with
// a word where a number belongs: the box begins with the sentence and its full stop, and the panel
// names cs.
INSTANTIATE_TEST_SUITE_P(
    Files, StartSettingsTest,
    ::testing::Values(
        StartSettingsCase{"NoSettingsFolder",
                          [](const std::filesystem::path& s) { std::filesystem::remove_all(s); },
                          "Could Not Load Color Settings", " is missing."},
        StartSettingsCase{"NoAutoRotateFile",
                          [](const std::filesystem::path& s) { std::filesystem::remove(s / "ar"); },
                          "Could Not Load Auto Rotate Settings", "ar: No such file or directory"},
        StartSettingsCase{"DamagedColorFile",
                          [](const std::filesystem::path& s) {
                              // The word "zero" in the third place is what the reader cannot take
                              // as a number.
                              WriteFileBytes(s / "cs", "0.5 0.5 zero 1 0 0\r\n");
                          },
                          "Could Not Load Color Settings. ", "cs."}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(TgtMainForm, PriorityRefusalIsReportedAndMarksStay)
{
    // A raise above Normal that the desktop refuses must leave the Normal mark in place and put
    // "Not Changed" into panel 2.
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    h.desktop.refusePriorityAboveNormal = true;
    Child<QAction>(*h.form, "High1")->trigger();
    EXPECT_TRUE(Child<QAction>(*h.form, "Normal1")->isChecked());
    EXPECT_FALSE(Child<QAction>(*h.form, "High1")->isChecked());
    EXPECT_NE(h.form->PanelText(2).indexOf("Not Changed"), -1);
    // Real Time first asks a question; answering No must stop before the desktop is asked, so only
    // start-up's Normal and the refused High are recorded.
    h.messages.answers.push_back(MessageAnswer::No);
    Child<QAction>(*h.form, "RealTime1")->trigger();
    EXPECT_EQ(h.desktop.priorities.size(), 2u); // start-up's Normal and the refused High
    EXPECT_FALSE(Child<QAction>(*h.form, "RealTime1")->isChecked());
    EXPECT_TRUE(Child<QAction>(*h.form, "Normal1")->isChecked());
}

// One menu item that flips one ViewChoices flag, named through a pointer to member; the mirror is
// the other menu's copy of the same choice, checked to match.
struct ViewChoiceCase {
    const char* item;   // the menu item the user clicks
    const char* mirror; // the other menu's item for the same choice; empty: none
    bool ViewChoices::*choice;
    // For Hide Rotate Guide the flag is rotateGuideShown, so the mark is on while the flag is
    // false.
    bool checkedMeansOn; // Hide Rotate Guide is checked while the guide is hidden
};

class ViewChoiceTest : public ::testing::TestWithParam<ViewChoiceCase> {};

// Each View, Appearence and pop-up item turns its choice over in the state the view paints
// from; the marks of both menus show the state, also after the second click.
TEST_P(ViewChoiceTest, ItemTurnsTheStateAndTheMarksShowIt)
{
    // Triggers the item twice, expecting the flag first flipped and then back to where it began;
    // after each click the item's mark equals whether the flag matches checkedMeansOn. For
    // example, if rotateGuideShown starts true, the first click makes it false and checks
    // HideRotateGuide1.
    const ViewChoiceCase c = GetParam();
    BuilderHarness h;
    h.Start();
    const ViewChoices& view = h.form->Core().State().view;
    const bool before = view.*c.choice;
    auto* item = Child<QAction>(*h.form, c.item);
    for (const bool expected : {!before, before}) {
        item->trigger();
        EXPECT_EQ(view.*c.choice, expected);
        EXPECT_EQ(item->isChecked(), expected == c.checkedMeansOn);
        // An empty mirror name ends at its first character; such rows have no second menu item to
        // compare.
        if (*c.mirror != '\0') {
            EXPECT_EQ(Child<QAction>(*h.form, c.mirror)->isChecked(), item->isChecked());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Items, ViewChoiceTest,
    ::testing::Values(
        ViewChoiceCase{"Surface1", "Surface2", &ViewChoices::surface, true},
        ViewChoiceCase{"Surface2", "Surface1", &ViewChoices::surface, true},
        ViewChoiceCase{"Wire1", "Wire2", &ViewChoices::wire, true},
        ViewChoiceCase{"Wire2", "Wire1", &ViewChoices::wire, true},
        ViewChoiceCase{"Points1", "", &ViewChoices::points, true},
        ViewChoiceCase{"Quads1", "", &ViewChoices::quads, true},
        ViewChoiceCase{"NoTexture1", "HideTexture1", &ViewChoices::textureHidden, true},
        ViewChoiceCase{"HideTexture1", "NoTexture1", &ViewChoices::textureHidden, true},
        ViewChoiceCase{"HideRotateGuide1", "HideRotateGuide2", &ViewChoices::rotateGuideShown,
                       false},
        ViewChoiceCase{"HideRotateGuide2", "HideRotateGuide1", &ViewChoices::rotateGuideShown,
                       false}),
    [](const auto& test) { return std::string(test.param.item); });

} // namespace

namespace {

// A file the reader refuses: its box (how it begins), then the build's own, in that order, the
// reason in the status bar, no step of the road left in it, and the logo stays.
struct RefusedFileCase {
    // The case name, used as the test's name.
    const char* name;
    const char* command;  // the menu item that opens the file
    const char* fileName; // in the test's folder
    // With nullptr no file is written, so the open dialog returns a path that does not exist.
    const char* text;     // nullptr: no such file
    // Packed rows store PackText's result instead of the plain text, so the model reader gets past
    // unpacking and meets the text itself.
    bool packed;          // the text is packed as a model file is
    // Every box expected, in order; only each one's opening text and icon are compared.
    std::vector<RecordingMessageSink::Entry> boxes;
    const char* panel; // status panel 2 afterwards; nullptr: not checked
};

class RefusedFileTest : public ::testing::TestWithParam<RefusedFileCase> {};

TEST_P(RefusedFileTest, ShowsTheReadersBoxFirst)
{
    // Opens a file the reader refuses and checks the boxes in order, none of them a question, with
    // panel 1 left at " ", no model loaded and the logo screen still shown.
    const RefusedFileCase& c = GetParam();
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    const std::filesystem::path file = h.temp.Path() / c.fileName;
    if (c.text != nullptr)
        WriteFileBytes(file, c.packed ? PackText(c.text, 1).value : std::string(c.text));
    // Start-up boxes are dropped so the count below covers only this open.
    h.messages.entries.clear();
    h.dialogs.answers.push_back(QString::fromStdString(file.string()));
    Child<QAction>(*h.form, c.command)->trigger();

    ASSERT_EQ(h.messages.entries.size(), c.boxes.size())
        << testing::PrintToString(h.messages.Texts());
    for (std::size_t i = 0; i < c.boxes.size(); ++i) {
        // Starts-with comparison, since the boxes go on with details that vary from run to run.
        EXPECT_EQ(h.messages.entries[i].text.rfind(c.boxes[i].text, 0), 0u)
            << i << ": " << h.messages.entries[i].text;
        EXPECT_EQ(h.messages.entries[i].icon, c.boxes[i].icon) << i;
        EXPECT_FALSE(h.messages.entries[i].question) << i;
    }
    if (c.panel != nullptr) {
        EXPECT_EQ(h.form->PanelText(2).toStdString(), c.panel);
    }
    EXPECT_EQ(h.form->PanelText(1).toStdString(), " ") << "the step the road stopped at stayed";
    EXPECT_FALSE(h.form->Core().State().ModelLoaded);
    EXPECT_TRUE(h.form->Core().State().LogoMode);
}

// Builds an expected entry with only text and icon filled; the test compares the text as a prefix,
// the icon, and that no box is a question.
RecordingMessageSink::Entry Box(const char* text, MessageIcon icon)
{
    RecordingMessageSink::Entry entry;
    entry.text = text;
    entry.icon = icon;
    return entry;
}

// A scan refusal gives the reader's box first and then the build's "3D Model Building of RSD File
// Failed" error box, with that text left in panel 2; a model refusal is a single box and panel 2
// is not checked. The unsupported-version rows expect a Warning icon, the others Error.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFileTest,
    ::testing::Values(
        RefusedFileCase{"MissingScan",
                        "OpenScan1",
                        "missing.rsd",
                        nullptr,
                        false,
                        {Box("Opening of cas RSD file Failed", MessageIcon::Error),
                         Box("3D Model Building of RSD File Failed", MessageIcon::Error)},
                        " 3D Model Building of RSD File Failed"},
        RefusedFileCase{"ScanOfAnUnknownVersion",
                        "OpenScan1",
                        "future.rsd",
                        "9 480 640 0 30 320 1 0 Future\r\n",
                        false,
                        {Box("RSD File Version Not Supported", MessageIcon::Warning),
                         Box("3D Model Building of RSD File Failed", MessageIcon::Error)},
                        " 3D Model Building of RSD File Failed"},
        // A model file's refusal is its one box.
        RefusedFileCase{"MissingModel",
                        "OpenModel1",
                        "missing.kmf",
                        nullptr,
                        false,
                        {Box("Opening of KMF file Failed\r\n", MessageIcon::Error)},
                        nullptr},
        RefusedFileCase{"ModelOfAnUnknownVersion",
                        "OpenModel1",
                        "future.kmf",
                        "11 9 1 1\r\n",
                        true,
                        {Box("KMF File Version Not Supported", MessageIcon::Warning)},
                        nullptr},
        RefusedFileCase{"DamagedModelText",
                        "OpenModel1",
                        "damaged.kmf",
                        "11 2 480 640 0 30 x\r\n",
                        true,
                        {Box("Opening of KMF file Failed. ", MessageIcon::Error)},
                        nullptr}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
