/*
 * Exercises the colour settings window over a settings/cs file of five entity lines, each holding
 * red, green, blue, alpha, level and an option. The fixture writes that file and builds the window
 * through BuilderColorWindowSetup with a callback that counts specular updates, then shows it.
 * Choose selects an entity and runs the change handler, after which the five sliders hold that
 * entity's values. Tests cover slider values, the bytes written on close, the Default button,
 * reloading on a second show, the scanner layout, and load and save failures.
 */
#include "builder/app/gtColorSettingsFormPM.h"

#include <filesystem>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <gtest/gtest.h>

#include "common/NumberFormat.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

using namespace builder;

using namespace common;

namespace {

// Formats the six values with FormatScientific23, separated by single spaces, and ends with CRLF
// so expected file contents match byte for byte.
std::string CsLine(double r, double g, double b, double a, double level, double option)
{
    std::string line;
    for (double v : {r, g, b, a, level, option})
        line += (line.empty() ? "" : " ") + FormatScientific23(v);
    return line + "\r\n";
}

// Points, Line, Guides, Background, Surface of the file every test starts from.
std::string StartFile()
{
    return CsLine(0.2, 0.4, 0.6, 0.8, 1, 1) + CsLine(0, 0, 0, 1, 1, 1) +
           CsLine(0.5, 0.25, 1, 0.5, 1, 2) + CsLine(0.1, 0.2, 0.3, 1, 1, 1) +
           CsLine(0.3, 0.6, 0.9, 0.4, 0.5, 0.1);
}

class ColorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(temp / "settings");
        WriteFileBytes(temp / "settings" / "cs", StartFile());
        store.DataRoot = temp.Path().string() + "/";
    }
    // Each call of the specular callback bumps specularCalls; scanner sets scannerLayout, under
    // which the fourth and fifth sliders are hidden.
    std::unique_ptr<TgtColorSettingsForm> Make(bool scanner = false)
    {
        ColorWindowSetup setup =
            BuilderColorWindowSetup(store, messages, {}, [this] { ++specularCalls; });
        setup.scannerLayout = scanner;
        auto form = std::make_unique<TgtColorSettingsForm>(setup);
        form->show();
        return form;
    }
    void Choose(TgtColorSettingsForm& form, int entity)
    {
        form.ComboBox1->setCurrentIndex(entity);
        // The change handler is called directly after setting the index, so the sliders are filled
        // whether or not the index change alone runs it.
        form.ComboBox1Change();
    }
    std::array<int, 5> Sliders(const TgtColorSettingsForm& form) const
    {
        return {form.TrackBar1->value(), form.TrackBar2->value(), form.TrackBar3->value(),
                form.TrackBar4->value(), form.TrackBar5->value()};
    }

    TempDir temp;
    ResourceStore store;
    RecordingMessageSink messages;
    int specularCalls = 0;
};

struct EntityCase {
    int entity;
    std::array<int, 5> sliders;
};

class ColorWindowEntity : public ColorWindow, public ::testing::WithParamInterface<EntityCase> {};

TEST_P(ColorWindowEntity, ChoosingAnEntityPutsItsValuesOnTheSliders)
{
    auto form = Make();
    Choose(*form, GetParam().entity);
    // Worked rows: Guides 0.5 x 255 = 127.5 rounds to 128 and 0.25 x 255 = 63.75 to 64; Surface
    // level 0.5 x 127 = 63.5 rounds to 64.
    EXPECT_EQ(Sliders(*form), GetParam().sliders);
    EXPECT_EQ(form->Label6->text().toInt(), GetParam().sliders[0]);
}

// round(255 x value), halves to even; the fifth slider clamps 255 to 127, and the Surface
// shows alpha 255 and its level on 0 .. 127.
INSTANTIATE_TEST_SUITE_P(
    Table, ColorWindowEntity,
    ::testing::Values(EntityCase{TgtColorSettingsForm::Points, {51, 102, 153, 204, 127}},
                      EntityCase{TgtColorSettingsForm::Guides, {128, 64, 255, 128, 127}},
                      EntityCase{TgtColorSettingsForm::Background, {26, 51, 76, 255, 127}},
                      EntityCase{TgtColorSettingsForm::Surface, {76, 153, 230, 255, 64}}));

// Every field of a chosen entity is written back as slider position / 255, so the unmoved Surface
// green becomes 153/255 rather than 0.6. Its level slider at 127 gives 1, and its option 0.1 is
// kept.
TEST_F(ColorWindow, SliderChangesReachTheFileByteExactWhenTheWindowCloses)
{
    auto form = Make();
    Choose(*form, TgtColorSettingsForm::Surface);
    form->TrackBar1->setValue(100);
    form->TrackBar5->setValue(127);
    Choose(*form, TgtColorSettingsForm::Guides);
    form->TrackBar4->setValue(0);
    form->close();
    EXPECT_EQ(ReadFileBytes(temp / "settings" / "cs"),
              CsLine(0.2, 0.4, 0.6, 0.8, 1, 1) + CsLine(0, 0, 0, 1, 1, 1) +
                  CsLine(128 / 255.0, 64 / 255.0, 1, 0, 1, 2) + CsLine(0.1, 0.2, 0.3, 1, 1, 1) +
                  CsLine(100 / 255.0, 153 / 255.0, 230 / 255.0, 1, 1, 0.1));
    EXPECT_GE(specularCalls, 2); // the level changed when Surface was chosen and when moved
    EXPECT_TRUE(messages.entries.empty());
}

// The first uncheck is undone because choosing Background loads its stored option 1 into the box;
// the later uncheck is what reaches the store as 0 on close.
TEST_F(ColorWindow, ChoosingBackgroundResetsTheBoxToTheStoredOption)
{
    auto form = Make();
    form->CheckBox1->setChecked(false);
    Choose(*form, TgtColorSettingsForm::Background);
    EXPECT_TRUE(form->CheckBox1->isChecked());
    form->CheckBox1->setChecked(false);
    form->close();
    EXPECT_EQ(store.settings.ColorSettings.Background.Option, 0.0);
}

// Both presses give the same colour, level and sliders, so Default does not build on the values
// already there.
TEST_F(ColorWindow, DefaultForSurfaceGivesTheSameColoursEveryTime)
{
    auto form = Make();
    Choose(*form, TgtColorSettingsForm::Surface);
    for (int press = 0; press < 2; ++press) {
        form->Button2Click();
        const ColorEntity& s = store.settings.ColorSettings.Surface;
        EXPECT_DOUBLE_EQ(s.Level, 24 / 127.0) << "press " << press;
        EXPECT_DOUBLE_EQ(s.Green, 168 / 255.0);
        EXPECT_DOUBLE_EQ(s.Alpha, 1.0);
        EXPECT_EQ(Sliders(*form), (std::array<int, 5>{48, 168, 48, 255, 24}));
    }
    EXPECT_GE(specularCalls, 2);
}

// With no entity chosen (index -1), Default leaves the loaded colours as they were.
TEST_F(ColorWindow, DefaultWithNothingChosenChangesNothing)
{
    auto form = Make();
    const ColorSettingsRecord before = store.settings.ColorSettings;
    form->Button2Click();
    EXPECT_EQ(store.settings.ColorSettings.Line.Red, before.Line.Red);
    EXPECT_EQ(store.settings.ColorSettings.Surface.Level, before.Surface.Level);
}

// Showing again reloads the file, so Line.Red returns to the file's 0, and the choice is cleared
// while all five entries remain.
TEST_F(ColorWindow, ShowingAgainReplacesColoursChangedElsewhere)
{
    auto form = Make();
    form->hide();
    store.settings.ColorSettings.Line.Red = 0.75;
    form->show();
    EXPECT_EQ(store.settings.ColorSettings.Line.Red, 0.0);
    EXPECT_EQ(form->ComboBox1->currentIndex(), -1);
    EXPECT_EQ(form->ComboBox1->count(), 5);
}

// In the scanner layout alpha 0.4 shows as 0.4 x 255 = 102 and is stored back as 102/255. Default
// gives Surface alpha 96/255 and level 1 and a white Line, and the specular callback is never
// called.
TEST_F(ColorWindow, ScannerVariantKeepsAlphaHidesRowsAndWhitensLine)
{
    auto form = Make(true);
    EXPECT_TRUE(form->TrackBar4->isHidden());
    EXPECT_TRUE(form->TrackBar5->isHidden());
    // The builder's loader forced the Surface alpha to 1; the scanner shows what it holds.
    store.settings.ColorSettings.Surface.Alpha = 0.4;
    Choose(*form, TgtColorSettingsForm::Surface);
    EXPECT_EQ(form->TrackBar4->value(), 102);
    EXPECT_DOUBLE_EQ(store.settings.ColorSettings.Surface.Alpha, 102 / 255.0);
    form->Button2Click();
    EXPECT_DOUBLE_EQ(store.settings.ColorSettings.Surface.Alpha, 96 / 255.0);
    EXPECT_DOUBLE_EQ(store.settings.ColorSettings.Surface.Level, 1.0);
    Choose(*form, TgtColorSettingsForm::Line);
    form->Button2Click();
    EXPECT_EQ(store.settings.ColorSettings.Line.Red, 1.0);
    EXPECT_EQ(specularCalls, 0);
}

// Without the file the load message appears, yet slider moves still reach the store.
TEST_F(ColorWindow, MissingFileShowsItsBoxAndTheWindowStillWorks)
{
    std::filesystem::remove(temp / "settings" / "cs");
    auto form = Make();
    ASSERT_FALSE(messages.entries.empty());
    EXPECT_EQ(messages.entries.front().text, "Could Not Load Color Settings");
    Choose(*form, TgtColorSettingsForm::Line);
    form->TrackBar2->setValue(255);
    EXPECT_EQ(store.settings.ColorSettings.Line.Green, 1.0);
}

// The settings folder is removed after the edit, so the save on close fails with exactly one error
// message.
TEST_F(ColorWindow, AnUnwritableFileShowsTheSaveBoxOnClose)
{
    auto form = Make();
    Choose(*form, TgtColorSettingsForm::Line);
    form->TrackBar2->setValue(255);
    std::filesystem::remove_all(temp / "settings");
    form->close();
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, "Could Not Save Color Settings");
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::Error);
}

} // namespace
