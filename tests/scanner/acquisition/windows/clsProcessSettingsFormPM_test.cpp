/*
 * Tests the Process Settings window over a data root of its own, holding a motor file "mc" and a
 * process settings file "ps", next to a Device Interface Settings window on a simulated IO board
 * and parallel port. Each test writes "ps" as eight CRLF lines and builds the window with
 * MakeForm, which fills the shared ProcessSettings record and the rig's flags. It then works the
 * controls and checks the record, the file written back on close or save, the warnings in the
 * recording sink and the reports the board received. The memory probe asks the fixture's byte
 * counts at each call, so a test can change the free memory after the window exists.
 */
#include "scanner/acquisition/windows/clsProcessSettingsFormPM.h"

#include <string>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <gtest/gtest.h>

#include "platform/ioboard/SimulatedIoBoard.h"
#include "platform/parport/SimulatedParallelPort.h"
#include "scanner/acquisition/windows/clsSettingsWidgets.h"
#include "scanner/acquisition/windows/pciPCControlSettingsFormPM.h"
#include "tests/scanner/acquisition/rig/RigFakes.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

using namespace common;

using namespace scanner;

namespace {

// Written as settings/mc before the device window is built. The scan resolution checks below
// depend on what it holds.
const std::string kMotorFile =
    "888\r\n 1.00000000000000E+0000\r\n1\r\n400\r\n50\r\nTRUE\r\n50\r\nTRUE\r\n100\r\n";
// 2^20 bytes; the window's MB figures are whole multiples of this.
constexpr int64_t kMB = 1048576;

// A data root of the test's own, the Device Interface Settings window on the simulated rig, and
// recorders.
class ProcessFormTest : public ::testing::Test {
protected:
    // The settings directory and motor file are made before the device window is built over the
    // same data root. The device window is declared last among the members, so it is destroyed
    // first, while the board, port, clock and sink it points to still exist.
    ProcessFormTest()
    {
        std::filesystem::create_directories(dir / "settings");
        WriteFileBytes(dir / "settings" / "mc", kMotorFile);
        DeviceInterfaceServices device;
        device.messages = &deviceMessages;
        device.board = &board;
        device.port = &port;
        device.clock = &clock;
        device.dataRoot = Root();
        deviceForm = std::make_unique<TpciPCControlSettingsForm>(deviceSettings, device);
    }

    // Ends in "/" because the data root is used as a path prefix string.
    std::string Root() const { return dir.Path().string() + "/"; }
    // The machine the window reads: `physicalBytes` in all, `availableBytes` free now.
    MemoryProbe Memory()
    {
        // The lambdas capture `this` and read the fields when called, so later changes to
        // `availableBytes` reach the window.
        return {[this] {
                    return common::Result<uint64_t>{physicalBytes, Status::Ok()};
                },
                [this] {
                    return common::Result<uint64_t>{availableBytes, Status::Ok()};
                }};
    }
    std::filesystem::path SettingsFile() const { return dir / "settings" / "ps"; }

    // The window keeps references to `settings` and `deviceSettings.Rig`, and the tests read those
    // fixture members to see what it stored. Each test writes "ps" before calling this, since the
    // file is read when the window is made.
    std::unique_ptr<TclsProcessSettingsForm> MakeForm()
    {
        ProcessSettingsServices services;
        services.messages = &messages;
        services.memory = Memory();
        services.dataRoot = Root();
        return std::make_unique<TclsProcessSettingsForm>(settings, deviceSettings.Rig, services,
                                                         deviceForm.get());
    }

    TempDir dir;
    RecordingMessageSink messages;
    RecordingMessageSink deviceMessages;
    platform::SimulatedIoBoard board;
    platform::SimulatedParallelPort port;
    FakeRigClock clock;
    // 6144 is 75% of 8192.
    uint64_t physicalBytes = 8192 * kMB; // a slider up to 6144 MB
    // The 5 extra bytes fall away in whole MB, so the label shows 3000.
    uint64_t availableBytes = 3000 * kMB + 5;
    // The scanner's records the windows edit.
    ProcessSettings settings;
    DeviceInterfaceSettings deviceSettings;
    std::unique_ptr<TpciPCControlSettingsForm> deviceForm;
};

TEST_F(ProcessFormTest, IsTheFixedSizeWindowWithContourHidden)
{
    WriteFileBytes(SettingsFile(), "TRUE\r\nFALSE\r\nTRUE\r\n256\r\n800\r\n-1\r\n1\r\n1\r\n");
    auto form = MakeForm();
    EXPECT_EQ(form->windowTitle(), "Process Settings");
    // The design width, or wider to hold the scan kinds' captions.
    EXPECT_GE(form->width(), 242);
    EXPECT_EQ(form->height(), 567);
    // Equal minimum and maximum sizes make the window fixed in size.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form->RadioButton5->isHidden());
    // Ten resolution items from 200 to 2000 in steps of 200, so item i is 200 * (i + 1).
    ASSERT_EQ(form->ComboBox1->count(), 10);
    EXPECT_EQ(form->ComboBox1->itemText(0), "200 Steps");
    EXPECT_EQ(form->ComboBox1->itemText(9), "2000 Steps");
    form->show();
    // The free memory label is filled when the window is shown.
    EXPECT_EQ(form->Label2->text(), "3000 Available");
    form->close();
}

TEST_F(ProcessFormTest, LoadsUsbMemoryAndCompressedFrames)
{
    // The file's line order, as this load and the save below show, is: PC control, parallel port,
    // buffer on disc, memory MB, resolution, stack filter, frame format, scan kind.
    WriteFileBytes(SettingsFile(), "FALSE\r\nFALSE\r\nFALSE\r\n256\r\n800\r\n-1\r\n2\r\n1\r\n");
    auto form = MakeForm();
    EXPECT_FALSE(form->CheckBox1->isChecked());
    EXPECT_TRUE(form->RadioButton2->isChecked());
    EXPECT_FALSE(form->RadioButton1->isChecked());
    EXPECT_TRUE(form->RadioButton4->isChecked());
    // Loaded values are shown as the boxes' text while no item is selected, hence currentIndex -1
    // below.
    EXPECT_EQ(ComboBoxText(*form->ComboBox1), "800");
    EXPECT_EQ(ComboBoxText(*form->ComboBox2), "No Filter");
    EXPECT_EQ(ComboBoxText(*form->ComboBox3), "Compressed");
    for (QComboBox* box : {form->ComboBox1, form->ComboBox2, form->ComboBox3})
        EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_TRUE(form->RadioButton7->isChecked());
    EXPECT_EQ(settings.ScanResolution, 800);
    EXPECT_EQ(settings.StackFilter, -1);
    EXPECT_EQ(settings.FrameFormat, 2);
    EXPECT_TRUE(messages.entries.empty());
}

struct RoundTripCase {
    const char* name;
    const char* file;
    const char* written; // what closing writes back
};

class ProcessFormRoundTripTest : public ProcessFormTest,
                                 public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(ProcessFormRoundTripTest, ClosingWritesWhatTheWindowHolds)
{
    const RoundTripCase c = GetParam();
    WriteFileBytes(SettingsFile(), c.file);
    auto form = MakeForm();
    form->close();
    EXPECT_EQ(ReadFileBytes(SettingsFile()), c.written);
}

// The memory line is held between 256 and 6144 MB of the 8192 MB machine: 100 is written back as
// 256 and 99999 as 6144.
INSTANTIATE_TEST_SUITE_P(
    Table, ProcessFormRoundTripTest,
    ::testing::Values(
        RoundTripCase{"Unchanged", "TRUE\r\nTRUE\r\nTRUE\r\n256\r\n1200\r\n7\r\n3\r\n2\r\n",
                      "TRUE\r\nTRUE\r\nTRUE\r\n256\r\n1200\r\n7\r\n3\r\n2\r\n"},
        // The memory size as the machine allows it: from 256 MB to 6144 MB of its 8 GB.
        RoundTripCase{"MemoryKept", "TRUE\r\nFALSE\r\nTRUE\r\n1024\r\n800\r\n-1\r\n1\r\n1\r\n",
                      "TRUE\r\nFALSE\r\nTRUE\r\n1024\r\n800\r\n-1\r\n1\r\n1\r\n"},
        RoundTripCase{"MemoryUpTo256", "TRUE\r\nFALSE\r\nTRUE\r\n100\r\n800\r\n-1\r\n1\r\n1\r\n",
                      "TRUE\r\nFALSE\r\nTRUE\r\n256\r\n800\r\n-1\r\n1\r\n1\r\n"},
        RoundTripCase{"MemoryDownToWhatTheMachineGives",
                      "TRUE\r\nFALSE\r\nTRUE\r\n99999\r\n800\r\n-1\r\n1\r\n1\r\n",
                      "TRUE\r\nFALSE\r\nTRUE\r\n6144\r\n800\r\n-1\r\n1\r\n1\r\n"},
        RoundTripCase{"ContourKept", "FALSE\r\nFALSE\r\nFALSE\r\n256\r\n400\r\n5\r\n1\r\n3\r\n",
                      "FALSE\r\nFALSE\r\nFALSE\r\n256\r\n400\r\n5\r\n1\r\n3\r\n"}),
    [](const ::testing::TestParamInfo<RoundTripCase>& param) {
        return std::string(param.param.name);
    });

TEST_F(ProcessFormTest, ContourFromTheFileChecksTheContourButton)
{
    // Scan kind 3 is the contour kind. It checks RadioButton5, which the window keeps hidden.
    WriteFileBytes(SettingsFile(), "FALSE\r\nFALSE\r\nFALSE\r\n256\r\n400\r\n5\r\n1\r\n3\r\n");
    auto form = MakeForm();
    EXPECT_TRUE(form->RadioButton5->isChecked());
    EXPECT_EQ(ComboBoxText(*form->ComboBox2), "5 Frames");
    EXPECT_EQ(form->TrackBar1->value(), 256);
}

TEST_F(ProcessFormTest, AMissingFileWarnsAndLeavesEverythingUnset)
{
    // Two failing inputs: no file at all, and a file that ends at a memory line that is not a
    // number. Each gives exactly one warning and leaves every control unset.
    for (const char* file :
         {static_cast<const char*>(nullptr), "TRUE\r\nFALSE\r\nTRUE\r\nmany\r\n"}) {
        std::filesystem::remove(SettingsFile());
        if (file != nullptr)
            WriteFileBytes(SettingsFile(), file);
        messages.entries.clear();
        auto form = MakeForm();
        ASSERT_EQ(messages.entries.size(), 1u);
        EXPECT_EQ(messages.entries[0].text, "Process Settings File Loading Failed");
        EXPECT_EQ(messages.entries[0].icon, MessageIcon::Warning);
        for (QRadioButton* button :
             {form->RadioButton1, form->RadioButton2, form->RadioButton3, form->RadioButton4,
              form->RadioButton7, form->RadioButton8, form->RadioButton5})
            EXPECT_FALSE(button->isChecked()) << button->text().toStdString();
        EXPECT_EQ(ComboBoxText(*form->ComboBox1), "Scan Resolution");
        EXPECT_EQ(ComboBoxText(*form->ComboBox2), "Frames");
        EXPECT_EQ(ComboBoxText(*form->ComboBox3), "Format");
        EXPECT_EQ(settings.FrameFormat, 0);
        EXPECT_EQ(settings.StackFilter, 0);
        // The zeroed record fails ProcessSettingsUsable, so a session cannot start from a file
        // that failed to load.
        EXPECT_FALSE(ProcessSettingsUsable(settings).ok) << "Initialize refuses these";
    }
}

TEST_F(ProcessFormTest, PickedItemsAreSaved)
{
    WriteFileBytes(SettingsFile(), "FALSE\r\nFALSE\r\nFALSE\r\n256\r\n800\r\n-1\r\n2\r\n1\r\n");
    auto form = MakeForm();
    // Each change handler is called directly after its index is set. Item 9 of the resolutions is
    // 200 * 10 = 2000.
    form->ComboBox1->setCurrentIndex(9);
    form->ComboBox1Change();
    form->ComboBox2->setCurrentIndex(4);
    form->ComboBox2Change();
    form->ComboBox3->setCurrentIndex(2);
    form->ComboBox3Change();
    form->RadioButton8->click();
    form->CheckBox1->click();
    form->RadioButton1->click();
    form->RadioButton3->click();
    EXPECT_EQ(settings.ScanResolution, 2000);
    EXPECT_EQ(settings.StackFilter, 9);
    EXPECT_EQ(settings.FrameFormat, 3);
    EXPECT_EQ(settings.ScanKind, 2);
    EXPECT_TRUE(settings.PcControl);
    EXPECT_TRUE(settings.UseParallelPort);
    EXPECT_TRUE(settings.BufferOnDisc);
    // Button1 saves at once. The bytes follow the file's line order with the new values.
    form->Button1->click();
    EXPECT_EQ(ReadFileBytes(SettingsFile()),
              "TRUE\r\nTRUE\r\nTRUE\r\n256\r\n2000\r\n9\r\n3\r\n2\r\n");
}

struct ValidationCase {
    const char* name;
    bool pcControl;
    bool parallel;
    int resolutionIndex;
    bool warned;
};

class ValidateScanResolutionTest : public ProcessFormTest,
                                   public ::testing::WithParamInterface<ValidationCase> {};

// The motor file has full steps of a 0.9° motor, direct: 400 pulses a turn.
TEST_P(ValidateScanResolutionTest, WarnsWhenTheParallelMotorCannotMakeTheFrames)
{
    const ValidationCase c = GetParam();
    // Only the first two lines vary; resolution 800 is loaded and then replaced by the chosen
    // item.
    WriteFileBytes(SettingsFile(), std::string(c.pcControl ? "TRUE" : "FALSE") + "\r\n" +
                                       (c.parallel ? "TRUE" : "FALSE") +
                                       "\r\nTRUE\r\n256\r\n800\r\n-1\r\n1\r\n1\r\n");
    auto form = MakeForm();
    form->ComboBox1->setCurrentIndex(c.resolutionIndex);
    form->ComboBox1Change();
    if (!c.warned) {
        EXPECT_TRUE(messages.entries.empty());
        return;
    }
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(
        messages.entries[0].text,
        "Validation Failed. Selected Scan Resolution Exceeds Configured Motor Step Resolution. "
        "Make Sure that PC Control Settings for Motor and Driver are Correct");
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::Warning);
    // The resolution is still stored: 200 * (1 + 1) = 400 for the warned case.
    EXPECT_EQ(settings.ScanResolution, 200 * (c.resolutionIndex + 1)) << "only a warning";
}

// With PC control and the parallel motor, a resolution passes only below the motor's 400 pulses:
// item 0 (200) passes and item 1 (400) warns. A USB motor, or no PC control, skips the check even
// at 2000.
INSTANTIATE_TEST_SUITE_P(
    Table, ValidateScanResolutionTest,
    ::testing::Values(ValidationCase{"FourHundredIsNotBelowFourHundred", true, true, 1, true},
                      ValidationCase{"TwoHundredPasses", true, true, 0, false},
                      ValidationCase{"UsbIsNotChecked", true, false, 9, false},
                      ValidationCase{"WithoutPcControlNothingIsChecked", false, true, 9, false}),
    [](const ::testing::TestParamInfo<ValidationCase>& param) {
        return std::string(param.param.name);
    });

TEST_F(ProcessFormTest, LaserAndLampBoxesSwitchTheOutputsTheyShow)
{
    WriteFileBytes(SettingsFile(), "TRUE\r\nFALSE\r\nTRUE\r\n256\r\n800\r\n-1\r\n1\r\n1\r\n");
    auto form = MakeForm();
    // The board must be detected first for the outputs to reach it. ClearCommands then leaves only
    // this test's reports to compare.
    ASSERT_TRUE(deviceForm->DetectUsbDevice());
    board.ClearCommands();
    form->CheckBox2->click();
    EXPECT_TRUE(form->CheckBox2->isChecked());
    EXPECT_EQ(deviceSettings.Rig.LaserOn, 1);
    EXPECT_TRUE(board.LaserOn());
    // A flag changed elsewhere does not turn the click around: the output follows the box.
    deviceSettings.Rig.LaserOn = 0;
    form->CheckBox2->click();
    EXPECT_FALSE(form->CheckBox2->isChecked());
    EXPECT_EQ(deviceSettings.Rig.LaserOn, 0);
    EXPECT_FALSE(board.LaserOn());
    form->CheckBox3->click();
    EXPECT_TRUE(form->CheckBox3->isChecked());
    EXPECT_EQ(deviceSettings.Rig.LampOn, 1);
    EXPECT_TRUE(board.LampOn());
    // One report a click, in click order: laser on, laser off, lamp on.
    const std::vector<platform::BoardReport> expected{{0x01, 0x08, 0, 0, 0, 0, 0, 0},
                                                      {0x01, 0x00, 0, 0, 0, 0, 0, 0},
                                                      {0x02, 0x20, 0, 0, 0, 0, 0, 0}};
    EXPECT_EQ(board.Commands(), expected);
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(ProcessFormTest, AnOutputTheBoardRefusesKeepsItsBoxAndFlag)
{
    WriteFileBytes(SettingsFile(), "TRUE\r\nFALSE\r\nTRUE\r\n256\r\n800\r\n-1\r\n1\r\n1\r\n");
    std::vector<std::pair<int, std::string>> statuses;
    ProcessSettingsServices services;
    services.messages = &messages;
    services.memory = Memory();
    services.dataRoot = Root();
    // Board failures are shown on a status panel through this callback rather than as a message
    // box.
    services.showStatus = [&statuses](int panel, const std::string& text) {
        statuses.emplace_back(panel, text);
    };
    TclsProcessSettingsForm form(settings, deviceSettings.Rig, services, deviceForm.get());
    ASSERT_TRUE(deviceForm->DetectUsbDevice());
    // From here the simulated board fails each request with this text.
    board.Setup().failure = "The board was unplugged.";
    form.CheckBox2->click();
    EXPECT_FALSE(form.CheckBox2->isChecked());
    // The step command carries the laser flag: it must not light what the click could not.
    EXPECT_EQ(deviceSettings.Rig.LaserOn, 0);
    const std::vector<std::pair<int, std::string>> expected{
        {2, " Laser Not Switched. Board Not Answering. Detect the Board Again in Device "
            "Interface Settings"}};
    // The failure goes to status panel 2 only; the message sink stays empty.
    EXPECT_EQ(statuses, expected);
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(ProcessFormTest, AFailedSaveWarns)
{
    WriteFileBytes(SettingsFile(), "TRUE\r\nFALSE\r\nTRUE\r\n256\r\n800\r\n-1\r\n1\r\n1\r\n");
    auto form = MakeForm();
    // Removing the settings directory makes the save on close fail.
    std::filesystem::remove_all(dir / "settings");
    form->close();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Process Settings File Saving Failed"});
    // A failed save does not create the directory again.
    EXPECT_FALSE(std::filesystem::exists(dir / "settings"));
}

TEST_F(ProcessFormTest, ConfigureShowsTheDeviceInterfaceWindow)
{
    WriteFileBytes(SettingsFile(), "TRUE\r\nFALSE\r\nTRUE\r\n256\r\n800\r\n-1\r\n1\r\n1\r\n");
    auto form = MakeForm();
    // Button2 shows the device window. It is closed again so it does not stay open past the test.
    form->Button2->click();
    EXPECT_TRUE(deviceForm->isVisible());
    deviceForm->close();
}

// The slider's range is the machine's; the free memory now only colours the label.
TEST_F(ProcessFormTest, TheMemoryCheckFollowsTheFreeMemory)
{
    WriteFileBytes(SettingsFile(), "TRUE\r\nFALSE\r\nTRUE\r\n256\r\n800\r\n-1\r\n1\r\n1\r\n");
    auto form = MakeForm();
    // The range runs from 256 to 75% of the 8192 MB machine, 6144. The label starts at the loaded
    // 256 MB.
    EXPECT_EQ(form->TrackBar1->minimum(), 256);
    EXPECT_EQ(form->TrackBar1->maximum(), 6144);
    EXPECT_EQ(form->Label1->text(), "256 MB");
    availableBytes = 1000 * kMB;
    // 950 is above 900, 90% of 1000 MB, so the free memory label turns red while the value is
    // still stored.
    form->TrackBar1->setValue(950); // above 90% of 1000 MB
    EXPECT_EQ(form->Label2->text(), "1000 MB Available");
    EXPECT_EQ(form->Label2->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(settings.MemorySizeMB, 950);
    EXPECT_EQ(form->Label1->text(), "950 MB");
    // 900 is exactly 90% and is not above it, so the label is no longer red.
    form->TrackBar1->setValue(900);
    EXPECT_NE(form->Label2->palette().color(QPalette::WindowText), QColor(Qt::red));
    availableBytes = 100 * kMB;
    // 300 MB is more than the 100 MB free, so the label shows this text. The value is still stored
    // and the range stays as the machine's.
    form->TrackBar1->setValue(300);
    EXPECT_EQ(form->Label2->text(), "Insufficiant Memory");
    EXPECT_EQ(form->TrackBar1->maximum(), 6144) << "the free memory does not move the range";
    EXPECT_EQ(settings.MemorySizeMB, 300);
}

// A machine whose memory cannot be read offers the smallest buffer alone, and the session
// reads that size even when the file could not be read.
TEST_F(ProcessFormTest, UnknownMemoryOffersTheSmallestBuffer)
{
    std::filesystem::remove(SettingsFile());
    ProcessSettingsServices services;
    services.messages = &messages;
    // Both probes fail, and the available probe reuses the same lambda.
    services.memory.physicalBytes = [] {
        return common::Result<uint64_t>{0, Status::Fail("Cannot read the memory size.")};
    };
    services.memory.availableBytes = services.memory.physicalBytes;
    services.dataRoot = Root();
    TclsProcessSettingsForm form(settings, deviceSettings.Rig, services, deviceForm.get());
    // With no machine size, the range shrinks to 256 to 256. The record takes 256 even though "ps"
    // was removed and could not be read.
    EXPECT_EQ(form.TrackBar1->minimum(), 256);
    EXPECT_EQ(form.TrackBar1->maximum(), 256);
    EXPECT_EQ(settings.MemorySizeMB, 256);
}

} // namespace
