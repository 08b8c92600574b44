/*
 * Runs the Distance Measurement window on the ViewToolWindows fixture, extended by DistanceWindow
 * to write or remove the "dm" settings file before the windows are made. Parameter tables cover
 * reading that file at creation, the factor box's key filter, the unit choice, Apply's parsing of
 * the factor and when closing writes the file back. Further tests cover an unwritable settings
 * folder, settings brought in by a model file, the distance mode the menu opens and the length the
 * scene writes once two points are picked. Scale and unit are read from the store's settings, and
 * message boxes from the harness's recording sink.
 */
#include "builder/app/dmDistanceMeasurementFormPM.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

#include "builder/core/rmResourceManagerPM.h"
#include "tests/builder/app/ViewToolWindows.h"
#include "tests/support/ModelFixtures.h"

using namespace builder;

using namespace common;

namespace {

// The "dm" file as the data root's skeleton would not write it: a plain decimal, so a rewrite
// shows.
constexpr const char* kMillimetreFile = "25.4\r\n2\r\n";

} // namespace

// Every test calls CreateWithFile before using distance, since CreateWindows is what makes the
// window.
class DistanceWindow : public ViewToolWindows {
public:
    // Writes the "dm" file (nullopt: removes it), then makes the windows.
    void CreateWithFile(const std::optional<std::string>& file)
    {
        // std::filesystem::remove returns false without throwing when the file is already missing.
        if (file)
            WriteFileBytes(DistanceFile(), *file);
        else
            std::filesystem::remove(DistanceFile());
        CreateWindows();
    }

    // The file is read as raw bytes, so line endings and the number's format are compared exactly.
    std::string FileNow() const { return ReadFileBytes(DistanceFile()); }
};

// unitItem is the combo box index and unit is the stored code. The table pairs index 0, 1 and 2
// with codes 1, 2 and 3.
struct FileCase {
    const char* name;
    std::optional<std::string> file;
    const char* factorText;
    int unitItem;
    const char* unitText;
    double scale;
    int32_t unit;
    const char* message; // how the box shown while loading begins; nullptr: none
};

void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.name;
}

class DistanceWindowFile : public DistanceWindow, public ::testing::WithParamInterface<FileCase> {};

TEST_P(DistanceWindowFile, CreateShowsTheScaleAndUnitOfTheFile)
{
    const FileCase& c = GetParam();
    CreateWithFile(c.file);
    EXPECT_EQ(distance->Edit1->text().toStdString(), c.factorText);
    EXPECT_EQ(distance->ComboBox1->currentIndex(), c.unitItem);
    EXPECT_EQ(distance->DistanceUnitText.toStdString(), c.unitText);
    EXPECT_DOUBLE_EQ(h.form->Core().State().store.settings.DistanceScale, c.scale);
    EXPECT_EQ(h.form->Core().State().store.settings.DistanceUnit, c.unit);
    // Reading the file does not count as an edit, so a close right after creation writes nothing.
    EXPECT_FALSE(distance->DistanceChanged);
    ASSERT_EQ(distance->ComboBox1->count(), 3);
    EXPECT_EQ(distance->ComboBox1->itemText(0).toStdString(), " Points");
    EXPECT_EQ(distance->ComboBox1->itemText(1).toStdString(), " mm");
    // The inches item's text has no leading blank, unlike the unit text " \"" checked above.
    EXPECT_EQ(distance->ComboBox1->itemText(2).toStdString(), "\"");
    EXPECT_EQ(distance->Label3->text().toStdString(), "Distance");
    if (c.message == nullptr) {
        EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
    } else {
        ASSERT_EQ(h.messages.entries.size(), 1u);
        // rfind with position 0 matches only at the start, so this checks that the box's text
        // begins with the expected message.
        EXPECT_EQ(h.messages.entries.front().text.rfind(c.message, 0), 0u)
            << h.messages.entries.front().text;
    }
}

// In the Inches case the box shows "0.0393701" while the scale keeps the file's full value.
// Missing and NotANumber both fall back to a factor of 1 in Points and raise the load message.
INSTANTIATE_TEST_SUITE_P(
    Table, DistanceWindowFile,
    ::testing::Values(FileCase{"Millimetres", std::string(kMillimetreFile), "25.4", 1, " mm", 25.4,
                               2, nullptr},
                      FileCase{"Inches", std::string(" 3.93700787401575E-0002\r\n3\r\n"),
                               "0.0393701", 2, " \"", 0.0393700787401575, 3, nullptr},
                      FileCase{"Points", std::string(" 1.00000000000000E+0000\r\n1\r\n"), "1", 0,
                               " Points", 1.0, 1, nullptr},
                      // Without a readable file lengths are model units.
                      FileCase{"Missing", std::nullopt, "1", 0, " Points", 1.0, 1,
                               "Could Not Load Distance Measurement Settings"},
                      FileCase{"NotANumber", std::string("wide\r\n2\r\n"), "1", 0, " Points", 1.0,
                               1, "Could Not Load Distance Measurement Settings"}),
    [](const ::testing::TestParamInfo<FileCase>& param) { return std::string(param.param.name); });

struct KeyCase {
    const char* name;
    const char* before; // the box's text before typing
    const char* typed;  // '\b' is backspace
    const char* after;
    std::vector<std::string> warnings;
    bool changed;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class DistanceFactorKeys : public DistanceWindow, public ::testing::WithParamInterface<KeyCase> {};

// Type sends key presses through the box's filter. Each refused key raises one warning box, and
// DistanceChanged is set only if some key got through.
TEST_P(DistanceFactorKeys, OnlyDigitsOneSeparatorAndBackspacePass)
{
    const KeyCase& c = GetParam();
    CreateWithFile(std::string(kMillimetreFile));
    distance->show();
    distance->Edit1->setText(c.before);
    Type(distance->Edit1, c.typed);
    EXPECT_EQ(distance->Edit1->text().toStdString(), c.after);
    EXPECT_EQ(h.messages.Texts(), c.warnings);
    for (const RecordingMessageSink::Entry& e : h.messages.entries)
        EXPECT_EQ(e.icon, MessageIcon::Warning) << e.text;
    EXPECT_EQ(distance->DistanceChanged, c.changed);
    // Typing changes the box only; Apply makes it the scale.
    EXPECT_DOUBLE_EQ(h.form->Core().State().store.settings.DistanceScale, 25.4);
}

// SeparatorTwice types "1.5.2": the second '.' is refused with a warning, leaving "1.52". In
// Comma, the ',' is refused but the '5' passes, so the text becomes "35" and the box counts as
// changed.
INSTANTIATE_TEST_SUITE_P(
    Table, DistanceFactorKeys,
    ::testing::Values(KeyCase{"SeparatorTwice",
                              "",
                              "1.5.2",
                              "1.52",
                              {"Invalid Key: Decimal Separator Used Twice:."},
                              true},
                      KeyCase{"Letter", "", "a", "", {"Invalid Key:a is Not a Number"}, false},
                      KeyCase{"SeparatorAlreadyThere",
                              "2.5",
                              ".",
                              "2.5",
                              {"Invalid Key: Decimal Separator Used Twice:."},
                              false},
                      KeyCase{"MinusAndBlank",
                              "7",
                              "- ",
                              "7",
                              {"Invalid Key:- is Not a Number", "Invalid Key:  is Not a Number"},
                              false},
                      KeyCase{"Comma", "3", ",5", "35", {"Invalid Key:, is Not a Number"}, true},
                      KeyCase{"Backspace", "12", "\b", "1", {}, true},
                      KeyCase{"Digits", "", "0.0394", "0.0394", {}, true}),
    [](const ::testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

struct UnitCase {
    int item;
    int32_t unit;
    const char* unitText;
    // Choosing Points resets the scale to 1; the other two items leave it at 25.4.
    double scale; // after the choice, from 25.4 in millimetres
};

class DistanceUnitChoice : public DistanceWindow, public ::testing::WithParamInterface<UnitCase> {};

TEST_P(DistanceUnitChoice, SetsTheUnitAndPointsResetTheScale)
{
    const UnitCase c = GetParam();
    CreateWithFile(std::string(kMillimetreFile));
    distance->show();
    Choose(distance->ComboBox1, c.item);
    EXPECT_EQ(h.form->Core().State().store.settings.DistanceUnit, c.unit);
    EXPECT_EQ(distance->DistanceUnitText.toStdString(), c.unitText);
    EXPECT_DOUBLE_EQ(h.form->Core().State().store.settings.DistanceScale, c.scale);
    EXPECT_TRUE(distance->DistanceChanged);
    // The factor box keeps its text; Apply takes it again.
    EXPECT_EQ(distance->Edit1->text().toStdString(), "25.4");
    // Apply reads the box again, so the scale returns to 25.4 even after Points reset it to 1.
    distance->Button2->click();
    EXPECT_DOUBLE_EQ(h.form->Core().State().store.settings.DistanceScale, 25.4);
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
}

INSTANTIATE_TEST_SUITE_P(Table, DistanceUnitChoice,
                         ::testing::Values(UnitCase{0, 1, " Points", 1.0},
                                           UnitCase{1, 2, " mm", 25.4},
                                           UnitCase{2, 3, " \"", 25.4}));

struct ApplyCase {
    const char* name;
    const char* text; // set as pasted text is, without the key filter
    double scale;     // afterwards, from 25.4
    const char* warning;
};

void PrintTo(const ApplyCase& c, std::ostream* os)
{
    *os << c.name;
}

class DistanceFactorApply : public DistanceWindow,
                            public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(DistanceFactorApply, TakesANumberAndRefusesAnythingElse)
{
    const ApplyCase& c = GetParam();
    CreateWithFile(std::string(kMillimetreFile));
    distance->show();
    distance->Edit1->setText(c.text);
    distance->Button2->click();
    EXPECT_DOUBLE_EQ(h.form->Core().State().store.settings.DistanceScale, c.scale);
    if (c.warning == nullptr) {
        EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
    } else {
        ASSERT_EQ(h.messages.entries.size(), 1u);
        EXPECT_EQ(h.messages.entries.front().text, c.warning);
        EXPECT_EQ(h.messages.entries.front().icon, MessageIcon::Warning);
    }
    // Apply never closes the window, whether it takes the value or refuses it.
    EXPECT_TRUE(distance->isVisible());
}

// "3." is taken as 3, while "" and "." are refused and leave the scale at 25.4.
INSTANTIATE_TEST_SUITE_P(
    Table, DistanceFactorApply,
    ::testing::Values(
        ApplyCase{"Number", "0.0393701", 0.0393701, nullptr},
        ApplyCase{"TrailingSeparator", "3.", 3.0, nullptr},
        ApplyCase{"Empty", "", 25.4, "'' is not a valid floating point value"},
        ApplyCase{"LoneSeparator", ".", 25.4, "'.' is not a valid floating point value"},
        ApplyCase{"Pasted", "12 mm", 25.4, "'12 mm' is not a valid floating point value"},
        // The model file keeps the scale and refuses one beyond 1e9: a model saved with it would
        // not open again.
        ApplyCase{"LargestScale", "1000000000", 1e9, nullptr},
        ApplyCase{"BeyondTheLargestScale", "1000000000.5", 25.4,
                  "'1000000000.5' is too large a distance scale: it must not exceed 1000000000"}),
    [](const ::testing::TestParamInfo<ApplyCase>& param) { return std::string(param.param.name); });

// This is what is done to the window between showing it and closing it.
enum class Edit { None, ApplyOnly, TypedKey, UnitChoice };

struct RewriteCase {
    const char* name;
    Edit edit;
    const char* file; // after closing
};

void PrintTo(const RewriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class DistanceFileRewrite : public DistanceWindow,
                            public ::testing::WithParamInterface<RewriteCase> {};

// The file is written on close only after the factor box was typed into or the unit chosen,
// and once only.
TEST_P(DistanceFileRewrite, HappensOnlyAfterAnEdit)
{
    const RewriteCase& c = GetParam();
    CreateWithFile(std::string(kMillimetreFile));
    OpenScan();
    Child<QAction>(*h.form, "Distance1")->trigger();
    ASSERT_TRUE(distance->isVisible());
    switch (c.edit) {
    case Edit::None:
        break;
    case Edit::ApplyOnly:
        distance->Button2->click();
        break;
    // Typing "1" after "25.4" gives 25.41, which the close writes as " 2.54100000000000E+0001"
    // with unit code 2.
    case Edit::TypedKey:
        Type(distance->Edit1, "1");
        distance->Button2->click();
        break;
    case Edit::UnitChoice:
        // Item 2 stores unit code 3, and the scale stays 25.4, so the file becomes "
        // 2.54000000000000E+0001" then 3.
        Choose(distance->ComboBox1, 2);
        break;
    }
    distance->Button1->click();
    EXPECT_EQ(FileNow(), c.file);
    // Closing clears the edit flag, so a later close without an edit writes nothing.
    EXPECT_FALSE(distance->DistanceChanged);

    // Shown and closed again without an edit: nothing is written.
    WriteFileBytes(DistanceFile(), "1.5\r\n1\r\n");
    Child<QAction>(*h.form, "Distance1")->trigger();
    distance->Button1->click();
    EXPECT_EQ(FileNow(), "1.5\r\n1\r\n");
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
}

// In NoEdit and ApplyWithoutTyping the plain-decimal file stays as written, unlike the exponent
// form the window itself writes.
INSTANTIATE_TEST_SUITE_P(
    Table, DistanceFileRewrite,
    ::testing::Values(RewriteCase{"NoEdit", Edit::None, kMillimetreFile},
                      RewriteCase{"ApplyWithoutTyping", Edit::ApplyOnly, kMillimetreFile},
                      RewriteCase{"TypedKey", Edit::TypedKey, " 2.54100000000000E+0001\r\n2\r\n"},
                      RewriteCase{"UnitChoice", Edit::UnitChoice,
                                  " 2.54000000000000E+0001\r\n3\r\n"}),
    [](const ::testing::TestParamInfo<RewriteCase>& param) {
        return std::string(param.param.name);
    });

// An edit that cannot be written (the settings folder went away) shows the save box when the
// window closes, and the window still closes.
TEST_F(DistanceWindow, AnUnwritableFileShowsTheSaveBoxOnClose)
{
    CreateWithFile(std::string(kMillimetreFile));
    OpenScan();
    Child<QAction>(*h.form, "Distance1")->trigger();
    ASSERT_TRUE(distance->isVisible());
    Choose(distance->ComboBox1, 2);
    // Removing the whole settings folder makes writing the file fail.
    std::filesystem::remove_all(DistanceFile().parent_path());
    distance->Button1->click();
    EXPECT_FALSE(distance->isVisible());
    ASSERT_EQ(h.messages.entries.size(), 1u);
    EXPECT_EQ(h.messages.entries[0].text, "Could Not Save Distance Measurement Settings");
    // A failed save raises an Error box, where refused input raises Warnings.
    EXPECT_EQ(h.messages.entries[0].icon, MessageIcon::Error);
}

TEST_F(DistanceWindow, ShowingTakesTheScaleAndUnitAModelFileBrought)
{
    CreateWithFile(std::string(kMillimetreFile));
    OpenScan();
    // What opening a model file does to the settings while the window is hidden.
    h.form->Core().State().store.settings.DistanceScale = 0.5;
    h.form->Core().State().store.settings.DistanceUnit = 3;
    Child<QAction>(*h.form, "Distance1")->trigger();
    EXPECT_EQ(distance->ComboBox1->currentIndex(), 2);
    EXPECT_EQ(distance->DistanceUnitText.toStdString(), " \"");
    EXPECT_EQ(distance->Edit1->text().toStdString(), "0.5");
    distance->close();
}

TEST_F(DistanceWindow, MenuOpensDistanceModeAndCloseEndsIt)
{
    CreateWithFile(std::string(kMillimetreFile));
    OpenScan();
    Child<QAction>(*h.form, "Distance1")->trigger();
    ASSERT_TRUE(distance->isVisible());
    EXPECT_TRUE(h.form->Core().State().DistanceMode);
    EXPECT_TRUE(h.form->Core().State().gl.ToolActive);
    EXPECT_EQ(Panel(1), " Press cntrl and Left Mouse to Select First Point");
    EXPECT_EQ(distance->windowTitle().toStdString(), "Distance Measurement");
    // The item box starts with no selection and shows its placeholder.
    EXPECT_EQ(distance->ComboBox2->currentIndex(), -1);
    EXPECT_EQ(distance->ComboBox2->placeholderText().toStdString(), "Select Item");
    EXPECT_EQ(distance->ComboBox2->count(), 6);

    Choose(distance->ComboBox2, 1); // Bottom
    distance->TrackBar1->setValue(-5);
    // TrackBar1 at -5 takes effect only when Button4 is clicked, which sets the isolation bottom
    // limit.
    distance->Button4->click();
    EXPECT_EQ(h.form->Core().State().isolation.IsolateBottom, -5);
    // The picked flags are set so that closing can be seen clearing them.
    h.form->Core().State().FirstPointPicked = true;
    h.form->Core().State().SecondPointPicked = true;

    distance->close();
    EXPECT_EQ(Panel(1), " ") << "the picking hint outlived the window";
    EXPECT_FALSE(h.form->Core().State().FirstPointPicked);
    EXPECT_FALSE(h.form->Core().State().SecondPointPicked);
    EXPECT_FALSE(h.form->Core().State().DistanceMode);
    EXPECT_FALSE(h.form->Core().State().gl.ToolActive);
    EXPECT_EQ(distance->windowTitle().toStdString(), "Exiting Mode...");
    // Closing restores the default isolation limits worked out from the model's measures.
    EXPECT_TRUE(SameLimits(h.form->Core().State().isolation,
                           DefaultIsolationLimits(h.form->Core().State().measures)));
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
}

struct LabelCase {
    const char* name;
    double scale;
    int unitItem;
    const char* label;
};

void PrintTo(const LabelCase& c, std::ostream* os)
{
    *os << c.name;
}

class DistanceLabel : public DistanceWindow, public ::testing::WithParamInterface<LabelCase> {};

// Corner 0 of the two picked triangles lies 50 model units apart; the scene writes the scaled
// length and the unit text (which brings its own leading blank).
TEST_P(DistanceLabel, SceneWritesTheScaledDistanceOnceBothPointsArePicked)
{
    const LabelCase& c = GetParam();
    CreateWithFile(std::string(kMillimetreFile));
    distance->show();
    // The unit is chosen before the scale is set, because choosing Points resets the scale to 1.
    Choose(distance->ComboBox1, c.unitItem);
    h.form->Core().State().store.settings.DistanceScale = c.scale;
    // Corner 0 of each triangle is at (0,0,0) and (30,40,0), a 30-40-50 triangle, so the points
    // lie 50 apart.
    SetModelTriangles(h.form->Core().State().store,
                      {MakeFixtureTriangle({0, 0, 0}, {10, 0, 0}, {0, 10, 0}),
                       MakeFixtureTriangle({30, 40, 0}, {40, 40, 0}, {30, 50, 0})});
    h.form->Core().State().store.header.ScanType = 2;
    // These limits lie far outside both triangles, so neither triangle is cut away.
    h.form->Core().State().isolation = {1000, -1000, -1000, 1000, -1000, 1000};
    h.form->Core().State().LogoMode = false;
    h.form->Core().State().ModelLoaded = true;
    h.form->Core().State().DistanceMode = true;
    h.form->Core().State().gl.ToolActive = true;
    h.form->View().FirstPickedTriangle = 0;
    h.form->View().SecondPickedTriangle = 1;

    h.form->Core().State().FirstPointPicked = true;
    h.Frame();
    // After one frame with only the first point picked, the label still reads just "Distance".
    EXPECT_EQ(distance->Label3->text().toStdString(), "Distance") << "one point is no distance";
    h.form->Core().State().SecondPointPicked = true;
    h.Frame();
    EXPECT_EQ(distance->Label3->text().toStdString(), c.label);
}

// 50 × 0.5 gives 25, 50 × 1/3 gives 16.6667, and 50 × 123456 = 6172800 shows as 6.1728E06. The two
// blanks come from the separator plus the unit text's own leading blank.
INSTANTIATE_TEST_SUITE_P(
    Table, DistanceLabel,
    ::testing::Values(LabelCase{"Points", 1.0, 0, "Distance 50  Points"},
                      LabelCase{"HalfMillimetres", 0.5, 1, "Distance 25  mm"},
                      LabelCase{"ThirdInches", 1.0 / 3.0, 2, "Distance 16.6667  \""},
                      LabelCase{"Large", 123456.0, 1, "Distance 6.1728E06  mm"}),
    [](const ::testing::TestParamInfo<LabelCase>& param) { return std::string(param.param.name); });
