/*
 * Checks the auto-rotate settings window against its settings/ar file. For each table row, the
 * test writes the file under a temporary data root and builds the window. It then compares the
 * slider positions, labels, radio buttons and store.settings with the expected clamped values.
 * Finally it closes the window and compares the rewritten file byte for byte. Two further tests
 * check that slider and axis edits reach the store at once, and that a missing file gives a load
 * message and, on close, a save message.
 */
#include "builder/app/gtAutoRotateSettingFormPM.h"

#include <filesystem>
#include <string>

#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <gtest/gtest.h>

#include "builder/core/rmResourceManagerPM.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

using namespace builder;

namespace {

// One table row: the file holds the interval, the axis and the step in degrees, one per CRLF line
// in that order, and the expected fields are what the window shows and writes after clamping.
struct ArCase {
    const char* name;
    const char* file; // the "ar" file before the window is made
    int interval;     // slider positions shown
    // Step slider position in tenths of a degree, so 5 stands for 0.5 Deg. and the store holds 5 x
    // 0.1.
    int step;
    const char* stepLabel;
    int checkedAxis;     // 1 X, 2 Y, 3 Z
    const char* written; // the file after the window closed
};

class AutoRotateWindow : public ::testing::TestWithParam<ArCase> {};

TEST_P(AutoRotateWindow, ShowsTheClampedValuesUsesThemAndWritesThemBack)
{
    const ArCase c = GetParam();
    TempDir temp;
    std::filesystem::create_directories(temp / "settings");
    WriteFileBytes(temp / "settings" / "ar", c.file);
    ResourceStore store;
    // The window reads and writes settings/ar under this root.
    store.DataRoot = temp.Path().string() + "/";
    RecordingMessageSink messages;
    TgtAutoRotateSettingForm form(store, messages, {});
    EXPECT_EQ(form.TrackBar1->value(), c.interval);
    EXPECT_EQ(form.TrackBar2->value(), c.step);
    EXPECT_EQ(form.Label3->text().toStdString(), std::to_string(c.interval) + " ms");
    EXPECT_EQ(form.Label4->text().toStdString(), c.stepLabel);
    EXPECT_EQ(store.settings.AutoRotateInterval, c.interval);
    EXPECT_DOUBLE_EQ(store.settings.AutoRotateStep, c.step * 0.1);
    const QRadioButton* buttons[3] = {form.RadioButton1, form.RadioButton2, form.RadioButton3};
    for (int axis = 1; axis <= 3; ++axis)
        EXPECT_EQ(buttons[axis - 1]->isChecked(), axis == c.checkedAxis) << "axis " << axis;
    // Closing the shown window writes the file back with the clamped values, not the ones read:
    // 5000 ms comes back as 1000 and axis 7 as 3.
    form.show();
    form.close();
    EXPECT_EQ(ReadFileBytes(temp / "settings" / "ar"), c.written);
    EXPECT_TRUE(messages.entries.empty());
}

// Worked rows: an interval of 0 shows as 1, a step of 0.01 Deg. as slider 1 (0.1 Deg.), and 30
// Deg. as slider 250 (25 Deg.).
INSTANTIATE_TEST_SUITE_P(
    Table, AutoRotateWindow,
    ::testing::Values(ArCase{"AsStored", "25\r\n2\r\n 5.00000000000000E-0001\r\n", 25, 5,
                             "0.5 Deg.", 2, "25\r\n2\r\n 5.00000000000000E-0001\r\n"},
                      ArCase{"IntervalAboveRange", "5000\r\n1\r\n 1.00000000000000E+0000\r\n", 1000,
                             10, "1 Deg.", 1, "1000\r\n1\r\n 1.00000000000000E+0000\r\n"},
                      ArCase{"ZeroIntervalAndStep", "0\r\n3\r\n 0.00000000000000E+0000\r\n", 1, 1,
                             "0.1 Deg.", 3, "1\r\n3\r\n 1.00000000000000E-0001\r\n"},
                      ArCase{"TinyStep", "10\r\n2\r\n 1.00000000000000E-0002\r\n", 10, 1,
                             "0.1 Deg.", 2, "10\r\n2\r\n 1.00000000000000E-0001\r\n"},
                      ArCase{"StepAboveRange", "10\r\n2\r\n 3.00000000000000E+0001\r\n", 10, 250,
                             "25 Deg.", 2, "10\r\n2\r\n 2.50000000000000E+0001\r\n"},
                      ArCase{"AxisOutOfRange", "10\r\n7\r\n 3.00000000000000E-0001\r\n", 10, 3,
                             "0.3 Deg.", 3, "10\r\n3\r\n 3.00000000000000E-0001\r\n"}),
    [](const ::testing::TestParamInfo<ArCase>& param) { return std::string(param.param.name); });

TEST(AutoRotateWindowEdits, SlidersAndAxisActAtOnce)
{
    TempDir temp;
    std::filesystem::create_directories(temp / "settings");
    WriteFileBytes(temp / "settings" / "ar", "25\r\n2\r\n 5.00000000000000E-0001\r\n");
    ResourceStore store;
    store.DataRoot = temp.Path().string() + "/";
    RecordingMessageSink messages;
    TgtAutoRotateSettingForm form(store, messages, {});
    form.TrackBar1->setValue(40);
    form.TrackBar2->setValue(12);
    form.RadioButton1->click();
    EXPECT_EQ(store.settings.AutoRotateInterval, 40);
    // 12 x 0.1 in double arithmetic is 1.2000000000000002, so the store holds the slider position
    // times 0.1 rather than a rounded 1.2.
    EXPECT_DOUBLE_EQ(store.settings.AutoRotateStep, 1.2000000000000002);
    EXPECT_EQ(form.Label4->text().toStdString(), "1.2 Deg.");
    EXPECT_EQ(store.settings.AutoRotateAxis, 1);
}

// No settings folder is made, so loading fails when the window is built and saving fails again on
// close.
TEST(AutoRotateWindowEdits, MissingFileShowsItsBox)
{
    TempDir temp;
    ResourceStore store;
    store.DataRoot = temp.Path().string() + "/";
    RecordingMessageSink messages;
    TgtAutoRotateSettingForm form(store, messages, {});
    ASSERT_FALSE(messages.entries.empty());
    EXPECT_EQ(messages.entries.front().text, "Could Not Load Auto Rotate Settings");
    form.close();
    EXPECT_EQ(messages.entries.back().text, "Could Not Save Auto Rotate Settings");
}

} // namespace
