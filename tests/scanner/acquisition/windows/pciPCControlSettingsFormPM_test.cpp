/*
 * Drives the device settings window against a temporary data root holding the nine-line motor
 * settings file, a simulated I/O board and parallel port, a fake clock and a recording message
 * sink. Each test writes the file, builds the window over a settings record, acts on its controls
 * or calls its handlers, and checks the rig fields, the control texts and the bytes saved back
 * when the window closes. Loading fills the controls without selecting combo items, while picking
 * an item, leaving the ratio edit or moving a slider changes the rig at once. The run tests queue
 * a second event before the blocking loop starts, so the loop's own event pumping delivers it.
 */
#include "scanner/acquisition/windows/pciPCControlSettingsFormPM.h"

#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/ioboard/SimulatedIoBoard.h"
#include "platform/parport/SimulatedParallelPort.h"
#include "scanner/acquisition/rig/pciMotorSettingsFile.h"
#include "scanner/acquisition/windows/clsSettingsWidgets.h"
#include "tests/scanner/acquisition/rig/RigFakes.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

using namespace common;

using namespace scanner;

namespace {

// Nine CRLF-terminated lines in the order the load cases read them: port address 888 (0x378),
// drive ratio, step mode, step-angle steps, parallel rate, parallel clockwise, USB rate, USB
// clockwise and settle time in ms. The save must reproduce this layout exactly, leading space and
// four-digit exponent included, since several tests compare the written bytes with it.
const std::string kDefaultFile =
    "888\r\n 1.00000000000000E+0000\r\n8\r\n400\r\n50\r\nTRUE\r\n50\r\nTRUE\r\n100\r\n";

// A data root of the test's own with a "settings" folder, the simulated rig and recorders.
class DeviceFormTest : public ::testing::Test {
protected:
    // The settings folder exists before any test body runs, so a close can save even when the test
    // wrote no file, as in the Escape test.
    DeviceFormTest() { std::filesystem::create_directories(dir / "settings"); }

    std::filesystem::path SettingsFile() const { return dir / "settings" / "mc"; }

    // The window gets pointers to the fixture's own fakes, which outlive it; the data root ends in
    // a slash, and the window's file is settings/mc under it.
    DeviceInterfaceServices Services()
    {
        DeviceInterfaceServices services;
        services.messages = &messages;
        services.board = &board;
        services.port = &port;
        services.clock = &clock;
        services.dataRoot = dir.Path().string() + "/";
        return services;
    }

    TempDir dir;
    RecordingMessageSink messages;
    platform::SimulatedIoBoard board;
    platform::SimulatedParallelPort port;
    FakeRigClock clock;
    // The scanner's record the window edits.
    DeviceInterfaceSettings settings;
    // A reference into settings, so it must stay declared after it; reassigning settings, as the
    // damaged-file test does, leaves it naming the new record's Rig.
    RigState& rig = settings.Rig;
};

TEST_F(DeviceFormTest, IsTheFixedSizeWindowWithTheUsbPageOnTop)
{
    WriteFileBytes(SettingsFile(), kDefaultFile);
    TpciPCControlSettingsForm form(settings, Services());
    EXPECT_EQ(form.windowTitle(), "Device Interface Settings");
    // The design width, or wider to show the title whole.
    EXPECT_GE(form.width(), 257);
    EXPECT_EQ(form.height(), 406);
    // Equal minimum and maximum sizes keep the user from resizing the window.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form.PageControl1->isTabVisible(0)) << "the Parallel Port page is hidden";
    // With tab 0 hidden, this page is the one shown first.
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet2);
    EXPECT_EQ(form.PageControl1->tabText(2), "Motor");
    form.show();
    // Both stay hidden after show; the detect test later fills Memo2 and the run test Label6,
    // checking only their text.
    EXPECT_FALSE(form.Memo2->isVisible());
    EXPECT_FALSE(form.Label6->isVisible());
    form.close();
}

// One row per settings file: the rig values parsed from it, the texts the boxes show, the slider
// positions, the radio choices and the status line expected for it.
struct LoadCase {
    const char* name;
    const char* file;
    int portAddress;
    double driveRatio;
    int stepMode;
    int stepAngleSteps;
    const char* portText;
    const char* modeText;
    const char* angleText;
    const char* ratioText;
    bool directDrive;
    int parallelRate;
    int usbRate;
    int settle;
    bool parallelClockwise;
    bool usbClockwise;
    // The LPT name, the address in four hex digits (888 gives 0378) and fixed padding.
    const char* parallelStatus;
};

class DeviceFormLoadTest : public DeviceFormTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(DeviceFormLoadTest, ShowsTheFileWithoutSelectingItems)
{
    const LoadCase c = GetParam();
    WriteFileBytes(SettingsFile(), c.file);
    TpciPCControlSettingsForm form(settings, Services());
    EXPECT_EQ(rig.PortAddress, c.portAddress);
    EXPECT_EQ(rig.DriveRatio, c.driveRatio);
    EXPECT_EQ(rig.StepMode, c.stepMode);
    EXPECT_EQ(rig.StepAngleSteps, c.stepAngleSteps);
    EXPECT_EQ(ComboBoxText(*form.ComboBox1), c.portText);
    EXPECT_EQ(ComboBoxText(*form.ComboBox3), c.modeText);
    EXPECT_EQ(ComboBoxText(*form.ComboBox4), c.angleText);
    // The boxes show the loaded text with no item selected, index -1, even where an item with that
    // text exists; APickedItemReplacesTheLoadedValue relies on this.
    for (QComboBox* box : {form.ComboBox1, form.ComboBox3, form.ComboBox4})
        EXPECT_EQ(box->currentIndex(), -1) << box->objectName().toStdString();
    EXPECT_EQ(form.Edit1->text(), c.ratioText);
    EXPECT_EQ(form.CheckBox1->isChecked(), c.directDrive);
    EXPECT_EQ(form.TrackBar1->value(), c.parallelRate);
    EXPECT_EQ(form.TrackBar2->value(), c.usbRate);
    EXPECT_EQ(form.TrackBar3->value(), c.settle);
    // Each delay follows its slider: rate 50 gives 251 - 50 = 201 for the parallel port and 254 -
    // 50 = 204 for USB.
    EXPECT_EQ(rig.ParallelStepDelay, 251 - c.parallelRate);
    EXPECT_EQ(rig.UsbStepDelay, 254 - c.usbRate);
    EXPECT_EQ(settings.SettleTimeMs, c.settle);
    EXPECT_EQ(form.Label2->text(), QString("Step Rate %1").arg(c.parallelRate));
    EXPECT_EQ(form.Label4->text(), QString("Step Rate %1").arg(c.usbRate));
    EXPECT_EQ(form.Label5->text(), QString("%1 ms").arg(c.settle));
    EXPECT_EQ(form.RadioButton1->isChecked(), c.parallelClockwise);
    EXPECT_EQ(form.RadioButton2->isChecked(), !c.parallelClockwise);
    EXPECT_EQ(form.RadioButton3->isChecked(), c.usbClockwise);
    EXPECT_EQ(form.RadioButton4->isChecked(), !c.usbClockwise);
    EXPECT_EQ(rig.UsbClockwise, c.usbClockwise);
    EXPECT_EQ(form.Label1->text(), c.parallelStatus);
    EXPECT_EQ(rig.LaserOn, 0);
    EXPECT_EQ(rig.LampOn, 0);
    EXPECT_TRUE(messages.entries.empty());
    // Closing writes back what was loaded, the values of unselected boxes included.
    form.close();
    // The expected file is the input itself, so every field, those in unselected boxes included,
    // must survive a load and a save unchanged.
    std::string expected = c.file;
    EXPECT_EQ(ReadFileBytes(SettingsFile()), expected);
}

// The rows cover the three addresses 888, 632 and 956 (0x378, 0x278, 0x3BC, shown as LPT1 to
// LPT3), both directions, and slider ends 1 and 254.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceFormLoadTest,
    ::testing::Values(
        LoadCase{
            "Defaults",
            "888\r\n 1.00000000000000E+0000\r\n8\r\n400\r\n50\r\nTRUE\r\n50\r\nTRUE\r\n100\r\n",
            888, 1.0, 8, 400, "LPT1", "Eighth Step", "0.9 Deg.", "1", true, 50, 50, 100, true, true,
            "LPT1:  0378   Port Found     "},
        LoadCase{
            "GearedSevenAndAHalfDegree",
            "632\r\n 2.50000000000000E+0000\r\n10\r\n48\r\n10\r\nFALSE\r\n254\r\nFALSE\r\n1000\r\n",
            632, 2.5, 10, 48, "LPT2", "Tenth Step", "7.5 Deg.", "2.5", false, 10, 254, 1000, false,
            false, "LPT2:  0278   Port Found     "},
        LoadCase{"HalfStepLpt3",
                 "956\r\n 3.00000000000000E-0001\r\n2\r\n200\r\n250\r\nTRUE\r\n1\r\nTRUE\r\n1\r\n",
                 956, 0.3, 2, 200, "LPT3", "Half Step", "1.8 Deg.", "0.3", false, 250, 1, 1, true,
                 true, "LPT3:  03BC   Port Found     "}),
    [](const ::testing::TestParamInfo<LoadCase>& param) { return std::string(param.param.name); });

TEST_F(DeviceFormTest, AMissingOrDamagedFileLeavesZerosAndSaysSo)
{
    // nullptr means no file at all; the second text has an unparsable ratio and only three lines.
    for (const char* file : {static_cast<const char*>(nullptr), "888\r\nratio\r\n8\r\n"}) {
        std::filesystem::remove(SettingsFile());
        if (file != nullptr)
            WriteFileBytes(SettingsFile(), file);
        settings = DeviceInterfaceSettings{}; // each window over a record of its own
        TpciPCControlSettingsForm form(settings, Services());
        EXPECT_EQ(form.Label1->text(), "Settings File Loading Failed");
        EXPECT_EQ(rig.StepMode, 0);
        EXPECT_EQ(rig.StepAngleSteps, 0);
        EXPECT_EQ(rig.DriveRatio, 0.0);
        EXPECT_EQ(rig.PortAddress, 0);
        // The sliders stay at their lowest position, and the delays follow them.
        EXPECT_EQ(form.TrackBar1->value(), 1);
        EXPECT_EQ(form.Label2->text(), "Step Rate 1");
        // Slider position 1 gives 251 - 1 = 250 and 254 - 1 = 253.
        EXPECT_EQ(rig.ParallelStepDelay, 250);
        EXPECT_EQ(rig.UsbStepDelay, 253);
        EXPECT_EQ(ComboBoxText(*form.ComboBox3), "");
        EXPECT_EQ(form.Edit1->text(), "0");
        EXPECT_FALSE(form.CheckBox1->isChecked());
        EXPECT_TRUE(messages.entries.empty()) << "no box, only the status";
        // A frame step with these values is refused, not divided through.
        EXPECT_FALSE(form.StepTurntableFrame(800, false));
        // The refused step may have added messages; clearing them keeps the next pass's empty
        // check about that pass alone.
        messages.entries.clear();
        // Building the window after a failed load has left the file as it was: the damaged bytes
        // remain, and the missing file reads back empty.
        EXPECT_EQ(ReadFileBytes(SettingsFile()), file == nullptr ? "" : file);
    }
}

TEST_F(DeviceFormTest, DefaultThenCloseWritesTheDefaultFile)
{
    // The settle line here is 7, so reading 100 after Default shows that Button5 replaced it.
    WriteFileBytes(
        SettingsFile(),
        "632\r\n 2.50000000000000E+0000\r\n10\r\n48\r\n10\r\nFALSE\r\n254\r\nFALSE\r\n7\r\n");
    TpciPCControlSettingsForm form(settings, Services());
    form.Button5->click();
    // After Default the port box selects an item whose text carries the address, unlike the bare
    // LPT1 shown after a load.
    EXPECT_EQ(ComboBoxText(*form.ComboBox1), "LPT1 <378>");
    EXPECT_EQ(ComboBoxText(*form.ComboBox3), "Eighth Step");
    EXPECT_EQ(ComboBoxText(*form.ComboBox4), "0.9 Deg.");
    EXPECT_EQ(form.Edit1->text(), "1");
    EXPECT_TRUE(form.CheckBox1->isChecked());
    EXPECT_EQ(rig.ParallelStepDelay, 201);
    EXPECT_EQ(rig.UsbStepDelay, 204);
    EXPECT_EQ(settings.SettleTimeMs, 100);
    EXPECT_EQ(form.Label1->text(), "LPT1:  0378   Port Found     ");
    // Button1 closes the window, and the close writes the defaults, matching kDefaultFile byte for
    // byte.
    form.Button1->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ReadFileBytes(SettingsFile()), kDefaultFile);
}

TEST_F(DeviceFormTest, APickedItemReplacesTheLoadedValue)
{
    // Step-angle steps of 48, so the change to 200 by the pick below is visible.
    WriteFileBytes(
        SettingsFile(),
        "888\r\n 1.00000000000000E+0000\r\n8\r\n48\r\n50\r\nTRUE\r\n50\r\nTRUE\r\n100\r\n");
    TpciPCControlSettingsForm form(settings, Services());
    ASSERT_TRUE(ApplyMotorSettings(settings).ok);
    EXPECT_EQ(rig.StepAngleSteps, 48) << "no item picked: the loaded value stays";
    // Each index is set and its change handler then called directly: angle item 1 is 200 steps,
    // mode item 5 is step mode 10, port item 2 is address 956.
    form.ComboBox4->setCurrentIndex(1);
    form.ComboBox4Change();
    form.ComboBox3->setCurrentIndex(5);
    form.ComboBox3Change();
    form.ComboBox1->setCurrentIndex(2);
    form.ComboBox1Change();
    EXPECT_EQ(rig.StepAngleSteps, 200);
    EXPECT_EQ(rig.StepMode, 10);
    EXPECT_EQ(rig.PortAddress, 956);
    // Only the step mode change warns; the angle and port changes add no message.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{
                                    "Step Mode of Supplied Motor Driver Cannot be Changed. 3rd "
                                    "Party Motor Drivers will Need to be be Set to New Step Mode"});
    form.close();
    EXPECT_EQ(ReadFileBytes(SettingsFile()),
              "956\r\n 1.00000000000000E+0000\r\n10\r\n200\r\n50\r\nTRUE\r\n50\r\nTRUE\r\n100\r\n");
}

// One typed drive ratio with the direct-drive state, and the ratio, edit text and warning expected
// after leaving the edit.
struct RatioCase {
    const char* name;
    const char* typed;
    bool directDrive;
    double ratioAfter;
    const char* textAfter;
    const char* message; // nullptr: no box
};

class DriveRatioEntryTest : public DeviceFormTest,
                            public ::testing::WithParamInterface<RatioCase> {};

TEST_P(DriveRatioEntryTest, RefusedEntriesAreNeitherUsedNorSaved)
{
    const RatioCase c = GetParam();
    WriteFileBytes(
        SettingsFile(),
        "888\r\n 2.50000000000000E+0000\r\n8\r\n400\r\n50\r\nTRUE\r\n50\r\nTRUE\r\n100\r\n");
    TpciPCControlSettingsForm form(settings, Services());
    // Direct drive is set before the text, so the exit handler sees it.
    form.CheckBox1->setChecked(c.directDrive);
    form.Edit1->setText(c.typed);
    form.Edit1Exit();
    EXPECT_EQ(rig.DriveRatio, c.ratioAfter);
    EXPECT_EQ(form.Edit1->text(), c.textAfter);
    if (c.message == nullptr) {
        EXPECT_TRUE(messages.entries.empty());
    } else {
        ASSERT_EQ(messages.entries.size(), 1u);
        EXPECT_EQ(messages.entries[0].text, c.message);
        EXPECT_EQ(messages.entries[0].icon, MessageIcon::Warning);
    }
    form.close();
    // Reading the saved file back shows that a refused entry never reaches disk.
    MotorSettings saved;
    ASSERT_TRUE(ReadMotorSettingsFile(SettingsFile(), saved).ok);
    EXPECT_EQ(saved.DriveRatio, c.ratioAfter);
}

// The loaded ratio is 2.5: a negative or zero entry keeps it and restores the text, an unparsable
// one falls back to 1, and direct drive forces 1 with no warning.
INSTANTIATE_TEST_SUITE_P(
    Table, DriveRatioEntryTest,
    ::testing::Values(RatioCase{"Accepted", "3.75", false, 3.75, "3.75", nullptr},
                      RatioCase{"Negative", "-2", false, 2.5, "2.5", "-2 is Not a Number"},
                      RatioCase{"Zero", "0", false, 2.5, "2.5", "0 is Not a Number"},
                      RatioCase{"NotANumber", "2,5", false, 1.0, "1",
                                "Drive Ratio Value was Not Accepted"},
                      RatioCase{"DirectDriveWins", "4", true, 1.0, "1", nullptr}),
    [](const ::testing::TestParamInfo<RatioCase>& param) { return std::string(param.param.name); });

TEST_F(DeviceFormTest, ARatioTypedButNotLeftIsCheckedAtClose)
{
    WriteFileBytes(
        SettingsFile(),
        "888\r\n 2.50000000000000E+0000\r\n8\r\n400\r\n50\r\nTRUE\r\n50\r\nTRUE\r\n100\r\n");
    TpciPCControlSettingsForm form(settings, Services());
    form.Edit1->setText("-7");
    EXPECT_FALSE(ApplyMotorSettings(settings).ok);
    EXPECT_EQ(rig.DriveRatio, 2.5);
    // The close checks the edit as leaving it would, restoring the text to 2.5 and saving that
    // value.
    form.close();
    EXPECT_EQ(form.Edit1->text(), "2.5");
    MotorSettings saved;
    ASSERT_TRUE(ReadMotorSettingsFile(SettingsFile(), saved).ok);
    EXPECT_EQ(saved.DriveRatio, 2.5);
}

TEST_F(DeviceFormTest, AFailedSaveShowsAWarning)
{
    WriteFileBytes(SettingsFile(), kDefaultFile);
    TpciPCControlSettingsForm form(settings, Services());
    // Removing the folder after loading makes the save at close fail; the folder must not be
    // recreated by that attempt.
    std::filesystem::remove_all(dir / "settings");
    form.close();
    EXPECT_EQ(form.Label1->text(), "Settings File Saving Failed");
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, "Settings File Saving Failed");
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::Warning);
    EXPECT_FALSE(std::filesystem::exists(dir / "settings"));
}

TEST_F(DeviceFormTest, EscapeClosesAndSaves)
{
    // No file is written here: Button5Click supplies the defaults, and the fixture's settings
    // folder lets the save succeed.
    TpciPCControlSettingsForm form(settings, Services());
    form.show();
    form.Button5Click();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key at once, so the window is closed and the file saved before the
    // checks run.
    QCoreApplication::sendEvent(&form, &escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ReadFileBytes(SettingsFile()), kDefaultFile);
}

TEST_F(DeviceFormTest, DetectFillsTheBoardInformation)
{
    WriteFileBytes(SettingsFile(), kDefaultFile);
    TpciPCControlSettingsForm form(settings, Services());
    form.Button3->click();
    EXPECT_TRUE(rig.UsbDeviceFound);
    EXPECT_TRUE(rig.OutputsPresent);
    EXPECT_EQ(form.Label3->text(), "USB Device Found ");
    const QStringList lines = form.Memo2->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[0], "Number of Devices Found: 1");
    EXPECT_EQ(lines[11], "Copyright: Pelmora");
}

TEST_F(DeviceFormTest, RunStepsTheTurntableUntilPressedAgain)
{
    WriteFileBytes(SettingsFile(), kDefaultFile);
    TpciPCControlSettingsForm form(settings, Services());
    // Before detection the run is refused with a message.
    form.Button4->click();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"USB Port Not Initialized"});
    ASSERT_TRUE(form.DetectUsbDevice());
    // Clearing drops the detection's board traffic, so only the run's commands are counted.
    board.ClearCommands();
    // The second press arrives while the first one's loop pumps the event queue.
    QTimer::singleShot(0, &form, [&form] { form.Button4->click(); });
    form.Button4->click();
    EXPECT_FALSE(rig.UsbTestRunning);
    EXPECT_EQ(form.Button4->text(), "Run");
    // 13 commands and 13 sleeps of 204 ms, the USB delay at rate 50 (254 - 50), before the second
    // press ended the loop.
    ASSERT_EQ(board.Commands().size(), 13u);
    EXPECT_EQ(board.Commands()[0][1], 0x33) << "eighth steps, clockwise, laser off";
    EXPECT_EQ(form.Label6->text(), "Steps 12");
    EXPECT_EQ(clock.sleeps, std::vector<int>(13, 204));
}

TEST_F(DeviceFormTest, ClosingStopsTheRunTest)
{
    WriteFileBytes(SettingsFile(), kDefaultFile);
    TpciPCControlSettingsForm form(settings, Services());
    form.show();
    ASSERT_TRUE(form.DetectUsbDevice());
    // The queued close arrives inside the run loop; the loop must end and the button reset while
    // the window closes.
    QTimer::singleShot(0, &form, [&form] { form.close(); });
    form.Button4->click();
    EXPECT_FALSE(rig.UsbTestRunning);
    EXPECT_EQ(form.Button4->text(), "Run");
    EXPECT_FALSE(form.isVisible());
}

TEST_F(DeviceFormTest, SlidersActOnTheRigAtOnce)
{
    WriteFileBytes(SettingsFile(), kDefaultFile);
    TpciPCControlSettingsForm form(settings, Services());
    // Slider changes act with no handler call: USB rate 254 gives delay 254 - 254 = 0, parallel
    // rate 250 gives 251 - 250 = 1.
    form.TrackBar2->setValue(254);
    EXPECT_EQ(rig.UsbStepDelay, 0);
    form.TrackBar1->setValue(250);
    EXPECT_EQ(rig.ParallelStepDelay, 1);
    form.RadioButton4->setChecked(true);
    EXPECT_FALSE(rig.UsbClockwise);
    // The settle slider accepts 333, above the 100 default, and its label follows.
    form.TrackBar3->setValue(333);
    EXPECT_EQ(settings.SettleTimeMs, 333);
    EXPECT_EQ(form.Label5->text(), "333 ms");
}

} // namespace
