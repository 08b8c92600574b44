/*
 * Tests the Delete Surfaces window and the isolation-limit editor it shares with the Distance
 * window, driving both through the ViewToolWindows fixture and the harness's main form. Helpers
 * read triangle visibility straight from the ResourceStore, so each test can compare what a brush
 * stroke hid, or what the draw paths kept inside the limits, with what the window and the view
 * report. The DeleteSurfacesWindow fixture creates the tool windows in SetUp and makes a stroke by
 * calling the view's press, pick and release in that order. Parameterised suites run the same
 * checks over both editors and over both ways of closing the window, and most tests end by
 * requiring that no message box was raised.
 */
#include "builder/app/dsDeleteSurfacesFormPM.h"

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <gtest/gtest.h>

#include "builder/app/dmDistanceMeasurementFormPM.h"
#include "builder/app/gtAutoRotateSettingFormPM.h"
#include "builder/core/rmResourceManagerPM.h"
#include "common/NumberFormat.h"
#include "tests/builder/app/ViewToolWindows.h"

using namespace builder;

using namespace common;

namespace {

// Collects the indices of triangles whose Visible flag is 0 in ascending order, so two snapshots
// compare equal with == only when exactly the same triangles are hidden.
std::vector<int32_t> HiddenTriangles(const ResourceStore& store)
{
    std::vector<int32_t> hidden;
    const int32_t count = CountTriangles(store);
    for (int32_t t = 0; t < count; ++t)
        if (store.model.TriangleInfos[static_cast<std::size_t>(t)].Visible == 0)
            hidden.push_back(t);
    return hidden;
}

// Triangles drawn by the array paths with `limits`: visible ones whose corner 0 lies inside.
int32_t KeptTriangles(const ResourceStore& store, const IsolationLimits& limits)
{
    int32_t kept = 0;
    const int32_t count = CountTriangles(store);
    for (int32_t t = 0; t < count; ++t) {
        const auto i = static_cast<std::size_t>(t);
        // The bool sum adds 1 only for a triangle that passes both tests, and && skips the limit
        // check for hidden ones.
        kept += store.model.TriangleInfos[i].Visible != 0 &&
                InsideIsolation(store.model.ModelVertices[i], limits);
    }
    return kept;
}

// The two windows that edit the isolation limits, with their list, slider and buttons.
enum class Editor { DeleteSurfaces, Distance };

// Widget pointers taken from the fixture's windows and not deleted here, so one parameterised test
// can drive either editor through the same fields.
struct IsolationEditor {
    QWidget* window;
    QAction* menu;
    QComboBox* list;
    QSlider* slider;
    QPushButton* apply;
    QPushButton* reset;
};

// The two windows name their list and slider differently (ComboBox1 and TrackBar2 against
// ComboBox2 and TrackBar1). Apply is Button4 and Reset All is Button3 in both.
IsolationEditor EditorOf(ViewToolWindows& t, Editor editor)
{
    if (editor == Editor::DeleteSurfaces)
        return {t.deleteSurfaces,
                Child<QAction>(*t.h.form, "DeleteSurfaces1"),
                t.deleteSurfaces->ComboBox1,
                t.deleteSurfaces->TrackBar2,
                t.deleteSurfaces->Button4,
                t.deleteSurfaces->Button3};
    return {t.distance,
            Child<QAction>(*t.h.form, "Distance1"),
            t.distance->ComboBox2,
            t.distance->TrackBar1,
            t.distance->Button4,
            t.distance->Button3};
}

// Used as the gtest parameter suffix, so it must stay a plain identifier with no spaces.
const char* EditorName(Editor editor)
{
    return editor == Editor::DeleteSurfaces ? "DeleteSurfaces" : "Distance";
}

} // namespace

class DeleteSurfacesWindow : public ViewToolWindows {
public:
    void SetUp() override
    {
        ViewToolWindows::SetUp();
        // Runs after the base SetUp, so the windows are created on the harness state that it
        // prepares.
        CreateWindows();
    }

    // Integer halves of Panel1's size in widget coordinates: a 301 x 200 panel gives (150, 100).
    QPoint Centre() const
    {
        return {Child<QOpenGLWidget>(*h.form, "Panel1")->width() / 2,
                Child<QOpenGLWidget>(*h.form, "Panel1")->height() / 2};
    }

    // One brush stroke as the view makes it: a press with Ctrl held starts a new undo list, then
    // a pick where the mouse went.
    void Stroke(QPoint at)
    {
        h.form->View().Panel1MouseDown(Qt::LeftButton, at.x(), at.y(), Qt::ControlModifier);
        // The pick runs at the press point with no mouse move in between, so one stroke covers one
        // brush position.
        h.form->View().PickAt(at.x(), at.y());
        h.form->View().Panel1MouseUp(Qt::LeftButton, at.x(), at.y());
    }
};

TEST_F(DeleteSurfacesWindow, StartsWithTheSmallestBrushAndShowsAnEmptyChoice)
{
    EXPECT_EQ(deleteSurfaces->TrackBar1->minimum(), 2);
    EXPECT_EQ(deleteSurfaces->TrackBar1->maximum(), 32);
    EXPECT_EQ(deleteSurfaces->TrackBar1->value(), 2);
    EXPECT_EQ(deleteSurfaces->Label1->text().toStdString(), "2");
    EXPECT_EQ(h.form->Core().State().deleteBrush.BrushSize, 2);
    EXPECT_TRUE(deleteSurfaces->CheckBox3->isChecked());
    EXPECT_TRUE(h.form->Core().State().deleteBrush.DeleteAllThrough);
    EXPECT_FALSE(h.form->Core().State().deleteBrush.RebuildBrush);
    EXPECT_FALSE(h.form->Core().State().deleteBrush.DisplayBoundingBox);

    OpenScan();
    EXPECT_TRUE(SameLimits(h.form->Core().State().isolation,
                           DefaultIsolationLimits(h.form->Core().State().measures)));
    // The bar is set off zero first, so the check below shows that opening the window puts it back
    // to 0.
    deleteSurfaces->ProgressBar1->setValue(60);
    Child<QAction>(*h.form, "DeleteSurfaces1")->trigger();
    ASSERT_TRUE(deleteSurfaces->isVisible());
    EXPECT_TRUE(h.form->Core().State().DeleteToolOpen);
    EXPECT_TRUE(h.form->Core().State().gl.ToolActive);
    EXPECT_EQ(Panel(1), " Press Ctrl and Left Mouse Drag over surface to Delete");
    EXPECT_EQ(deleteSurfaces->windowTitle().toStdString(), "Delete Surfaces");
    EXPECT_EQ(deleteSurfaces->ProgressBar1->value(), 0);
    // Index -1 means nothing is chosen, which is when the placeholder text shows.
    EXPECT_EQ(deleteSurfaces->ComboBox1->currentIndex(), -1);
    EXPECT_EQ(deleteSurfaces->ComboBox1->placeholderText().toStdString(), "Select Item");
    ASSERT_EQ(deleteSurfaces->ComboBox1->count(), 6);
    const char* items[] = {"Top", "Bottom", "Right", "Left", "Front", "Back"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(deleteSurfaces->ComboBox1->itemText(i).toStdString(), items[i]);
    EXPECT_EQ(deleteSurfaces->TrackBar2->value(), 0);

    // The boxes and the slider act on the brush at once.
    deleteSurfaces->TrackBar1->setValue(17);
    deleteSurfaces->CheckBox1->setChecked(true);
    deleteSurfaces->CheckBox2->setChecked(true);
    deleteSurfaces->CheckBox3->setChecked(false);
    EXPECT_EQ(deleteSurfaces->Label1->text().toStdString(), "17");
    EXPECT_EQ(h.form->Core().State().deleteBrush.BrushSize, 17);
    EXPECT_TRUE(h.form->Core().State().deleteBrush.RebuildBrush);
    EXPECT_TRUE(h.form->Core().State().deleteBrush.DisplayBoundingBox);
    EXPECT_FALSE(h.form->Core().State().deleteBrush.DeleteAllThrough);
    // The setup above must not have raised any message box.
    EXPECT_TRUE(h.messages.entries.empty());
}

class IsolationEditorTest : public DeleteSurfacesWindow,
                            public ::testing::WithParamInterface<Editor> {};

// Upper limits move between the centre plane and their default, lower ones on the other side:
// 0.6 x 400 = 240, 0.6 x 406 = 243.6 (244 up, -243 truncated), 0.6 x 101 = 60.6.
TEST_P(IsolationEditorTest, EachLimitGetsItsSliderRangeAndShowsItsValue)
{
    const IsolationEditor e = EditorOf(*this, GetParam());
    h.form->Core().State().measures.ModelSizeY = 400;
    h.form->Core().State().measures.ModelSizeX = 406;
    h.form->Core().State().measures.ModelSizeZ = 101;
    // Recomputes the default limits from the three sizes just written, which the expectations and
    // the rows below check.
    h.form->ResetIsolationLimits();
    EXPECT_EQ(h.form->Core().State().isolation.IsolateTop, 240);
    EXPECT_EQ(h.form->Core().State().isolation.IsolateBottom, -240);
    EXPECT_EQ(h.form->Core().State().isolation.IsolateLeft, 244);
    EXPECT_EQ(h.form->Core().State().isolation.IsolateRight, -243);
    e.window->show();
    struct Row {
        const char* item;
        int minimum, maximum, value;
    };
    const Row rows[] = {{"Top", 0, 240, 240},  {"Bottom", -240, 0, -240}, {"Right", -243, 0, -243},
                        {"Left", 0, 244, 244}, {"Front", -60, 0, -60},    {"Back", 0, 61, 61}};
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(e.list->itemText(i).toStdString(), rows[i].item);
        // Choosing an item loads that limit's range and current value into the slider.
        Choose(e.list, i);
        EXPECT_EQ(e.slider->minimum(), rows[i].minimum) << rows[i].item;
        EXPECT_EQ(e.slider->maximum(), rows[i].maximum) << rows[i].item;
        EXPECT_EQ(e.slider->value(), rows[i].value) << rows[i].item;
    }
    e.window->close();
}

// Apply stores the slider into the chosen limit and the active draw path is built again with
// it; Reset All returns to the defaults. Apply without a choice changes no limit.
TEST_P(IsolationEditorTest, ApplyAndResetAllRebuildTheDrawData)
{
    const IsolationEditor e = EditorOf(*this, GetParam());
    OpenScan();
    // Runs once on buffer objects (3) and once on vertex arrays (1), so Apply and Reset are
    // checked on both draw paths. Each pass reads the triangle counter of its own path.
    for (const int renderItem : {3, 1}) {
        h.dp->ComboBox1->setCurrentIndex(renderItem);
        const bool buffers = renderItem == 3;
        ASSERT_EQ(h.form->Core().State().gl.mode.VboMode, buffers);
        ASSERT_EQ(h.form->Core().State().gl.mode.VertexArrayMode, !buffers);
        // Draws a frame before reading the counter, so the count reflects the latest rebuild.
        auto drawn = [this, buffers] {
            h.Frame();
            return buffers ? h.form->Core().State().gl.VboTriangleCount
                           : h.form->Core().State().gl.ArrayTriangleCount;
        };
        e.menu->trigger();
        ASSERT_TRUE(e.window->isVisible());
        const IsolationLimits defaults = DefaultIsolationLimits(h.form->Core().State().measures);
        const int32_t all = drawn();
        EXPECT_EQ(all, CountVisibleTriangles(h.form->Core().State().store));

        // The list still has no choice at this point, so this Apply must leave the limits and the
        // drawn count unchanged.
        e.apply->click();
        EXPECT_TRUE(SameLimits(h.form->Core().State().isolation, defaults));
        EXPECT_EQ(drawn(), all);

        Choose(e.list, 0); // Top
        // A Top limit of 0 puts the cut on the centre plane, so the drawn count must fall strictly
        // between 0 and all.
        e.slider->setValue(0);
        e.apply->click();
        EXPECT_EQ(h.form->Core().State().isolation.IsolateTop, 0);
        const int32_t upperHalfCut = drawn();
        EXPECT_EQ(upperHalfCut,
                  KeptTriangles(h.form->Core().State().store, h.form->Core().State().isolation));
        EXPECT_LT(upperHalfCut, all);
        EXPECT_GT(upperHalfCut, 0);

        e.reset->click();
        EXPECT_TRUE(SameLimits(h.form->Core().State().isolation, defaults));
        EXPECT_EQ(drawn(), all);
        // Closing at the end of each pass lets the next pass open the window again through its
        // menu item.
        e.window->close();
    }
    // gtest evaluates the streamed message only when the expectation fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
}

// The third argument names each instance after its editor, using EditorName.
INSTANTIATE_TEST_SUITE_P(Table, IsolationEditorTest,
                         ::testing::Values(Editor::DeleteSurfaces, Editor::Distance),
                         [](const ::testing::TestParamInfo<Editor>& param) {
                             return std::string(EditorName(param.param));
                         });

TEST_F(DeleteSurfacesWindow, UndoRestoresTheLastStrokeOnce)
{
    OpenScan();
    Child<QAction>(*h.form, "DeleteSurfaces1")->trigger();
    // With brush 16, a second stroke 24 pixels to the right must hide more triangles than the
    // first, and the assertion below checks this.
    deleteSurfaces->TrackBar1->setValue(16);
    const QPoint c = Centre();
    Stroke(c);
    const std::vector<int32_t> first = HiddenTriangles(h.form->Core().State().store);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(deleteSurfaces->ProgressBar1->value(), 100);
    Stroke(c + QPoint(24, 0));
    const std::vector<int32_t> both = HiddenTriangles(h.form->Core().State().store);
    ASSERT_GT(both.size(), first.size());

    // Panel 2 is blanked so the test can see that a successful undo leaves it alone, while an undo
    // with nothing left writes " Nothing to Undo ".
    h.form->ShowStatus(2, " ");
    deleteSurfaces->Button2->click();
    // Undo restores only the last stroke. The second click finds nothing to undo and changes no
    // triangle.
    EXPECT_TRUE(HiddenTriangles(h.form->Core().State().store) == first)
        << "the first stroke came back or the second stayed";
    EXPECT_EQ(deleteSurfaces->ProgressBar1->value(), 100);
    EXPECT_EQ(Panel(2), " ");

    deleteSurfaces->Button2->click();
    EXPECT_EQ(Panel(2), " Nothing to Undo ");
    EXPECT_TRUE(HiddenTriangles(h.form->Core().State().store) == first);
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
}

// A press with Ctrl held starts a new stroke: the bar leaves the last stroke's 100.
TEST_F(DeleteSurfacesWindow, AnEditPressStartsTheBarAtZero)
{
    OpenScan();
    Child<QAction>(*h.form, "DeleteSurfaces1")->trigger();
    Stroke(Centre());
    ASSERT_EQ(deleteSurfaces->ProgressBar1->value(), 100);

    // A Ctrl key press sent to the form puts the view into edit mode before the real mouse press
    // reaches the panel.
    QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(h.form.get(), &ctrl);
    ASSERT_TRUE(h.form->View().EditMode);
    auto* panel = Child<QOpenGLWidget>(*h.form, "Panel1");
    const QPoint at = Centre();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(panel->mapToGlobal(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(panel, &press);
    EXPECT_EQ(deleteSurfaces->ProgressBar1->value(), 0);
    // The release ends the press, so the view is not left holding a mouse button.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(panel->mapToGlobal(at)),
                        Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    QApplication::sendEvent(panel, &release);
}

// The model's pixels in a frame: the surface colour is green, the background grey.
std::vector<QPoint> ModelPixels(const QImage& frame)
{
    // A pixel counts as model when its green exceeds both red and blue by more than 30.
    std::vector<QPoint> pixels;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            if (c.green() > c.red() + 30 && c.green() > c.blue() + 30)
                pixels.emplace_back(x, y);
        }
    return pixels;
}

// Auto-rotation turns the model about the axis the Auto Rotate Settings window chose, here the
// horizontal X axis, and the pick pass turns it the same way: the brush takes away the
// triangles drawn under it, so the background shows there afterwards.
TEST_F(DeleteSurfacesWindow, APickAfterAutoRotationAboutXHitsTheTrianglesDrawnUnderTheBrush)
{
    // The form is the Qt parent, so the form deletes this window.
    auto* autoRotate = new TgtAutoRotateSettingForm(h.form->Core().State().store, h.messages,
                                                    h.SaveReport(), h.form.get());
    autoRotate->RadioButton1->click();    // X
    autoRotate->TrackBar1->setValue(20);  // ms a step
    autoRotate->TrackBar2->setValue(250); // 25 degrees a step
    OpenScan();
    Child<QAction>(*h.form, "DeleteSurfaces1")->trigger();
    deleteSurfaces->TrackBar1->setValue(4);
    if (!deleteSurfaces->CheckBox3->isChecked())
        deleteSurfaces->CheckBox3->click(); // "Delete All Through": the model's back goes too

    // Auto-rotation stops at the first step that leaves the model lying across the view (60 to
    // 120 degrees from upright, or from upside down), where turning about X shows it quite
    // unlike turning about the vertical axis.
    TgtModelView& view = h.form->View();
    QAction* autoRotateItem = Child<QAction>(*h.form, "AutoRotateModel1");
    // On each rotation tick, the lambda switches auto-rotation off through its menu item once the
    // angle modulo 180 lies between 60 and 120 about axis 1. For example, an angle of 255 gives
    // 75, which is inside that band.
    const QMetaObject::Connection stopper = QObject::connect(
        Child<QTimer>(*h.form, "gtAutoRotateSparker"), &QTimer::timeout,
        [&view, autoRotateItem, this] {
            const double across = std::fmod(view.AutoRotateAngle, 180.0);
            if (view.RotationAxis == 1 && across >= 60 && across <= 120 && h.form->AutoRotateOn())
                autoRotateItem->trigger();
        });
    if (!h.form->AutoRotateOn())
        autoRotateItem->trigger();
    // WaitFor polls until the stopper above has switched rotation off.
    ASSERT_TRUE(BuilderHarness::WaitFor([this] { return !h.form->AutoRotateOn(); }));
    // Disconnects before the test's locals go away, because the lambda holds view and the fixture
    // by reference.
    QObject::disconnect(stopper);
    ASSERT_EQ(view.RotationAxis, 1);

    auto* panel = Child<QOpenGLWidget>(*h.form, "Panel1");
    const std::vector<QPoint> model = ModelPixels(panel->grabFramebuffer());
    // More than 200 model pixels are required, so the three quarter-point picks fall on the model.
    ASSERT_GT(model.size(), 200u);
    for (const std::size_t quarter : {1u, 2u, 3u}) {
        // Picks the pixels at one, two and three quarters of the model list, in the row-major
        // order ModelPixels builds it.
        const QPoint at = model[model.size() * quarter / 4];
        Stroke(at);
        // Letting Ctrl go ends the edit: the buffers are built again without the hidden ones.
        QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
        QApplication::sendEvent(h.form.get(), &ctrlUp);
        const QColor after = panel->grabFramebuffer().pixelColor(at);
        // Only checks that green no longer dominates red, so any background shade passes.
        EXPECT_FALSE(after.green() > after.red() + 30)
            << "the model is still drawn at " << at.x() << "," << at.y() << " after a pick there";
    }
    EXPECT_FALSE(HiddenTriangles(h.form->Core().State().store).empty());
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
}

enum class CloseBy { CloseButton, TitleBar };

// Parameterised over the Close button and closing from the title bar. Both must give the same
// result.
class DeleteSurfacesClose : public DeleteSurfacesWindow,
                            public ::testing::WithParamInterface<CloseBy> {};

// Closing turns the hidden triangles into deleted grid points and puts the brush, the limits
// and the bounding box back; the hidden triangles stay hidden, and a new opening has no stroke
// to undo.
TEST_P(DeleteSurfacesClose, WritesDeletionsIntoTheGridAndReopensAfresh)
{
    OpenScan();
    ResourceStore& store = h.form->Core().State().store;
    Child<QAction>(*h.form, "DeleteSurfaces1")->trigger();
    deleteSurfaces->TrackBar1->setValue(12);
    deleteSurfaces->CheckBox2->setChecked(true);
    // Choosing Top, moving its slider to 30 and applying moves the limits off their defaults, so
    // the close must put them back.
    Choose(deleteSurfaces->ComboBox1, 0);
    deleteSurfaces->TrackBar2->setValue(30);
    deleteSurfaces->Button4->click();
    ASSERT_EQ(h.form->Core().State().isolation.IsolateTop, 30);
    Stroke(Centre());
    const std::vector<int32_t> hidden = HiddenTriangles(store);
    ASSERT_FALSE(hidden.empty());
    // Before the close, every grid point is kept, so any Keep of 0 afterwards comes from the
    // close.
    for (int32_t f = 0; f < store.header.FrameCount; ++f)
        for (int32_t r = 0; r < store.header.RowCount; ++r)
            ASSERT_EQ(store.grid.At(f, r).Keep, 1) << "frame " << f << " row " << r;

    if (GetParam() == CloseBy::CloseButton)
        deleteSurfaces->Button1->click();
    else
        deleteSurfaces->close();
    EXPECT_FALSE(deleteSurfaces->isVisible());
    EXPECT_FALSE(h.form->Core().State().DeleteToolOpen);
    EXPECT_FALSE(h.form->Core().State().gl.ToolActive);
    // The window keeps this title after closing, and the reopen below sets it back.
    EXPECT_EQ(deleteSurfaces->windowTitle().toStdString(), "Exiting Edit Mode...");
    EXPECT_EQ(Panel(1), " ");
    EXPECT_EQ(deleteSurfaces->TrackBar1->value(), 2);
    EXPECT_EQ(deleteSurfaces->Label1->text().toStdString(), "2");
    EXPECT_EQ(h.form->Core().State().deleteBrush.BrushSize, 2);
    EXPECT_FALSE(deleteSurfaces->CheckBox2->isChecked());
    EXPECT_FALSE(h.form->Core().State().deleteBrush.DisplayBoundingBox);
    EXPECT_TRUE(SameLimits(h.form->Core().State().isolation,
                           DefaultIsolationLimits(h.form->Core().State().measures)));
    EXPECT_TRUE(HiddenTriangles(store) == hidden);

    // Every corner of a hidden triangle is a deleted point; no other point is.
    std::set<std::pair<int32_t, int32_t>> corners;
    for (const int32_t t : hidden) {
        const TriangleVertices& v = store.model.ModelVertices[static_cast<std::size_t>(t)];
        const int32_t frame = store.model.TriangleInfos[static_cast<std::size_t>(t)].Frame;
        for (const double y : {v.Y0, v.Y1, v.Y2})
            corners.insert({frame, RoundHalfUp(-y) - h.form->Core().State().measures.ModelOffsetY});
    }
    int32_t deleted = 0;
    for (int32_t f = 0; f < store.header.FrameCount; ++f)
        for (int32_t r = 0; r < store.header.RowCount; ++r) {
            const uint8_t keep = store.grid.At(f, r).Keep;
            deleted += keep == 0;
            // A point is deleted exactly when it is a corner of some hidden triangle.
            EXPECT_EQ(keep, corners.count({f, r}) != 0 ? 0 : 1) << "frame " << f << " row " << r;
        }
    EXPECT_GT(deleted, 0);

    Child<QAction>(*h.form, "DeleteSurfaces1")->trigger();
    ASSERT_TRUE(deleteSurfaces->isVisible());
    EXPECT_EQ(deleteSurfaces->windowTitle().toStdString(), "Delete Surfaces");
    EXPECT_EQ(deleteSurfaces->TrackBar1->value(), 2);
    EXPECT_FALSE(deleteSurfaces->CheckBox2->isChecked());
    EXPECT_TRUE(SameLimits(h.form->Core().State().isolation,
                           DefaultIsolationLimits(h.form->Core().State().measures)));
    EXPECT_TRUE(HiddenTriangles(store) == hidden);
    // A reopened window starts with an empty undo list, so Undo reports nothing and the hidden set
    // stays the same.
    deleteSurfaces->Button2->click();
    EXPECT_EQ(Panel(2), " Nothing to Undo ");
    EXPECT_TRUE(HiddenTriangles(store) == hidden);
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
}

// The name generator gives each close route a readable suffix.
INSTANTIATE_TEST_SUITE_P(Table, DeleteSurfacesClose,
                         ::testing::Values(CloseBy::CloseButton, CloseBy::TitleBar),
                         [](const ::testing::TestParamInfo<CloseBy>& param) {
                             return std::string(param.param == CloseBy::CloseButton ? "CloseButton"
                                                                                    : "TitleBar");
                         });
