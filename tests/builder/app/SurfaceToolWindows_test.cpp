/*
 * Drives the Smooth Surfaces and Soften Surfaces tool windows of the builder's main form through
 * their buttons and menu actions, and checks what they do to the loaded model. The SurfaceTools
 * fixture starts a harness, makes both windows as children of the main form, registers them as its
 * companion windows and opens a copy of the sample scan. Table-driven cases list steps that
 * RunSteps carries out one by one. After each step it snapshots model data and compares it with
 * the data as built or after an earlier step, and it also checks status panel 2. Separate tests
 * cover the progress bar's values, the soften history row, the bar's reset on reopening, the
 * refusal of a full history and the shine slider.
 */
#include "builder/app/smsSoftenModelSurfacesFormPM.h"
#include "builder/app/stsSmoothTriangleSurfaceFormPM.h"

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

#include "builder/core/rmResourceManagerPM.h"
#include "tests/builder/app/BuilderHarness.h"

using namespace builder;

namespace {

// RunSteps carries out each Act through the tool window's buttons or the main form's menu action.
// Apply and ApplyNone differ only in what the case's tick callback is told before Button2 is
// clicked.
enum class Act {
    Apply,       // the Apply button with the test's boxes ticked
    ApplyNone,   // the Apply button with no box ticked
    Undo,        // the Undo button
    Close,       // the Close button
    Show,        // the main window's menu command that shows the window
    OpenAnother, // another model built from a scan (the window is closed by it)
};

// Negative sentinels for Step::sameAs, so they never clash with a step index. kBuilt compares with
// the snapshot taken when the menu first shows the window, before any step runs, and kNew skips
// the comparison.
constexpr int kBuilt = -1;
constexpr int kNew = -2;

// One row of a case's table. A non-negative sameAs indexes the snapshots of the same case and must
// not exceed the step's own index, since only that many snapshots exist when it is checked. For
// example, {Act::Apply, " ", 0} as the fourth step requires the data to equal what the first apply
// produced.
struct Step {
    Act act;
    const char* panel2; // status panel 2 afterwards; nullptr: not looked at
    int sameAs;         // the model data equals what it was after this step; kBuilt: as built,
                        // kNew: a state not seen before
};

// The lambdas passed to INSTANTIATE_TEST_SUITE_P use the name as the gtest parameter name, so it
// must be a valid identifier and unique within its table.
struct ToolCase {
    const char* name;
    std::vector<Step> steps;
};

// gtest finds this overload by argument-dependent lookup and uses it to print a failing parameter,
// so failures show the case name rather than the struct's bytes.
void PrintTo(const ToolCase& c, std::ostream* os)
{
    *os << c.name;
}

// Snapshot for the smoothing tool: the Raw value of every grid point, frame by frame and row by
// row within a frame, so two snapshots line up point for point. The length is FrameCount ×
// RowCount.
std::vector<double> RawValues(const ResourceStore& store)
{
    std::vector<double> values;
    for (int32_t f = 0; f < store.header.FrameCount; ++f)
        for (int32_t r = 0; r < store.header.RowCount; ++r) {
            const double raw = store.grid.At(f, r).Raw; // a copy: the grid's points are packed
            values.push_back(raw);
        }
    return values;
}

// The current normals of the normal grid, cell by cell.
std::vector<double> GridNormals(const ResourceStore& store)
{
    std::vector<double> values;
    for (int32_t f = 0; f < store.normalGrid.frames; ++f)
        for (int32_t r = 0; r < store.normalGrid.rows; ++r) {
            const NormalVector& n = store.normalGrid.At(f, r).Current;
            // Three values per cell, so the length is 3 × frames × rows, and equal snapshots mean
            // every component matched exactly.
            values.insert(values.end(), {n.X, n.Y, n.Z});
        }
    return values;
}

// The face normal of each counted triangle, three values per triangle; only the first
// CountTriangles entries of FaceNormals are read.
std::vector<double> Normals(const ResourceStore& store)
{
    std::vector<double> values;
    const int32_t count = CountTriangles(store);
    for (int32_t t = 0; t < count; ++t) {
        const FaceNormal& n = store.model.FaceNormals[static_cast<std::size_t>(t)];
        values.insert(values.end(), {n.NX, n.NY, n.NZ});
    }
    return values;
}

// A builder showing a model built from the sample scan, with both windows as its companions.
class SurfaceTools : public ::testing::Test {
public:
    // The windows are made from the main form's core state and parented to it, so Start and Show
    // come first. They are registered as companions before the first scan opens, so that opening
    // already sees them.
    void SetUp() override
    {
        h.Start();
        // A fatal failure here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(h.Show());
        // Children of the main window, which frees them.
        smooth = new TstsSmoothTriangleSurfaceForm(h.form->Core().State(), *h.form, h.form.get());
        soften = new TsmsSoftenModelSurfacesForm(h.form->Core().State(), *h.form, h.form.get());
        // The display preferences, progress and about windows come from the harness; the two
        // surface windows are the ones made above.
        BuilderWindows windows;
        windows.displayPreferences = h.dp.get();
        windows.progress = h.progress.get();
        windows.about = h.about.get();
        windows.smoothSurfaces = smooth;
        windows.softenSurfaces = soften;
        h.form->SetCompanionWindows(windows);
        OpenScan();
    }

    // Each call queues a fresh copy of the sample scan named scan0.rsd, scan1.rsd and so on, so a
    // second open never reuses the first file. The answer is queued before the action fires
    // because the action's file dialog takes it. A failed ASSERT here returns only from this
    // function.
    void OpenScan()
    {
        h.dialogs.answers.push_back(h.CopyOfSampleScan("scan" + std::to_string(scans++) + ".rsd"));
        Child<QAction>(*h.form, "OpenScan1")->trigger();
        ASSERT_TRUE(h.form->Core().State().ModelLoaded);
    }

    std::string Panel2() const { return h.form->PanelText(2).toStdString(); }

    BuilderHarness h;
    // Owned by the main form as its children; the fixture only holds pointers to them.
    TstsSmoothTriangleSurfaceForm* smooth = nullptr;
    TsmsSoftenModelSurfacesForm* soften = nullptr;
    // Counter that names each scan copy OpenScan makes.
    int scans = 0;
};

// Runs `c` against a window, comparing the data `snapshot` takes after each step.
template <class Window, class Snapshot, class TickBoxes>
void RunSteps(SurfaceTools& t, Window* window, QAction* menu, const ToolCase& c,
              Snapshot&& snapshot, TickBoxes&& tick, bool& toolOpen)
{
    BuilderHarness& h = t.h;
    // The menu action shows the window before any step, so the tool counts as open from the start.
    menu->trigger();
    ASSERT_TRUE(window->isVisible());
    // toolOpen refers to the core state's flag for this window, so each read sees its current
    // value.
    ASSERT_TRUE(toolOpen);
    ASSERT_TRUE(h.form->Core().State().gl.ToolActive);
    // The kBuilt baseline; it must not be empty, or every equality check would compare nothing.
    const std::vector<double> built = snapshot();
    ASSERT_FALSE(built.empty());
    // after[i] holds the snapshot taken after step i, so a non-negative sameAs indexes straight
    // into it.
    std::vector<std::vector<double>> after;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        // Taken only for the Apply check below, which needs the data from just before this step.
        const std::vector<double> before = snapshot();
        switch (s.act) {
        case Act::Apply:
            tick(true);
            window->Button2->click();
            break;
        case Act::ApplyNone:
            tick(false);
            window->Button2->click();
            break;
        case Act::Undo:
            window->Button3->click();
            break;
        case Act::Close:
            window->Button1->click();
            EXPECT_FALSE(window->isVisible()) << "step " << i;
            EXPECT_FALSE(toolOpen) << "step " << i;
            EXPECT_FALSE(h.form->Core().State().gl.ToolActive) << "step " << i;
            EXPECT_EQ(window->windowTitle().toStdString(), "Exiting Edit Mode...") << "step " << i;
            break;
        case Act::Show:
            menu->trigger();
            EXPECT_TRUE(window->isVisible()) << "step " << i;
            EXPECT_TRUE(toolOpen) << "step " << i;
            EXPECT_TRUE(h.form->Core().State().gl.ToolActive) << "step " << i;
            break;
        case Act::OpenAnother:
            // The shown model is unsaved: it is let go without saving.
            h.messages.answers.push_back(common::MessageAnswer::No);
            t.OpenScan();
            // The Save Model? prompt's entry is removed once checked, so the final empty-messages
            // check catches only boxes nobody expected.
            ASSERT_FALSE(h.messages.entries.empty()) << "step " << i;
            EXPECT_EQ(h.messages.entries.back().text, "Save Model?") << "step " << i;
            h.messages.entries.pop_back();
            EXPECT_FALSE(window->isVisible()) << "step " << i;
            EXPECT_FALSE(toolOpen) << "step " << i;
            break;
        }
        // Pushed for every act, Close and Show included, so indices stay aligned with step
        // numbers.
        after.push_back(snapshot());
        if (s.panel2 != nullptr) {
            EXPECT_EQ(h.form->PanelText(2).toStdString(), s.panel2) << "step " << i;
        }
        // For example, in UndoAfterReshowRestoresTheLastApply the Close step's sameAs of 0 demands
        // exactly the data the first apply left.
        if (s.sameAs != kNew) {
            const std::vector<double>& expected =
                s.sameAs == kBuilt ? built : after[static_cast<std::size_t>(s.sameAs)];
            EXPECT_TRUE(after.back() == expected)
                << "step " << i << " should match "
                << (s.sameAs == kBuilt ? std::string("the built model")
                                       : "step " + std::to_string(s.sameAs));
        }
        // An Apply must change the data, so a tick callback whose boxes the tool ignores fails
        // here instead of passing every sameAs check unnoticed.
        if (s.act == Act::Apply) {
            EXPECT_FALSE(after.back() == before) << "step " << i << ": the apply changed nothing";
        }
    }
    // gtest builds the streamed message only when the expectation fails, so front() is reached
    // only when the list has entries.
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
}

} // namespace

// Binds the fixture to a ToolCase parameter for both windows' tables.
class SurfaceToolSteps : public SurfaceTools, public ::testing::WithParamInterface<ToolCase> {};

// Separate subclasses, so each window gets its own table through its own INSTANTIATE_TEST_SUITE_P.
class SmoothWindowSteps : public SurfaceToolSteps {};
class SoftenWindowSteps : public SurfaceToolSteps {};

TEST_P(SmoothWindowSteps, UndoesTheLastApplyOnceOnTheSameModel)
{
    // Apply ticks only CheckBox2 and CheckBox3, the snapshot is the raw grid values, and the open
    // flag followed is SmoothToolOpen.
    RunSteps(
        *this, smooth, Child<QAction>(*h.form, "SmoothSurfaces1"), GetParam(),
        [this] { return RawValues(h.form->Core().State().store); },
        [this](bool on) {
            smooth->CheckBox2->setChecked(on);
            smooth->CheckBox3->setChecked(on);
        },
        h.form->Core().State().SmoothToolOpen);
}

// The smoothing tool keeps its one undo across Close and Show: after a reshow, Undo still returns
// to the built values and a second Undo reports Undo Already Performed. Panel 2 reads " " after
// ordinary applies and undos.
INSTANTIATE_TEST_SUITE_P(
    Table, SmoothWindowSteps,
    ::testing::Values(ToolCase{"ApplyUndoUndoApply",
                               {{Act::Apply, " ", kNew},
                                {Act::Undo, " ", kBuilt},
                                {Act::Undo, " Undo Already Performed ", kBuilt},
                                {Act::Apply, " ", 0},
                                {Act::Undo, " ", kBuilt}}},
                      ToolCase{"NothingToUndoOrApply",
                               {{Act::Undo, " Nothing To Undo ", kBuilt},
                                {Act::ApplyNone, " ", kBuilt},
                                {Act::Undo, " Nothing To Undo ", kBuilt}}},
                      ToolCase{"UndoAfterReshowRestoresTheLastApply",
                               {{Act::Apply, " ", kNew},
                                {Act::Close, nullptr, 0},
                                {Act::Show, nullptr, 0},
                                {Act::Undo, " ", kBuilt},
                                {Act::Undo, " Undo Already Performed ", kBuilt}}},
                      ToolCase{"UndoAfterReshowRestoresTheSameValues",
                               {{Act::Apply, " ", kNew},
                                {Act::Undo, " ", kBuilt},
                                {Act::Close, nullptr, kBuilt},
                                {Act::Show, nullptr, kBuilt},
                                {Act::Undo, " ", kBuilt}}},
                      ToolCase{"AnotherModelHasNothingToUndo",
                               {{Act::Apply, " ", kNew},
                                {Act::OpenAnother, nullptr, kBuilt},
                                {Act::Show, nullptr, kBuilt},
                                {Act::Undo, " Nothing To Undo ", kBuilt}}}),
    [](const ::testing::TestParamInfo<ToolCase>& param) { return std::string(param.param.name); });

TEST_P(SoftenWindowSteps, UndoesTheLastApplyOnceWhileShown)
{
    // The soften tool is checked on the normal grid's current normals with all five boxes ticked;
    // its Apply status text is not looked at.
    RunSteps(
        *this, soften, Child<QAction>(*h.form, "Soften1"), GetParam(),
        [this] { return GridNormals(h.form->Core().State().store); },
        [this](bool on) {
            for (QCheckBox* box : {soften->CheckBox1, soften->CheckBox2, soften->CheckBox3,
                                   soften->CheckBox4, soften->CheckBox5})
                box->setChecked(on);
        },
        h.form->Core().State().SoftenToolOpen);
}

// Unlike smoothing, Close and Show leave the soften tool nothing to undo: the reshow gives a grid
// not seen before, and Undo then leaves it as step 2 left it. After another scan opens, the grid
// only has to equal the built one once the window is shown again.
INSTANTIATE_TEST_SUITE_P(
    Table, SoftenWindowSteps,
    ::testing::Values(ToolCase{"ApplyUndoUndoApply",
                               {{Act::Apply, nullptr, kNew},
                                {Act::Undo, " ", kBuilt},
                                {Act::Undo, " Undo Already Performed ", kBuilt},
                                {Act::Apply, nullptr, 0},
                                {Act::Undo, " ", kBuilt}}},
                      ToolCase{"NothingToApplyOrUndo",
                               {{Act::ApplyNone, " Nothing To Apply", kBuilt},
                                {Act::Undo, " Nothing To Undo ", kBuilt}}},
                      ToolCase{
                          "ReshowHasNothingToUndo",
                          {{Act::Apply, nullptr, kNew},
                           {Act::Close, nullptr, 0},
                           {Act::Show, nullptr, kNew}, // a fresh grid from the softened normals
                           {Act::Undo, " Nothing To Undo ", 2}}},
                      ToolCase{"UndoneThenReshownHasNothingToUndo",
                               {{Act::Apply, nullptr, kNew},
                                {Act::Undo, " ", kBuilt},
                                {Act::Close, nullptr, kBuilt},
                                {Act::Show, nullptr, kBuilt},
                                {Act::Undo, " Nothing To Undo ", kBuilt}}},
                      ToolCase{"AnotherModelHasNothingToUndo",
                               {{Act::Apply, nullptr, kNew},
                                {Act::OpenAnother, nullptr, kNew},
                                {Act::Show, nullptr, kBuilt},
                                {Act::Undo, " Nothing To Undo ", kBuilt}}}),
    [](const ::testing::TestParamInfo<ToolCase>& param) { return std::string(param.param.name); });

TEST_F(SurfaceTools, SmoothApplyMovesTheBarAndRebuildsTheModel)
{
    Child<QAction>(*h.form, "SmoothSurfaces1")->trigger();
    ASSERT_TRUE(smooth->isVisible());
    EXPECT_EQ(smooth->windowTitle().toStdString(), "Smooth Surfaces");
    // X and Z of each triangle's three vertices, read before the apply; Y is not compared.
    const std::vector<double> vertices = [this] {
        std::vector<double> v;
        for (int32_t t = 0; t < CountTriangles(h.form->Core().State().store); ++t) {
            const TriangleVertices& c =
                h.form->Core().State().store.model.ModelVertices[static_cast<std::size_t>(t)];
            v.insert(v.end(), {c.X0, c.Z0, c.X1, c.Z1, c.X2, c.Z2});
        }
        return v;
    }();
    std::vector<int> bar;
    // QProgressBar emits valueChanged only when the value actually changes, so a value set twice
    // in a row appears once.
    QObject::connect(smooth->ProgressBar1, &QProgressBar::valueChanged,
                     [&bar](int value) { bar.push_back(value); });
    // Marked saved first, so the check below shows the apply marking the model changed.
    h.form->Core().MarkModelSaved(true);
    smooth->CheckBox3->setChecked(true);
    smooth->CheckBox2->setChecked(true);
    smooth->Button2->click();
    // With CheckBox2 and CheckBox3 ticked the bar passes three values, ending at 100.
    EXPECT_EQ(bar, (std::vector<int>{25, 50, 100}));
    EXPECT_TRUE(smooth->SmoothApplied);
    EXPECT_FALSE(h.form->Core().ModelSaved());
    std::vector<double> rebuilt;
    for (int32_t t = 0; t < CountTriangles(h.form->Core().State().store); ++t) {
        const TriangleVertices& c =
            h.form->Core().State().store.model.ModelVertices[static_cast<std::size_t>(t)];
        rebuilt.insert(rebuilt.end(), {c.X0, c.Z0, c.X1, c.Z1, c.X2, c.Z2});
    }
    EXPECT_FALSE(rebuilt == vertices) << "the model was not rebuilt from the smoothed values";
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;

    // With no box ticked nothing moves.
    bar.clear();
    // All five boxes are cleared, not only the two ticked above.
    for (QCheckBox* box : {smooth->CheckBox1, smooth->CheckBox2, smooth->CheckBox3,
                           smooth->CheckBox4, smooth->CheckBox5})
        box->setChecked(false);
    const std::vector<double> raw = RawValues(h.form->Core().State().store);
    smooth->Button2->click();
    EXPECT_TRUE(bar.empty());
    // The bar is not reset, so it still shows the 100 of the earlier apply.
    EXPECT_EQ(smooth->ProgressBar1->value(), 100);
    EXPECT_EQ(Panel2(), " ");
    EXPECT_TRUE(RawValues(h.form->Core().State().store) == raw);
}

TEST_F(SurfaceTools, SoftenApplyRecordsOneHistoryRowAndMovesTheBar)
{
    Child<QAction>(*h.form, "Soften1")->trigger();
    ASSERT_TRUE(soften->isVisible());
    EXPECT_EQ(soften->windowTitle().toStdString(), "Soften Surfaces");
    // History length before any apply; the unticked apply must leave it unchanged.
    const int32_t length = h.form->Core().State().store.SoftenHistoryLength;
    soften->Button2->click(); // nothing ticked
    EXPECT_EQ(Panel2(), " Nothing To Apply");
    EXPECT_EQ(h.form->Core().State().store.SoftenHistoryLength, length);

    std::vector<int> bar;
    QObject::connect(soften->ProgressBar1, &QProgressBar::valueChanged,
                     [&bar](int value) { bar.push_back(value); });
    for (QCheckBox* box : {soften->CheckBox1, soften->CheckBox2, soften->CheckBox3,
                           soften->CheckBox4, soften->CheckBox5})
        box->setChecked(true);
    h.form->Core().MarkModelSaved(true);
    soften->Button2->click();
    // Five values in steps of 20 with all five boxes ticked.
    EXPECT_EQ(bar, (std::vector<int>{20, 40, 60, 80, 100}));
    // An ASSERT, since the row read next exists only if the history grew.
    ASSERT_EQ(h.form->Core().State().store.SoftenHistoryLength, length + 1);
    const SoftenStep& row =
        h.form->Core().State().store.SoftenHistory[static_cast<std::size_t>(length)];
    // With all five boxes ticked, every field of the new row reads 1.
    EXPECT_EQ(row.HorizontalLow, 1);
    EXPECT_EQ(row.VerticalLow, 1);
    EXPECT_EQ(row.HorizontalHigh, 1);
    EXPECT_EQ(row.VerticalHigh, 1);
    EXPECT_EQ(row.SubtractData, 1);
    EXPECT_TRUE(soften->SoftenApplied);
    EXPECT_FALSE(h.form->Core().ModelSaved());
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
}

// The window a reopening test uses, with its menu command and controls.
struct BarWindow {
    QAction* menu;
    QWidget* window;
    QCheckBox* firstBox;
    QPushButton* apply;
    QPushButton* close;
    QProgressBar* bar;
};

enum class SurfaceTool { Smooth, Soften };

class SurfaceToolReopened : public SurfaceTools, public ::testing::WithParamInterface<SurfaceTool> {
public:
    BarWindow Window()
    {
        // Both windows use Button2 to apply and Button1 to close, as RunSteps does.
        if (GetParam() == SurfaceTool::Smooth)
            return {Child<QAction>(*h.form, "SmoothSurfaces1"),
                    smooth,
                    smooth->CheckBox1,
                    smooth->Button2,
                    smooth->Button1,
                    smooth->ProgressBar1};
        return {Child<QAction>(*h.form, "Soften1"),
                soften,
                soften->CheckBox1,
                soften->Button2,
                soften->Button1,
                soften->ProgressBar1};
    }
};

// A second use starts with an empty bar, not with the end of the last apply.
TEST_P(SurfaceToolReopened, ShowsItsBarAtZero)
{
    // Only CheckBox1 is ticked, which is enough for the bar to reach 100.
    const BarWindow w = Window();
    w.menu->trigger();
    ASSERT_TRUE(w.window->isVisible());
    w.firstBox->setChecked(true);
    w.apply->click();
    ASSERT_EQ(w.bar->value(), 100);
    w.close->click();
    ASSERT_FALSE(w.window->isVisible());

    w.menu->trigger();
    ASSERT_TRUE(w.window->isVisible());
    EXPECT_EQ(w.bar->value(), 0);
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
}

INSTANTIATE_TEST_SUITE_P(Table, SurfaceToolReopened,
                         ::testing::Values(SurfaceTool::Smooth, SurfaceTool::Soften),
                         [](const ::testing::TestParamInfo<SurfaceTool>& tool) {
                             // Names the two instances Smooth and Soften in test output.
                             return tool.param == SurfaceTool::Smooth ? "Smooth" : "Soften";
                         });

TEST_F(SurfaceTools, SoftenRefusesAFullHistoryWithItsText)
{
    Child<QAction>(*h.form, "Soften1")->trigger();
    soften->CheckBox1->setChecked(true);
    // The length is set to kSoftenHistoryRows and every row filled, so the history counts as full
    // before the apply.
    h.form->Core().State().store.SoftenHistoryLength = kSoftenHistoryRows;
    for (SoftenStep& row : h.form->Core().State().store.SoftenHistory)
        row = SoftenStep{1, -1, -1, -1, -1};
    // Face normals before the refused apply, compared with those after it.
    const std::vector<double> normals = Normals(h.form->Core().State().store);
    soften->Button2->click();
    ASSERT_FALSE(h.messages.entries.empty());
    EXPECT_EQ(h.messages.entries.front().text, kSoftenHistoryFullText);
    // The refusal comes before the bar moves: it stays at 0, SoftenApplied stays false and the
    // face normals are untouched.
    EXPECT_EQ(soften->ProgressBar1->value(), 0);
    EXPECT_FALSE(soften->SoftenApplied);
    EXPECT_TRUE(Normals(h.form->Core().State().store) == normals);
}

TEST_F(SurfaceTools, ShineSliderActsAtOnceAndShowTakesTheMaterialValue)
{
    // Before the window is first shown, Label3 carries its designed text.
    EXPECT_EQ(soften->Label3->text().toStdString(), "Level");
    Child<QAction>(*h.form, "Soften1")->trigger();
    // Showing copies the material shininess into TrackBar1 and Label3.
    EXPECT_EQ(soften->TrackBar1->value(), 24);
    EXPECT_EQ(soften->Label3->text().toStdString(), "24");
    // The slider acts without Apply: the label and MaterialShininess follow at once, while the
    // surface level and specular stay at 0.2.
    soften->TrackBar1->setValue(64);
    EXPECT_EQ(soften->Label3->text().toStdString(), "64");
    EXPECT_FLOAT_EQ(h.form->Core().State().gl.MaterialShininess, 64.0f);
    EXPECT_DOUBLE_EQ(h.form->Core().State().store.settings.ColorSettings.Surface.Level, 0.2);
    EXPECT_FLOAT_EQ(h.form->Core().State().gl.MaterialSpecular[0], 0.2f);
    soften->Button1->click();

    // Set directly in the GL state with a fraction to see how a show takes a non-whole value. 30.4
    // shows as 30, and the shininess is written back as 30.0, so the slider and the material
    // agree.
    h.form->Core().State().gl.MaterialShininess = 30.4f;
    Child<QAction>(*h.form, "Soften1")->trigger();
    EXPECT_EQ(soften->TrackBar1->value(), 30);
    EXPECT_EQ(soften->Label3->text().toStdString(), "30");
    EXPECT_FLOAT_EQ(h.form->Core().State().gl.MaterialShininess, 30.0f);
}
