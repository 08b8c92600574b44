/*
 * Runs the Adjustments window against a model built from a copy of the sample scan. Each test
 * clicks the window's sliders, check boxes and buttons, then compares the model's corners and
 * normals, flattened by ModelData, before and after. A table of step sequences (Step, AdjustCase)
 * drives one parameterised test, which records the model after every step and checks it against
 * the model as first shown or against an earlier step. The remaining tests check the header values
 * the sliders take, the progress bar's trace, the unpatched and reversed rebuilds, an angle beyond
 * the slider and the window's refusal for a model from a model file.
 */
#include "builder/app/afAdjustmentsFormPM.h"

#include <ostream>
#include <string>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

#include "builder/core/msrScanBuildRoadPM.h"
#include "builder/core/rmResourceManagerPM.h"
#include "tests/builder/app/BuilderHarness.h"

using namespace builder;

namespace {

// Only the four Apply acts that move a control are expected to change the model; the loop below
// clears its apply flag for every other act.
enum class Act {
    ApplyAngle,     // the camera angle slider moved, then Apply
    ApplyCentre,    // the centre slider moved, then Apply
    ApplyUnpatched, // "Patch Data" unchecked, then Apply
    ApplyReversed,  // "Reverse Data" checked, then Apply
    ApplyNone,      // Apply with no control touched since the show, apply or undo
    Undo,           // the Undo button
    Close,          // the Close button
    Show,           // Edit > Adjustments
    OpenAnother,    // another model built from a scan (the window is closed by it)
};

// These are the two sentinels for Step::sameAs. Any other value indexes the models recorded so
// far, which include the current step's own, so it must not exceed the step's index.
constexpr int kBuilt = -1;
constexpr int kNew = -2;

struct Step {
    Act act;
    const char* panel2; // status panel 2 afterwards; nullptr: not looked at
    int sameAs;         // the model equals what it was after this step; kBuilt: as built when
                        // the window was first shown, kNew: a state not seen before
};

// The name becomes the test's name through the generator at the end of the table, so it must be
// unique in the table and use only letters, digits and underscores.
struct AdjustCase {
    const char* name;
    std::vector<Step> steps;
};

// gtest prints the case by its name in failure messages instead of dumping the struct's bytes.
void PrintTo(const AdjustCase& c, std::ostream* os)
{
    *os << c.name;
}

// The model's corners, triangle by triangle, then its face normals.
std::vector<double> ModelData(const ResourceStore& store)
{
    // Everything goes into one vector so two models compare with a single ==. The comparison is
    // exact, so an undo must restore bit-identical doubles.
    std::vector<double> values;
    // The loop bounds come from CountTriangles, not from the vectors' sizes, so both vectors are
    // read only up to that count.
    const int32_t count = CountTriangles(store);
    for (int32_t t = 0; t < count; ++t) {
        const TriangleVertices& c = store.model.ModelVertices[static_cast<std::size_t>(t)];
        values.insert(values.end(), {c.X0, c.Y0, c.Z0, c.X1, c.Y1, c.Z1, c.X2, c.Y2, c.Z2});
    }
    // The normals follow all the corners, giving 12 values per triangle: for 2 triangles, 18
    // corner values and then 6 normal values, 24 in all.
    for (int32_t t = 0; t < count; ++t) {
        const FaceNormal& n = store.model.FaceNormals[static_cast<std::size_t>(t)];
        values.insert(values.end(), {n.NX, n.NY, n.NZ});
    }
    return values;
}

// A builder showing a model built from the sample scan, with the Adjustments window.
class AdjustmentsWindow : public ::testing::Test {
public:
    void SetUp() override
    {
        h.Start();
        // The window is made only after the main window is shown, with the main window as its
        // parent.
        ASSERT_TRUE(h.Show());
        // A child of the main window, which frees it.
        adjust = new TafAdjustmentsForm(h.form->Core().State(), *h.form, h.form.get());
        // Members not set here keep their defaults. The harness's display preferences, progress
        // and about windows are passed along with the Adjustments window.
        BuilderWindows windows;
        windows.displayPreferences = h.dp.get();
        windows.progress = h.progress.get();
        windows.about = h.about.get();
        windows.adjustments = adjust;
        h.form->SetCompanionWindows(windows);
        // The first scan is opened only after the companion windows are set.
        OpenScan();
    }

    // Each call queues a distinct file name (scan0.rsd, scan1.rsd, ...) as the answer to the file
    // dialog that OpenScan1 opens. An ASSERT inside this void helper ends only the helper, not the
    // calling test.
    void OpenScan()
    {
        h.dialogs.answers.push_back(h.CopyOfSampleScan("scan" + std::to_string(scans++) + ".rsd"));
        Child<QAction>(*h.form, "OpenScan1")->trigger();
        ASSERT_TRUE(h.form->Core().State().ModelLoaded);
    }

    void ShowWindow()
    {
        // This is the Edit > Adjustments menu action.
        Child<QAction>(*h.form, "Adjustments1")->trigger();
        ASSERT_TRUE(adjust->isVisible());
    }

    std::string Panel2() const { return h.form->PanelText(2).toStdString(); }

    BuilderHarness h;
    TafAdjustmentsForm* adjust = nullptr;
    // Counts the scans opened, so each copy of the sample scan gets its own name.
    int scans = 0;
};

} // namespace

class AdjustmentsWindowSteps : public AdjustmentsWindow,
                               public ::testing::WithParamInterface<AdjustCase> {};

TEST_P(AdjustmentsWindowSteps, UndoReturnsToTheModelOfTheShow)
{
    const AdjustCase& c = GetParam();
    ShowWindow();
    ASSERT_TRUE(h.form->Core().State().AdjustToolOpen);
    ASSERT_TRUE(h.form->Core().State().gl.ToolActive);
    // This is the reference for kBuilt. It must not be empty, or every equality check below would
    // hold trivially.
    const std::vector<double> built = ModelData(h.form->Core().State().store);
    ASSERT_FALSE(built.empty());
    std::vector<std::vector<double>> after;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        // The model before the step lets an apply be checked for having changed something.
        const std::vector<double> before = ModelData(h.form->Core().State().store);
        bool apply = true;
        switch (s.act) {
        case Act::ApplyAngle:
            // The angle slider moves 7 from where it stands, so Apply has a new value to take.
            adjust->TrackBar1->setValue(adjust->TrackBar1->value() + 7);
            adjust->Button2->click();
            break;
        case Act::ApplyCentre:
            // The centre slider moves 20, which stays within its range of centre + 100.
            adjust->TrackBar2->setValue(adjust->TrackBar2->value() + 20);
            adjust->Button2->click();
            break;
        case Act::ApplyUnpatched:
            adjust->CheckBox1->setChecked(false);
            adjust->Button2->click();
            break;
        case Act::ApplyReversed:
            adjust->CheckBox2->setChecked(true);
            adjust->Button2->click();
            break;
        case Act::ApplyNone:
            apply = false;
            adjust->Button2->click();
            // An apply with nothing to do leaves the progress bar at 0.
            EXPECT_EQ(adjust->ProgressBar1->value(), 0) << "step " << i;
            break;
        case Act::Undo:
            apply = false;
            adjust->Button3->click();
            break;
        case Act::Close:
            apply = false;
            adjust->Button1->click();
            EXPECT_FALSE(adjust->isVisible()) << "step " << i;
            EXPECT_FALSE(h.form->Core().State().AdjustToolOpen) << "step " << i;
            EXPECT_FALSE(h.form->Core().State().gl.ToolActive) << "step " << i;
            EXPECT_EQ(adjust->windowTitle().toStdString(), "Exiting Mode...") << "step " << i;
            break;
        case Act::Show:
            apply = false;
            Child<QAction>(*h.form, "Adjustments1")->trigger();
            EXPECT_TRUE(adjust->isVisible()) << "step " << i;
            EXPECT_TRUE(h.form->Core().State().AdjustToolOpen) << "step " << i;
            EXPECT_TRUE(h.form->Core().State().gl.ToolActive) << "step " << i;
            EXPECT_EQ(adjust->windowTitle().toStdString(), "Adjustments") << "step " << i;
            break;
        case Act::OpenAnother:
            apply = false;
            // The shown model is unsaved: it is let go without saving.
            h.messages.answers.push_back(common::MessageAnswer::No);
            OpenScan();
            ASSERT_FALSE(h.messages.entries.empty()) << "step " << i;
            EXPECT_EQ(h.messages.entries.back().text, "Save Model?") << "step " << i;
            // The expected box is removed so the empty-list check at the end of the test still
            // holds.
            h.messages.entries.pop_back();
            EXPECT_FALSE(adjust->isVisible()) << "step " << i;
            EXPECT_FALSE(h.form->Core().State().AdjustToolOpen) << "step " << i;
            break;
        }
        // The model is recorded before the comparisons, so after[i] is this step's own model.
        after.push_back(ModelData(h.form->Core().State().store));
        if (s.panel2 != nullptr) {
            EXPECT_EQ(Panel2(), s.panel2) << "step " << i;
        }
        // For example, in ReshowStartsFromTheAppliedModel the Close step has sameAs 0, so after[1]
        // is compared with after[0], the model right after the angle apply.
        if (s.sameAs != kNew) {
            const std::vector<double>& expected =
                s.sameAs == kBuilt ? built : after[static_cast<std::size_t>(s.sameAs)];
            EXPECT_TRUE(after.back() == expected)
                << "step " << i << " should match "
                << (s.sameAs == kBuilt ? std::string("the model of the show")
                                       : "step " + std::to_string(s.sameAs));
        }
        if (apply) {
            EXPECT_FALSE(after.back() == before) << "step " << i << ": the apply changed nothing";
            EXPECT_TRUE(adjust->AdjustApplied) << "step " << i;
            EXPECT_FALSE(adjust->AdjustPending) << "step " << i;
        }
    }
    // gtest evaluates the streamed message only on failure, so front() is read only when the list
    // is not empty.
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
}

// In ApplyApplyUndoReturnsToTheShowNotTheFirstApply, two applies followed by one Undo come back to
// the model as shown, not to the first apply. AnotherModelHasNothingToUndo can use kBuilt after
// OpenAnother because the new scan is a copy of the same sample and builds the same model.
INSTANTIATE_TEST_SUITE_P(
    Table, AdjustmentsWindowSteps,
    ::testing::Values(AdjustCase{"ApplyUndoUndo",
                                 {{Act::ApplyAngle, nullptr, kNew},
                                  {Act::Undo, nullptr, kBuilt},
                                  {Act::Undo, " Nothing To Undo ", kBuilt}}},
                      AdjustCase{"NothingToApplyOrUndo",
                                 {{Act::ApplyNone, " Nothing To Apply ", kBuilt},
                                  {Act::Undo, " Nothing To Undo ", kBuilt}}},
                      AdjustCase{"ApplyApplyUndoReturnsToTheShowNotTheFirstApply",
                                 {{Act::ApplyAngle, nullptr, kNew},
                                  {Act::ApplyCentre, nullptr, kNew},
                                  {Act::Undo, nullptr, kBuilt}}},
                      AdjustCase{"ApplyAgainWithNothingChangedDoesNothing",
                                 {{Act::ApplyCentre, nullptr, kNew},
                                  {Act::ApplyNone, " Nothing To Apply ", 0},
                                  {Act::Undo, nullptr, kBuilt}}},
                      AdjustCase{"UnpatchedApplyUndoLosesNoMeasuredValue",
                                 {{Act::ApplyUnpatched, nullptr, kNew},
                                  {Act::Undo, nullptr, kBuilt},
                                  {Act::Undo, " Nothing To Undo ", kBuilt}}},
                      AdjustCase{
                          "ReversedApplyUndo",
                          {{Act::ApplyReversed, nullptr, kNew}, {Act::Undo, nullptr, kBuilt}}},
                      AdjustCase{"CloseWithoutApplyKeepsTheModel",
                                 {{Act::Close, nullptr, kBuilt},
                                  {Act::Show, nullptr, kBuilt},
                                  {Act::Undo, " Nothing To Undo ", kBuilt}}},
                      AdjustCase{"ReshowStartsFromTheAppliedModel",
                                 {{Act::ApplyAngle, nullptr, kNew},
                                  {Act::Close, nullptr, 0},
                                  {Act::Show, nullptr, 0},
                                  {Act::Undo, " Nothing To Undo ", 0},
                                  {Act::ApplyCentre, nullptr, kNew},
                                  {Act::Undo, nullptr, 0}}},
                      AdjustCase{"AnotherModelHasNothingToUndo",
                                 {{Act::ApplyAngle, nullptr, kNew},
                                  {Act::OpenAnother, nullptr, kBuilt},
                                  {Act::Show, nullptr, kBuilt},
                                  {Act::Undo, " Nothing To Undo ", kBuilt}}}),
    [](const ::testing::TestParamInfo<AdjustCase>& param) {
        return std::string(param.param.name);
    });

TEST_F(AdjustmentsWindow, ShowTakesTheHeaderValuesAndApplyRebuildsWithTheSliders)
{
    // Before the window is shown, the label and the two check boxes hold their initial state.
    EXPECT_EQ(adjust->Label1->text().toStdString(), "Level");
    EXPECT_TRUE(adjust->CheckBox1->isChecked());
    EXPECT_FALSE(adjust->CheckBox2->isChecked());
    const ScanHeader& header = h.form->Core().State().store.header;
    const int32_t angle = header.CameraAngle;
    const int32_t centre = header.CenterMark;
    // An angle of at most 80 keeps angle + 5 at 85 or less, within the slider's range; a later
    // test shows 90 shown as 89.
    ASSERT_GE(angle, 1);
    ASSERT_LE(angle, 80);
    ASSERT_GE(centre, 1);
    ShowWindow();
    EXPECT_EQ(adjust->windowTitle().toStdString(), "Adjustments");
    EXPECT_EQ(adjust->TrackBar1->value(), angle);
    // The centre slider reaches 100 past the header's value: a centre of 40 gives a maximum of
    // 140.
    EXPECT_EQ(adjust->TrackBar2->maximum(), centre + 100);
    EXPECT_EQ(adjust->TrackBar2->value(), centre);
    EXPECT_EQ(adjust->SavedCameraAngle, angle);
    EXPECT_EQ(adjust->SavedCenterMark, centre);
    EXPECT_FALSE(adjust->AdjustPending);
    EXPECT_FALSE(adjust->AdjustApplied);

    adjust->TrackBar1->setValue(angle + 5);
    EXPECT_EQ(adjust->Label1->text().toStdString(), std::to_string(angle + 5) + " Deg");
    adjust->TrackBar2->setValue(centre + 3);
    EXPECT_EQ(adjust->Label2->text().toStdString(), std::to_string(centre + 3));
    EXPECT_TRUE(adjust->AdjustPending);
    // Moving a slider only updates its label and sets AdjustPending; the header changes on Apply
    // alone.
    EXPECT_EQ(header.CameraAngle, angle) << "only Apply takes the sliders";

    std::vector<int> bar;
    // Every value the bar takes during the apply is recorded, so the whole trace can be compared.
    QObject::connect(adjust->ProgressBar1, &QProgressBar::valueChanged,
                     [&bar](int value) { bar.push_back(value); });
    // The model is marked saved first so that the apply can be seen clearing the flag.
    h.form->Core().MarkModelSaved(true);
    adjust->Button2->click();
    EXPECT_EQ(bar, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 100}));
    EXPECT_EQ(header.CameraAngle, angle + 5);
    EXPECT_EQ(header.CenterMark, centre + 3);
    EXPECT_FALSE(h.form->Core().ModelSaved());
    EXPECT_TRUE(adjust->AdjustApplied);

    // Nothing changed since: the bar goes back to 0 and the model stays.
    const std::vector<double> model = ModelData(h.form->Core().State().store);
    // The model is marked saved again; an apply that finds nothing changed must leave it saved.
    h.form->Core().MarkModelSaved(true);
    adjust->Button2->click();
    EXPECT_EQ(adjust->ProgressBar1->value(), 0);
    EXPECT_EQ(Panel2(), " Nothing To Apply ");
    EXPECT_TRUE(h.form->Core().ModelSaved());
    EXPECT_TRUE(ModelData(h.form->Core().State().store) == model);

    // Undo puts the controls and the header back to the show.
    adjust->CheckBox1->setChecked(false);
    adjust->CheckBox2->setChecked(true);
    adjust->Button3->click();
    EXPECT_EQ(adjust->TrackBar1->value(), angle);
    EXPECT_EQ(adjust->TrackBar2->value(), centre);
    EXPECT_TRUE(adjust->CheckBox1->isChecked());
    EXPECT_FALSE(adjust->CheckBox2->isChecked());
    EXPECT_EQ(header.CameraAngle, angle);
    EXPECT_EQ(header.CenterMark, centre);
    EXPECT_FALSE(adjust->AdjustPending);
    EXPECT_FALSE(adjust->AdjustApplied);
    // Undo rebuilds the model, so it is left unsaved.
    EXPECT_FALSE(h.form->Core().ModelSaved());
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
}

TEST_F(AdjustmentsWindow, UnpatchedApplyTakesOutEveryMadeUpValue)
{
    const PointGrid& grid = h.form->Core().State().store.grid;
    // These are the indices of points whose value was filled in by patching, the ones an unpatched
    // rebuild must clear.
    std::vector<std::size_t> madeUp;
    for (std::size_t i = 0; i < grid.points.size(); ++i) {
        if (grid.points[i].PatchedValue != 0)
            madeUp.push_back(i);
    }
    ASSERT_FALSE(madeUp.empty()) << "the sample scan has gaps to patch";
    ShowWindow();
    adjust->CheckBox1->setChecked(false);
    adjust->Button2->click();
    for (std::size_t i : madeUp) {
        const double raw = grid.points[i].Raw; // a copy: the grid's points are packed
        EXPECT_EQ(raw, kNothingValue) << "point " << i;
    }
    EXPECT_FALSE(h.form->Core().State().AdjustPatchData);
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
}

TEST_F(AdjustmentsWindow, ReverseDataRebuildsFromTheMirroredRawValues)
{
    // The expected model is built by the same two calls the window is checked against: the raw
    // grid restored mirrored, then rebuilt.
    ResourceStore expected = h.form->Core().State().store;
    ModelMeasures measures;
    RestoreRawGrid(expected, true);
    ASSERT_TRUE(RebuildModelAfterAdjustments(expected, true, measures).ok);
    // The forward rebuild differs from the mirrored one, so the test can tell whether Reverse Data
    // took effect.
    ResourceStore forward = h.form->Core().State().store;
    RestoreRawGrid(forward, false);
    ASSERT_TRUE(RebuildModelAfterAdjustments(forward, true, measures).ok);
    ASSERT_FALSE(ModelData(expected) == ModelData(forward));

    ShowWindow();
    adjust->CheckBox2->setChecked(true);
    adjust->Button2->click();
    EXPECT_TRUE(ModelData(h.form->Core().State().store) == ModelData(expected));
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
}

TEST_F(AdjustmentsWindow, AnAngleTheSliderCannotShowComesBackOnUndo)
{
    // 90 is above the slider's range, so the slider shows 89. Applying with nothing moved keeps
    // 90; applying after moving the centre writes the slider's 89; Undo restores the 90 saved at
    // the show.
    h.form->Core().State().store.header.CameraAngle = 90;
    ShowWindow();
    EXPECT_EQ(adjust->TrackBar1->value(), 89);
    EXPECT_EQ(adjust->Label1->text().toStdString(), "89 Deg");
    adjust->Button2->click();
    EXPECT_EQ(Panel2(), " Nothing To Apply ");
    EXPECT_EQ(h.form->Core().State().store.header.CameraAngle, 90);

    adjust->TrackBar2->setValue(adjust->TrackBar2->value() + 1);
    adjust->Button2->click();
    EXPECT_EQ(h.form->Core().State().store.header.CameraAngle, 89);
    adjust->Button3->click();
    EXPECT_EQ(h.form->Core().State().store.header.CameraAngle, 90);
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
}

TEST_F(AdjustmentsWindow, NotOfferedForAModelFromAModelFile)
{
    // With ModelFromKmf set, the menu action does not show the window or open the tool.
    h.form->Core().State().ModelFromKmf = true;
    Child<QAction>(*h.form, "Adjustments1")->trigger();
    EXPECT_FALSE(adjust->isVisible());
    EXPECT_FALSE(h.form->Core().State().AdjustToolOpen);
}
