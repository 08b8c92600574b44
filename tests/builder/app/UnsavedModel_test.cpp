// The builder never lets a model with unsaved edits go without asking: commands that close or
// replace the model ask "Save Model?" as closing the program does, and every edit that changes
// what a save writes makes the model unsaved.
#include <csignal>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

#include "common/qt/TerminationSignals.h"
#include "tests/builder/app/BuilderHarness.h"
#include "tests/support/CaseNames.h"
#include "tests/support/MessageLoop.h"

using namespace builder;

using namespace common;

namespace {

// A command that lets the shown model go, and what shows that it went ahead.
struct ReplacingCommand {
    // Printed by the PrintTo overload below wherever gtest prints this parameter, as in the
    // message of a failing case.
    const char* name;
    // Runs the command; `file` is what it opens, when it opens something.
    std::function<void(BuilderHarness&, const QString& file)> run;
    // Decides three things in the test: whether the command is handed the model file saved during
    // setup or a fresh scan copy, which window title is expected, and whether the model counts as
    // saved after the command goes ahead.
    bool opensModelFile; // else a raw scan (or nothing, for Close Model)
    // When set, the test expects no loaded model and the window title with no file name after it.
    bool closes;         // the model goes without a new one
};

// gtest finds this overload by argument-dependent lookup in this namespace, so a parameter prints
// as its name rather than as raw bytes.
void PrintTo(const ReplacingCommand& c, std::ostream* os)
{
    *os << c.name;
}

// Five commands; combined with the three answers below, they give fifteen cases. The commands that
// go through a dialog queue its answer just before they trigger their action.
const ReplacingCommand kCommands[] = {
    {"OpenScan",
     [](BuilderHarness& h, const QString& file) {
         // Queued after any answer for a save dialog. When the question is answered Yes, the save
         // dialog takes the earlier answer and this one is left unused.
         h.dialogs.answers.push_back(file);
         Child<QAction>(*h.form, "OpenScan1")->trigger();
     },
     false, false},
    {"OpenModel",
     [](BuilderHarness& h, const QString& file) {
         h.dialogs.answers.push_back(file);
         Child<QAction>(*h.form, "OpenModel1")->trigger();
     },
     true, false},
    {"CommandLineScan",
     [](BuilderHarness& h, const QString& file) {
         // The command-line road takes the file directly, so no dialog answer is queued for it.
         h.form->OpenCommandLineFile(CommandLineFile::Scan, file);
     },
     false, false},
    {"CommandLineModel",
     [](BuilderHarness& h, const QString& file) {
         h.form->OpenCommandLineFile(CommandLineFile::Model, file);
     },
     true, false},
    {"CloseModel",
     [](BuilderHarness& h, const QString&) { Child<QAction>(*h.form, "CloseModel1")->trigger(); },
     false, true},
};

// One answer to the "Save Model?" question, together with what the test then expects to happen.
struct AnswerCase {
    MessageAnswer answer;
    bool saves;     // the save dialog comes up and the model is written
    bool goesAhead; // the command closes or replaces the model
};

// Any answer other than Yes or No prints as "Cancel".
void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << (c.answer == MessageAnswer::Yes  ? "Yes"
            : c.answer == MessageAnswer::No ? "No"
                                            : "Cancel");
}

// Yes saves and then stops the command, No lets the command go ahead without saving, and Cancel
// neither saves nor lets it go ahead.
const AnswerCase kAnswers[] = {
    {MessageAnswer::Yes, true, false},
    {MessageAnswer::No, false, true},
    {MessageAnswer::Cancel, false, false},
};

// Each parameter pairs one command with one answer.
class UnsavedModelPromptTest
    : public ::testing::TestWithParam<std::tuple<ReplacingCommand, AnswerCase>> {};

TEST_P(UnsavedModelPromptTest, AsksBeforeTheModelGoes)
{
    // Binds the two parts of the tuple parameter by reference.
    const auto& [command, answer] = GetParam();
    // A fresh harness for each case, so no answers or boxes are left over from another case.
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    // A model file to open, then the model shown unsaved, as every build leaves it.
    h.dialogs.answers.push_back(h.CopyOfSampleScan("first.rsd"));
    // The model of first.rsd becomes the content of other.kmf, which the model-opening commands
    // open later.
    Child<QAction>(*h.form, "OpenScan1")->trigger();
    // Lives in the harness's temporary directory, like every file this test writes.
    const std::filesystem::path kmf = h.temp.Path() / "other.kmf";
    h.dialogs.answers.push_back(QString::fromStdString(kmf.string()));
    // Save Model takes the path queued on the line above; the file's existence proves the save
    // ran.
    Child<QAction>(*h.form, "SaveModel1")->trigger();
    ASSERT_TRUE(std::filesystem::exists(kmf));
    // The saved first model goes without a question; the model built from shown.rsd is the unsaved
    // one the commands must ask about.
    h.dialogs.answers.push_back(h.CopyOfSampleScan("shown.rsd"));
    Child<QAction>(*h.form, "OpenScan1")->trigger();
    ASSERT_TRUE(h.form->Core().State().ModelLoaded);
    ASSERT_FALSE(h.form->Core().ModelSaved());
    // Kept so the test can check that a command which stops leaves the window title alone.
    const QString shownTitle = h.form->windowTitle();
    // The title is the program's name, two spaces, then the name of the file shown.
    ASSERT_EQ(shownTitle.toStdString(), "Harbelt Pelmora 3D Builder  shown.rsd");

    // CloseModel ignores this file; the scan commands get a new copy, so they never reopen the
    // shown scan.
    const QString next = command.opensModelFile ? QString::fromStdString(kmf.string())
                                                : h.CopyOfSampleScan("other.rsd");
    // Written only when the answer is Yes, so its existence tells which way the question went.
    const std::filesystem::path savedAs = h.temp.Path() / "saved.kmf";
    // Queued before the command runs because the question, and so the save dialog, comes before
    // any open dialog the command shows.
    if (answer.saves)
        h.dialogs.answers.push_back(QString::fromStdString(savedAs.string()));
    // Clears the setup's dialogs and boxes, so the checks below see only what this command shows.
    h.dialogs.setups.clear();
    h.messages.entries.clear();
    // Answers the first question box the command shows.
    h.messages.answers.push_back(answer.answer);
    command.run(h, next);

    // The first box the command shows must be the question itself, not some other message.
    ASSERT_FALSE(h.messages.entries.empty());
    EXPECT_EQ(h.messages.entries[0].text, "Save Model?");
    EXPECT_TRUE(h.messages.entries[0].question);
    // For example, with No or Cancel nothing is written at savedAs.
    EXPECT_EQ(std::filesystem::exists(savedAs), answer.saves);
    // A model file opened in place of the shown model is what the file holds.
    EXPECT_EQ(h.form->Core().ModelSaved(),
              answer.saves || (answer.goesAhead && command.opensModelFile));
    // Exactly one dialog shown, the save dialog, means the command's own open dialog never came up
    // after the save.
    if (answer.saves) {
        // The save dialog alone: the command itself stops.
        ASSERT_EQ(h.dialogs.setups.size(), 1u);
        EXPECT_EQ(h.dialogs.setups[0].title, "Save Model");
    }
    // Yes and Cancel land here: the shown model stays loaded with its title.
    if (!answer.goesAhead) {
        EXPECT_TRUE(h.form->Core().State().ModelLoaded);
        EXPECT_EQ(h.form->windowTitle(), shownTitle);
        // With Cancel, not even the save dialog appears.
        if (!answer.saves) {
            EXPECT_TRUE(h.dialogs.setups.empty());
        }
        // Leaves out the checks below, which hold only when the command went ahead.
        return;
    }
    // Only the answer No reaches this point.
    EXPECT_EQ(h.form->Core().State().ModelLoaded, !command.closes);
    // The expected title follows from the command: the bare name after Close Model, otherwise the
    // name of the file it opened.
    EXPECT_EQ(h.form->windowTitle().toStdString(), command.closes ? "Harbelt Pelmora 3D Builder"
                                                   : command.opensModelFile
                                                       ? "Harbelt Pelmora 3D Builder  other.kmf"
                                                       : "Harbelt Pelmora 3D Builder  other.rsd");
}

// Combine makes all fifteen pairs; with no name generator, the cases are numbered in order.
INSTANTIATE_TEST_SUITE_P(Table, UnsavedModelPromptTest,
                         ::testing::Combine(::testing::ValuesIn(kCommands),
                                            ::testing::ValuesIn(kAnswers)));

// A saved model, and the logo scene, go without a question.
TEST(UnsavedModelPrompt, SavedModelGoesWithoutAQuestion)
{
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    h.dialogs.answers.push_back(h.CopyOfSampleScan("first.rsd"));
    Child<QAction>(*h.form, "OpenScan1")->trigger();
    h.dialogs.answers.push_back(QString::fromStdString((h.temp.Path() / "m.kmf").string()));
    Child<QAction>(*h.form, "SaveModel1")->trigger();
    // The save made the first model saved, so the next open has nothing to ask about.
    ASSERT_TRUE(h.form->Core().ModelSaved());
    // Cleared so the check at the end sees only boxes from the second open.
    h.messages.entries.clear();
    h.dialogs.answers.push_back(h.CopyOfSampleScan("second.rsd"));
    Child<QAction>(*h.form, "OpenScan1")->trigger();
    EXPECT_TRUE(h.form->Core().State().ModelLoaded);
    EXPECT_EQ(h.form->windowTitle().toStdString(), "Harbelt Pelmora 3D Builder  second.rsd");
    // gtest builds the streamed message only when the expectation fails, so front() then reads an
    // entry that exists.
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
}

// The system's request to end the builder waits for a save in progress, which completes whole,
// and then ends the builder without asking about the unsaved model.
TEST(UnsavedModelPrompt, ATerminationRequestEndsWithoutAQuestionAfterTheSaveInProgress)
{
    BuilderHarness h;
    // Counts calls to the terminate service handed to the builder, so the test sees the builder
    // end without the process ending.
    int terminated = 0;
    h.services.terminate = [&terminated] { ++terminated; };
    h.Start();
    ASSERT_TRUE(h.Show());
    ASSERT_TRUE(h.OpenSampleScan());
    // A save that runs uninterrupted, used as the reference for the bytes the interrupted run must
    // write.
    const std::filesystem::path reference = h.temp.Path() / "reference.kmf";
    h.dialogs.answers.push_back(QString::fromStdString(reference.string()));
    Child<QAction>(*h.form, "SaveModel1")->trigger();
    ASSERT_TRUE(h.form->Core().ModelSaved());

    // The request comes as the save starts, from the menu inside the message loop, with an edit
    // nobody saved after it.
    const std::filesystem::path saved = h.temp.Path() / "saved.kmf";
    h.dialogs.answers.push_back(QString::fromStdString(saved.string()));
    common::TerminationSignals termination;
    // The watch must be in place before SIGTERM is raised below, or the answer callback has
    // nothing to answer.
    ASSERT_TRUE(termination.Watching());
    bool savedWhenAnswered = false;
    // Records whether the second save's file already exists at the moment the request is answered,
    // then ends the builder.
    termination.Answer([&h, &saved, &savedWhenAnswered] {
        savedWhenAnswered = std::filesystem::exists(saved);
        h.form->TerminateBuilder();
    });
    h.messages.entries.clear();
    // A zero-delay single shot runs inside the message loop started below, so the signal, the save
    // and the edit all happen within that loop.
    QTimer::singleShot(0, [&h] {
        ASSERT_EQ(::raise(SIGTERM), 0);
        Child<QAction>(*h.form, "SaveModel1")->trigger();
        // Makes the model unsaved again after the save, so an ending that asked would show "Save
        // Model?" and fail the box check below.
        h.form->Core().MarkModelEdited();
    });
    // Runs the loop until the terminate service has been called exactly once.
    ASSERT_TRUE(RunMessageLoopUntil([&terminated] { return terminated == 1; }));

    EXPECT_TRUE(savedWhenAnswered) << "ended in the middle of the save";
    // Identical bytes show the save finished whole before the builder ended.
    EXPECT_EQ(ReadFileBytes(saved), ReadFileBytes(reference));
    for (const auto& entry : h.messages.entries)
        ADD_FAILURE() << "box on the way out: " << entry.text;
    // Closed as the window's close closes it: the presence went.
    const Result<bool> present = platform::IsPresent(h.temp.Path() / "locks", "TgtMainForm");
    ASSERT_TRUE(present.status.ok);
    EXPECT_FALSE(present.value);
}

} // namespace

namespace {

// A builder with the windows whose edits reach the model file, wired as the program wires them,
// and a model built from the sample scan.
class ModelEdits : public ::testing::Test {
public:
    void SetUp() override
    {
        h.Start();
        // Parented to the main form, so Qt deletes them with it; the fixture keeps only raw
        // pointers.
        deleteSurfaces = new TdsDeleteSurfacesForm(h.form->Core().State(), *h.form, h.form.get());
        distance = new TdmDistanceMeasurementForm(h.form->Core().State(), *h.form, h.messages,
                                                  h.form.get());
        soften = new TsmsSoftenModelSurfacesForm(h.form->Core().State(), *h.form, h.form.get());
        TgtMainForm& form = *h.form;
        // The colour window's second callback marks the model edited; the first does nothing here.
        colors = new TgtColorSettingsForm(BuilderColorWindowSetup(
                                              form.Core().State().store, h.messages, h.SaveReport(),
                                              [] {}, [&form] { form.MarkModelEdited(); }),
                                          h.form.get());
        // Starts from the harness's own window set and replaces four of its windows with the ones
        // built above.
        BuilderWindows windows = h.Windows();
        windows.deleteSurfaces = deleteSurfaces;
        windows.distanceMeasurement = distance;
        windows.softenSurfaces = soften;
        windows.colorSettings = colors;
        h.form->SetCompanionWindows(windows);
        ASSERT_TRUE(h.Show());
        ASSERT_TRUE(h.OpenSampleScan());
        // The model stands still: a second stroke meets the triangles of the first.
        if (h.form->AutoRotateOn())
            Child<QAction>(*h.form, "AutoRotateModel1")->trigger();
    }

    // Each call writes a new file, saved0.kmf first, then saved1.kmf and so on;
    // OpenedModelFileTest relies on that first name.
    void Save()
    {
        const std::filesystem::path kmf =
            h.temp.Path() / ("saved" + std::to_string(saves++) + ".kmf");
        h.dialogs.answers.push_back(QString::fromStdString(kmf.string()));
        Child<QAction>(*h.form, "SaveModel1")->trigger();
        ASSERT_TRUE(h.form->Core().ModelSaved());
    }

    // One brush stroke over the middle of the model, as the view makes it.
    void Stroke()
    {
        // The middle of the view panel, in widget pixels.
        const int x = Child<QOpenGLWidget>(*h.form, "Panel1")->width() / 2;
        const int y = Child<QOpenGLWidget>(*h.form, "Panel1")->height() / 2;
        h.form->View().Panel1MouseDown(Qt::LeftButton, x, y, Qt::ControlModifier);
        // The pick between mouse down and mouse up at the same point makes a stroke on a single
        // spot.
        h.form->View().PickAt(x, y);
        h.form->View().Panel1MouseUp(Qt::LeftButton, x, y);
    }

    // Counts the entries among the first CountTriangles(store) triangle infos whose Visible field
    // is zero.
    int HiddenTriangles() const
    {
        const ResourceStore& store = h.form->Core().State().store;
        const int32_t count = CountTriangles(store);
        int hidden = 0;
        for (int32_t t = 0; t < count; ++t)
            hidden += store.model.TriangleInfos[static_cast<std::size_t>(t)].Visible == 0 ? 1 : 0;
        return hidden;
    }

    // Appearence > Load Texture with a small one-colour picture.
    void LoadTexture()
    {
        // An 8 by 160 picture of a single blue, written as a BMP in the temporary directory for
        // the Load Texture dialog to return.
        QImage picture(8, 160, QImage::Format_RGB888);
        picture.fill(QColor(0, 0, 255));
        const QString file = QString::fromStdString((h.temp.Path() / "blue.bmp").string());
        ASSERT_TRUE(picture.save(file, "BMP"));
        h.dialogs.answers.push_back(file);
        Child<QAction>(*h.form, "LoadTexture1")->trigger();
        // Fails the helper, and so the case, if the texture did not load.
        ASSERT_TRUE(h.form->Core().State().ModelTextureLoaded);
    }

    BuilderHarness h;
    TdsDeleteSurfacesForm* deleteSurfaces = nullptr;
    TdmDistanceMeasurementForm* distance = nullptr;
    TsmsSoftenModelSurfacesForm* soften = nullptr;
    TgtColorSettingsForm* colors = nullptr;
    // Used by Save to number its files.
    int saves = 0;
};

// Each case runs its before step, then a save, then its edit, and expects the exit question that
// matches changesTheFile.
struct EditCase {
    const char* name;
    // What comes before the model is saved (may be nothing).
    std::function<void(ModelEdits&)> before;
    // The edit after the save.
    std::function<void(ModelEdits&)> edit;
    bool changesTheFile; // a save would now write something else
};

void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.name;
}

// The before step for cases that need nothing ahead of the save.
void Nothing(ModelEdits&) {}

const EditCase kEdits[] = {
    {"DeleteStroke", [](ModelEdits& t) { Child<QAction>(*t.h.form, "DeleteSurfaces1")->trigger(); },
     [](ModelEdits& t) {
         t.Stroke();
         // Checked inside the edit, so a stroke that hides nothing fails the case before its
         // saved-state check.
         ASSERT_GT(t.HiddenTriangles(), 0);
     },
     true},
    {"DeleteUndo",
     [](ModelEdits& t) {
         Child<QAction>(*t.h.form, "DeleteSurfaces1")->trigger();
         t.Stroke();
     },
     [](ModelEdits& t) {
         // Undoes the stroke made before the save, so the saved file's hidden triangles become
         // visible again.
         t.deleteSurfaces->Button2->click();
         ASSERT_EQ(t.HiddenTriangles(), 0);
     },
     true},
    {"DeleteWindowClosedAfterASaveWithStrokes",
     [](ModelEdits& t) {
         Child<QAction>(*t.h.form, "DeleteSurfaces1")->trigger();
         t.Stroke();
     },
     [](ModelEdits& t) { t.deleteSurfaces->Button1->click(); }, true},
    {"RebuildBrushRestores",
     [](ModelEdits& t) {
         Child<QAction>(*t.h.form, "DeleteSurfaces1")->trigger();
         t.Stroke();
         // Closing and reopening the delete window, then checking its box, sets up a stroke that
         // makes hidden triangles visible instead of hiding more.
         t.deleteSurfaces->Button1->click();
         Child<QAction>(*t.h.form, "DeleteSurfaces1")->trigger();
         t.deleteSurfaces->CheckBox1->setChecked(true);
     },
     [](ModelEdits& t) {
         // Taken before the stroke, so the case can check that the stroke lowered the count.
         const int hidden = t.HiddenTriangles();
         t.Stroke();
         ASSERT_LT(t.HiddenTriangles(), hidden);
     },
     true},
    {"DeleteWindowClosedWithoutStrokes",
     [](ModelEdits& t) { Child<QAction>(*t.h.form, "DeleteSurfaces1")->trigger(); },
     [](ModelEdits& t) { t.deleteSurfaces->Button1->click(); }, false},
    {"DistanceUnit", [](ModelEdits& t) { Child<QAction>(*t.h.form, "Distance1")->trigger(); },
     [](ModelEdits& t) {
         t.distance->ComboBox1->setCurrentIndex(1);
         // setCurrentIndex does not emit activated, which Qt sends only on a user's choice, so the
         // test emits it as such a choice would.
         emit t.distance->ComboBox1->activated(1);
     },
     true},
    {"DistanceUnitUnchanged",
     [](ModelEdits& t) { Child<QAction>(*t.h.form, "Distance1")->trigger(); },
     [](ModelEdits& t) {
         t.distance->ComboBox1->setCurrentIndex(0);
         // The case expects choosing index 0 to leave the file unchanged.
         emit t.distance->ComboBox1->activated(0);
     },
     false},
    {"DistanceScale", [](ModelEdits& t) { Child<QAction>(*t.h.form, "Distance1")->trigger(); },
     [](ModelEdits& t) {
         t.distance->Edit1->setText("2.5");
         // The new scale in the edit box is applied by this button.
         t.distance->Button2->click();
     },
     true},
    {"SurfaceColour", [](ModelEdits& t) { Child<QAction>(*t.h.form, "Color1")->trigger(); },
     [](ModelEdits& t) {
         t.colors->ComboBox1->setCurrentIndex(TgtColorSettingsForm::Surface);
         emit t.colors->ComboBox1->activated(TgtColorSettingsForm::Surface);
         // Moves the slider to a different value in every case, for example 100 when it stands at
         // 200, so there is always a change.
         t.colors->TrackBar1->setValue(t.colors->TrackBar1->value() == 200 ? 100 : 200);
     },
     true},
    {"PointsColour", [](ModelEdits& t) { Child<QAction>(*t.h.form, "Color1")->trigger(); },
     [](ModelEdits& t) {
         t.colors->ComboBox1->setCurrentIndex(TgtColorSettingsForm::Points);
         // The same change as SurfaceColour, but the case expects it to leave the file unchanged.
         emit t.colors->ComboBox1->activated(TgtColorSettingsForm::Points);
         t.colors->TrackBar1->setValue(t.colors->TrackBar1->value() == 200 ? 100 : 200);
     },
     false},
    {"Gloss", Nothing, [](ModelEdits& t) { Child<QAction>(*t.h.form, "Gloss1")->trigger(); }, true},
    {"SoftenUndo",
     [](ModelEdits& t) {
         Child<QAction>(*t.h.form, "Soften1")->trigger();
         t.soften->CheckBox1->setChecked(true);
         // With the box checked, the soften is applied before the save; the edit then undoes it
         // with Button3.
         t.soften->Button2->click();
     },
     [](ModelEdits& t) { t.soften->Button3->click(); }, true},
    // The shine turns the gloss off, which sets the surface's specular level the file keeps.
    {"Shine", Nothing,
     [](ModelEdits& t) {
         Child<QAction>(*t.h.form, "Soften1")->trigger();
         t.soften->TrackBar1->setValue(64);
     },
     true},
    {"ShineAgain",
     [](ModelEdits& t) {
         Child<QAction>(*t.h.form, "Soften1")->trigger();
         t.soften->TrackBar1->setValue(64);
     },
     [](ModelEdits& t) { t.soften->TrackBar1->setValue(100); }, false},
    {"LoadTexture", Nothing, [](ModelEdits& t) { t.LoadTexture(); }, true},
    {"AdjustTexture",
     [](ModelEdits& t) {
         t.LoadTexture();
         Child<QAction>(*t.h.form, "Settings1")->trigger();
     },
     [](ModelEdits& t) {
         // The new texture setting takes effect when Button2 is clicked.
         t.h.texture->TrackBar1->setValue(45);
         t.h.texture->Button2->click();
     },
     true},
    {"TextureOffset",
     [](ModelEdits& t) {
         t.LoadTexture();
         Child<QAction>(*t.h.form, "Settings1")->trigger();
     },
     [](ModelEdits& t) { t.h.texture->TrackBar2->setValue(-20); }, true},
    {"HideTexture", [](ModelEdits& t) { t.LoadTexture(); },
     [](ModelEdits& t) { Child<QAction>(*t.h.form, "NoTexture1")->trigger(); }, true},
    {"Modulate", [](ModelEdits& t) { t.LoadTexture(); },
     [](ModelEdits& t) { Child<QAction>(*t.h.form, "Modulate1")->trigger(); }, true},
    {"DecalAgain", [](ModelEdits& t) { t.LoadTexture(); },
     [](ModelEdits& t) { Child<QAction>(*t.h.form, "Decal1")->trigger(); }, false},
    {"HideTextureWithoutTexture", Nothing,
     [](ModelEdits& t) { Child<QAction>(*t.h.form, "NoTexture1")->trigger(); }, false},
};

// Combines the model fixture with an edit case as the parameter.
class ModelEditTest : public ModelEdits, public ::testing::WithParamInterface<EditCase> {};

TEST_P(ModelEditTest, ExitAsksToSaveOnlyWhenTheFileWouldChange)
{
    const EditCase& c = GetParam();
    c.before(*this);
    Save();
    c.edit(*this);
    // An ASSERT inside a before or edit lambda returns only from that lambda, so this check stops
    // the test once such a check has failed.
    if (HasFatalFailure())
        return;
    EXPECT_EQ(h.form->Core().ModelSaved(), !c.changesTheFile);
    h.messages.entries.clear();
    // Cancel keeps the builder running after the exit question is read.
    h.messages.answers.push_back(MessageAnswer::Cancel);
    Child<QAction>(*h.form, "Exit1")->trigger();
    ASSERT_FALSE(h.messages.entries.empty());
    // The close question's text starts with a space, and the check expects it that way.
    EXPECT_EQ(h.messages.entries[0].text,
              c.changesTheFile ? "Save Model?" : " Close Harbelt Pelmora 3D Builder?");
}

// Names each case by its name field instead of a number.
INSTANTIATE_TEST_SUITE_P(Table, ModelEditTest, ::testing::ValuesIn(kEdits),
                         CaseNameFrom<&EditCase::name>());

// The roads that open a model file.
struct ModelFileRoad {
    const char* name;
    std::function<void(BuilderHarness&, const QString& file)> open;
};

const ModelFileRoad kModelFileRoads[] = {
    {"OpenModel",
     [](BuilderHarness& h, const QString& file) {
         h.dialogs.answers.push_back(file);
         Child<QAction>(*h.form, "OpenModel1")->trigger();
     }},
    {"CommandLineModel",
     [](BuilderHarness& h, const QString& file) {
         h.form->OpenCommandLineFile(CommandLineFile::Model, file);
     }},
};

void PrintTo(const ModelFileRoad& road, std::ostream* os)
{
    *os << road.name;
}

// Reuses the model fixture, so Save and Stroke work as in the edit cases.
class OpenedModelFileTest : public ModelEdits, public ::testing::WithParamInterface<ModelFileRoad> {
public:
    // Exit, cancelled at its first question; returns that question.
    std::string ExitQuestion()
    {
        h.messages.entries.clear();
        h.messages.answers.push_back(MessageAnswer::Cancel);
        Child<QAction>(*h.form, "Exit1")->trigger();
        // Returns an empty string when Exit showed no box at all.
        return h.messages.entries.empty() ? std::string() : h.messages.entries[0].text;
    }
};

// A model opened from its own file is what the file holds: Exit asks only whether to close, until
// an edit changes the model.
TEST_P(OpenedModelFileTest, CountsAsSavedUntilEdited)
{
    // The first save of this fixture writes saved0.kmf, the file opened below.
    Save();
    const QString file = QString::fromStdString((h.temp.Path() / "saved0.kmf").string());
    h.messages.entries.clear();
    GetParam().open(h, file);
    // Checks that the model now comes from the kmf file rather than from a scan.
    ASSERT_TRUE(h.form->Core().State().ModelFromKmf);
    ASSERT_EQ(h.form->windowTitle().toStdString(), "Harbelt Pelmora 3D Builder  saved0.kmf");
    // As before, the message is built only on failure, when an entry exists.
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
    EXPECT_TRUE(h.form->Core().ModelSaved());
    EXPECT_EQ(ExitQuestion(), " Close Harbelt Pelmora 3D Builder?");

    // A stroke with the delete window open hides triangles, which must make the opened model
    // unsaved.
    Child<QAction>(*h.form, "DeleteSurfaces1")->trigger();
    Stroke();
    ASSERT_GT(HiddenTriangles(), 0);
    EXPECT_EQ(ExitQuestion(), "Save Model?");
}

INSTANTIATE_TEST_SUITE_P(Roads, OpenedModelFileTest, ::testing::ValuesIn(kModelFileRoads),
                         CaseNameFrom<&ModelFileRoad::name>());

} // namespace
