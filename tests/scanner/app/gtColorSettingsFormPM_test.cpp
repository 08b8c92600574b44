/*
 * Tests the scanner's colour settings window and its colour-file routines against the builder's
 * reader, all over one shared "cs" file. Each fixture writes a five-line start file and points the
 * scanner's ColorResources and the builder's ResourceStore at the same data root. The tests then
 * drive the window through ComboBox1Change, Button2Click, slider values and show/close. Showing
 * the window loads the file into the scanner's record, so the tests read the file back only after
 * closing the window. Each check compares what either program then loads.
 */
#include "scanner/app/gtColorSettingsFormPM.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <gtest/gtest.h>

#include "builder/core/rmResourceManagerPM.h"
#include "common/NumberFormat.h"
#include "scanner/app/gtResourceManagerPM.h"
#include "tests/support/CaseNames.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

using namespace common;
using Form = scanner::TgtColorSettingsForm;

namespace {

// The file writes reals with 15 significant digits.
constexpr double kFileStep = 1e-14;

// Builds one line of the file as the tests expect it: red, green, blue, alpha, level and option,
// each formatted by FormatScientific23, joined by single spaces and ended with CRLF.
std::string CsLine(double r, double g, double b, double a, double level, double option)
{
    std::string line;
    for (double v : {r, g, b, a, level, option})
        line += (line.empty() ? "" : " ") + FormatScientific23(v);
    return line + "\r\n";
}

// Points, Line, Guides, Background, Surface of the file every test starts from; the Surface is
// translucent, as the scanner stores it.
std::string StartFile()
{
    // The Surface line carries alpha 0.4 and level 0.5. Later tests check both: the loaded alpha,
    // the alpha slider's 102, and the builder's unchanged level.
    return CsLine(0.2, 0.4, 0.6, 0.8, 1, 1) + CsLine(0, 0, 0, 1, 1, 1) +
           CsLine(0.5, 0.25, 1, 0.5, 1, 2) + CsLine(0.1, 0.2, 0.3, 1, 1, 1) +
           CsLine(0.3, 0.6, 0.9, 0.4, 0.5, 0.1);
}

// The scanner and the builder over one data root, as on a machine with both programs.
class SharedColorFile : public ::testing::Test {
protected:
    // Gives both stores the same root with a trailing slash, so every scanner write is what the
    // builder's LoadColorSettings reads next.
    void SetUp() override
    {
        // The settings folder is made before the file is written into it.
        std::filesystem::create_directories(temp / "settings");
        WriteFileBytes(CsFile(), StartFile());
        colors.DataRoot = temp.Path().string() + "/";
        builderStore.DataRoot = colors.DataRoot;
    }
    std::filesystem::path CsFile() const { return temp / "settings" / "cs"; }
    std::unique_ptr<Form> Make()
    {
        // Without a report, as on its own: the window shows a failed save's box itself.
        auto form = std::make_unique<Form>(colors, messages, SettingsSaveReport{});
        // Shown at once, because showing is when the window reads the file into `colors`.
        form->show();
        return form;
    }
    // Calls ComboBox1Change itself after moving the combo box, as the user's choice would. It
    // takes the shared form type so it can also drive the builder's layout in
    // TheBuildersDefaultLineStaysBlack.
    static void Choose(shared::TgtColorSettingsForm& form, int entity)
    {
        form.ComboBox1->setCurrentIndex(entity);
        form.ComboBox1Change();
    }
    // The five slider positions in TrackBar order; the table's scannerSliders are compared with
    // this array.
    static std::array<int, 5> Sliders(const Form& form)
    {
        return {form.TrackBar1->value(), form.TrackBar2->value(), form.TrackBar3->value(),
                form.TrackBar4->value(), form.TrackBar5->value()};
    }
    // What the builder makes of the file now.
    ColorSettingsRecord BuilderReads()
    {
        // EXPECT rather than ASSERT, so a failed load still returns the store's record. The record
        // is kept in builderStore.settings, which some tests read directly afterwards.
        EXPECT_TRUE(builder::LoadColorSettings(builderStore).ok());
        return builderStore.settings.ColorSettings;
    }

    TempDir temp;
    scanner::ColorResources colors;
    builder::ResourceStore builderStore;
    RecordingMessageSink messages;
};

TEST_F(SharedColorFile, ScannerKeepsTheSurfaceAlphaTheBuilderReadsItOpaque)
{
    ASSERT_TRUE(ShowBox(messages, scanner::LoadColorSettings(colors)).ok);
    // The scanner keeps the translucent alpha it finds in the file.
    EXPECT_DOUBLE_EQ(colors.ColorSettings.Surface.Alpha, 0.4);

    auto form = Make();
    Choose(*form, Form::Surface);
    form->Button2Click();
    form->close();
    ASSERT_TRUE(ShowBox(messages, scanner::LoadColorSettings(colors)).ok);
    // The Surface Default is (48, 168, 48, 96)/255, and the file's 15 digits keep the alpha within
    // kFileStep of 96/255.
    EXPECT_NEAR(colors.ColorSettings.Surface.Alpha, 96 / 255.0, kFileStep);
    // The builder reads this Surface alpha as 1, while it takes the green as written.
    EXPECT_DOUBLE_EQ(BuilderReads().Surface.Alpha, 1.0);
    EXPECT_NEAR(builderStore.settings.ColorSettings.Surface.Green, 168 / 255.0, kFileStep);
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(SharedColorFile, EachProgramSeesTheOthersColoursWhenItsWindowShows)
{
    auto form = Make();
    form->hide();
    // Starts from the file's current content, so the builder's save changes only the Guides red.
    builderStore.settings.ColorSettings = BuilderReads();
    builderStore.settings.ColorSettings.Guides.Red = 0.75;
    ASSERT_TRUE(builder::SaveColorSettings(builderStore).ok());
    form->show();
    // An exact comparison holds because 0.75 survives the file's 15 digits unchanged.
    EXPECT_EQ(colors.ColorSettings.Guides.Red, 0.75);
}

struct DefaultCase {
    const char* name;
    int entity;
    ColorEntity scanner;               // what the scanner's Default writes
    std::array<int, 5> scannerSliders; // and where it puts the sliders
    ColorEntity builderReadsBack;      // what the builder then reads from the file
};

class ScannerDefault : public SharedColorFile, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(ScannerDefault, WritesTheScannersColoursToTheSharedFile)
{
    const DefaultCase& c = GetParam();
    auto form = Make();
    Choose(*form, c.entity);
    form->Button2Click();
    // The Form's entity constants double as indexes into All().
    const ColorEntity& written = *colors.ColorSettings.All()[static_cast<std::size_t>(c.entity)];
    for (auto [got, want] : {std::pair{written.Red, c.scanner.Red},
                             {written.Green, c.scanner.Green},
                             {written.Blue, c.scanner.Blue},
                             {written.Alpha, c.scanner.Alpha},
                             {written.Level, c.scanner.Level},
                             {written.Option, c.scanner.Option}})
        EXPECT_DOUBLE_EQ(got, want);
    EXPECT_EQ(Sliders(*form), c.scannerSliders);
    form->close();
    // Read only after close, once the window has written the file.
    const ColorEntity read = *BuilderReads().All()[static_cast<std::size_t>(c.entity)];
    // The file keeps 15 significant digits.
    EXPECT_NEAR(read.Red, c.builderReadsBack.Red, kFileStep);
    // Alpha and level are the values where the scanner and the builder can differ, for example the
    // Surface alpha 96/255 read back as 1.
    EXPECT_NEAR(read.Alpha, c.builderReadsBack.Alpha, kFileStep);
    EXPECT_NEAR(read.Level, c.builderReadsBack.Level, kFileStep);
}

// The scanner's Line is white where the builder's Default makes it black; its Surface is
// translucent (the builder reads it opaque); every fifth slider stands at 127.
INSTANTIATE_TEST_SUITE_P(
    Table, ScannerDefault,
    ::testing::Values(DefaultCase{"Points",
                                  Form::Points,
                                  {1, 1, 1, 1, 1, 1},
                                  {255, 255, 255, 255, 127},
                                  {1, 1, 1, 1, 1, 1}},
                      DefaultCase{"LineWhite",
                                  Form::Line,
                                  {1, 1, 1, 1, 1, 1},
                                  {255, 255, 255, 255, 127},
                                  {1, 1, 1, 1, 1, 1}},
                      DefaultCase{"Guides",
                                  Form::Guides,
                                  {2 / 255.0, 36 / 255.0, 1, 196 / 255.0, 1, 2},
                                  {2, 36, 255, 196, 127},
                                  {2 / 255.0, 36 / 255.0, 1, 196 / 255.0, 1, 2}},
                      DefaultCase{"Background",
                                  Form::Background,
                                  {128 / 255.0, 128 / 255.0, 128 / 255.0, 1, 1, 0},
                                  {128, 128, 128, 255, 127},
                                  {128 / 255.0, 128 / 255.0, 128 / 255.0, 1, 1, 0}},
                      DefaultCase{"SurfaceTranslucent",
                                  Form::Surface,
                                  {48 / 255.0, 168 / 255.0, 48 / 255.0, 96 / 255.0, 1, 1},
                                  {48, 168, 48, 96, 127},
                                  {48 / 255.0, 168 / 255.0, 48 / 255.0, 1, 1, 1}}),
    CaseNameFrom<&DefaultCase::name>());

TEST_F(SharedColorFile, TheBuildersDefaultLineStaysBlack)
{
    // The same window in the builder's layout over the builder's colour routines.
    RecordingMessageSink builderMessages;
    shared::ColorWindowSetup setup;
    setup.colors = &builderStore.settings.ColorSettings;
    // ShowBox results are discarded, but any failure still reaches builderMessages, which must
    // stay empty.
    setup.load = [&] { (void)ShowBox(builderMessages, builder::LoadColorSettings(builderStore)); };
    setup.save = [&] { (void)ShowBox(builderMessages, builder::SaveColorSettings(builderStore)); };
    shared::TgtColorSettingsForm builderForm(setup);
    builderForm.show();
    Choose(builderForm, Form::Line);
    builderForm.Button2Click();
    builderForm.close();
    ASSERT_TRUE(ShowBox(messages, scanner::LoadColorSettings(colors)).ok);
    // A red of 0 is the builder's black Line, not the scanner's white one.
    EXPECT_EQ(colors.ColorSettings.Line.Red, 0.0);
    EXPECT_TRUE(builderMessages.entries.empty());
}

TEST_F(SharedColorFile, TheHiddenAlphaSliderFollowsTheSurface)
{
    auto form = Make();
    // The alpha slider exists but is hidden, together with its label.
    EXPECT_TRUE(form->TrackBar4->isHidden());
    EXPECT_TRUE(form->Label9->isHidden());
    Choose(*form, Form::Surface);
    // round(255 x 0.4) = 102; its write-back rounds the alpha to a step of 1/255.
    EXPECT_EQ(form->TrackBar4->value(), 102);
    EXPECT_DOUBLE_EQ(colors.ColorSettings.Surface.Alpha, 102 / 255.0);
    // Setting the slider value alone updates the record; no handler call is needed.
    form->TrackBar4->setValue(30);
    EXPECT_DOUBLE_EQ(colors.ColorSettings.Surface.Alpha, 30 / 255.0);
    form->close();
    ASSERT_TRUE(ShowBox(messages, scanner::LoadColorSettings(colors)).ok);
    // The slider value reaches the file on close, within the file's precision.
    EXPECT_NEAR(colors.ColorSettings.Surface.Alpha, 30 / 255.0, kFileStep);
}

class HiddenFifthSlider : public SharedColorFile, public ::testing::WithParamInterface<int> {};

// The Surface's level is the builder's specular level in the shared file; the scanner draws
// nothing with any level, so its hidden slider must not change one, whichever entity is chosen.
TEST_P(HiddenFifthSlider, WritesNothing)
{
    auto form = Make();
    EXPECT_TRUE(form->TrackBar5->isHidden());
    EXPECT_TRUE(form->Label10->isHidden());
    // Choosing rounds the entity's colours to whole slider steps; that is written first.
    Choose(*form, GetParam());
    form->close();
    // The baseline is taken after the first close, so the rounding write from choosing is not
    // counted as a change.
    const std::string before = ReadFileBytes(CsFile());
    form->show();
    Choose(*form, GetParam());
    // The label follows each position (0, 24, 127), yet nothing is written.
    for (int position : {0, 24, 127}) {
        form->TrackBar5->setValue(position);
        EXPECT_EQ(form->Label10->text().toInt(), position);
    }
    form->close();
    EXPECT_EQ(ReadFileBytes(CsFile()), before);
    // The builder still finds the start file's Surface level 0.5.
    EXPECT_DOUBLE_EQ(BuilderReads().Surface.Level, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Entities, HiddenFifthSlider,
                         ::testing::Values(Form::Points, Form::Line, Form::Guides, Form::Background,
                                           Form::Surface));

TEST_F(SharedColorFile, ClosingClearsColorWindowOpen)
{
    auto form = Make();
    EXPECT_FALSE(form->ColorWindowOpen);
    // Set by the test so that close has something to clear.
    form->ColorWindowOpen = true;
    form->close();
    EXPECT_FALSE(form->ColorWindowOpen);
}

TEST_F(SharedColorFile, FailuresShowInformationBoxesAndKeepTheRecord)
{
    std::filesystem::remove(CsFile());
    // A marker value: a failed load that touched the record would overwrite it.
    colors.ColorSettings.Line.Green = 0.5;
    EXPECT_FALSE(ShowBox(messages, scanner::LoadColorSettings(colors)).ok);
    EXPECT_EQ(colors.ColorSettings.Line.Green, 0.5);

    // A line of one number and one word, which the load must reject.
    WriteFileBytes(CsFile(), "0.5 zero\r\n");
    EXPECT_FALSE(ShowBox(messages, scanner::LoadColorSettings(colors)).ok);
    EXPECT_EQ(colors.ColorSettings.Line.Green, 0.5);

    // With the folder gone the save cannot write, and the save must not recreate the folder.
    std::filesystem::remove_all(temp / "settings");
    const Status saved = ShowBox(messages, scanner::SaveColorSettings(colors));
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.message.find(CsFile().string()), std::string::npos) << saved.message;
    EXPECT_FALSE(std::filesystem::exists(temp / "settings"));

    // One box per failure, in order: missing file, bad content (its text carries details after the
    // title), failed save.
    ASSERT_EQ(messages.entries.size(), 3u);
    EXPECT_EQ(messages.entries[0].text, "Could Not Load Color Settings");
    EXPECT_EQ(messages.entries[1].text.rfind("Could Not Load Color Settings. ", 0), 0u);
    EXPECT_EQ(messages.entries[2].text, "Could Not Save Color Settings");
    for (const auto& entry : messages.entries)
        EXPECT_EQ(entry.icon, MessageIcon::Information) << entry.text;
}

TEST_F(SharedColorFile, SavingReplacesTheFileWhole)
{
    ASSERT_TRUE(ShowBox(messages, scanner::LoadColorSettings(colors)).ok);
    colors.ColorSettings.Points.Red = 1;
    // Only Points.Red changes; the save rewrites all five lines in CsLine's format.
    ASSERT_TRUE(scanner::SaveColorSettings(colors).ok());
    EXPECT_EQ(ReadFileBytes(CsFile()), CsLine(1, 0.4, 0.6, 0.8, 1, 1) + CsLine(0, 0, 0, 1, 1, 1) +
                                           CsLine(0.5, 0.25, 1, 0.5, 1, 2) +
                                           CsLine(0.1, 0.2, 0.3, 1, 1, 1) +
                                           CsLine(0.3, 0.6, 0.9, 0.4, 0.5, 0.1));
    // A save leaves no temporary file behind in the folder.
    EXPECT_EQ(CountTemporaryFiles(temp / "settings"), 0);
}

} // namespace
