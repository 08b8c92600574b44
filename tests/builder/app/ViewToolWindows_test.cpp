// Model Metrics, Cut Through View and Render Settings.
#include <GL/gl.h>

#include <ostream>
#include <string>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

#include "builder/core/gtModelMeasuresPM.h"
#include "builder/core/rmResourceManagerPM.h"
#include "tests/builder/app/ViewToolWindows.h"
#include "tests/support/ModelFixtures.h"

using namespace builder;

// Fixture whose every test starts with the builder shown and all five tool windows already made
// and registered, so the windows here start from their default settings and no prepared "dm" file.
class ViewTools : public ViewToolWindows {
public:
    // The base SetUp must run first: it starts and shows the main window that owns the tool
    // windows CreateWindows makes.
    void SetUp() override
    {
        ViewToolWindows::SetUp();
        CreateWindows();
    }
};

struct MetricsCase {
    const char* name;
    // Item of the distance unit setting; the table pairs 1 with "Points", 2 with "mm" and 3 with
    // the inch sign.
    int32_t unit;
    // Factor each box size is multiplied by before it is written, e.g. 400 x 0.5 = 200.
    double scale;
    const char* length; // with the unit text
    const char* width;
    const char* depth;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const MetricsCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModelMetricsShow : public ViewTools, public ::testing::WithParamInterface<MetricsCase> {};

// A model over the rows 100 .. 300, x from -50 to 70 and z from -20 to 30: its box is 400 x 240
// x 100 model units (each size twice the extent), scaled into the distance unit. One of its three
// triangles is hidden.
TEST_P(ModelMetricsShow, ShowsTheHeaderCountsAndScaledBoxSizes)
{
    const MetricsCase& c = GetParam();
    // Before any model is loaded, every value label of the window shows "NA".
    for (QLabel* label :
         {modelMetrics->Label2, modelMetrics->Label4, modelMetrics->Label6, modelMetrics->Label8,
          modelMetrics->Label10, modelMetrics->Label12, modelMetrics->Label14,
          modelMetrics->Label16, modelMetrics->Label18, modelMetrics->Label20,
          modelMetrics->Label22, modelMetrics->Label24, modelMetrics->Label26})
        EXPECT_EQ(label->text().toStdString(), "NA");

    ResourceStore& store = h.form->Core().State().store;
    // Header values are written straight into the store; the window copies them into its labels
    // only when it opens, so they must be set before the trigger.
    store.header.ScanType = 2;
    store.header.ImageWidth = 640;
    store.header.ImageHeight = 480;
    store.header.CameraAngle = 30;
    store.header.CenterMark = 320;
    store.header.FrameCount = 200;
    store.header.PointCount = 12345;
    store.header.SourceName = " Cam";
    store.settings.DistanceUnit = c.unit;
    store.settings.DistanceScale = c.scale;
    // The final false marks the middle triangle hidden; the first triangle alone spans the whole
    // box.
    SetModelTriangles(store, {MakeFixtureTriangle({-50, 100, -20}, {70, 100, 30}, {0, 300, 0}),
                              MakeFixtureTriangle({0, 150, 0}, {10, 160, 0}, {0, 170, 10}, false),
                              MakeFixtureTriangle({5, 200, 5}, {15, 210, 5}, {5, 220, 15})});
    // Centring moves the model about its middle, so each size is twice the extent from the centre:
    // rows 100..300 give 2 x 100... doubled to 400 model units, x -50..70 gives 240 and z -20..30
    // gives 100.
    CenterModel(store, h.form->Core().State().measures);
    // The flag is set by hand, so the Metrics command acts as if a scan had been built.
    h.form->Core().State().ModelLoaded = true;
    Child<QAction>(*h.form, "ModelMetrics1")->trigger();
    ASSERT_TRUE(modelMetrics->isVisible());

    EXPECT_EQ(modelMetrics->Label2->text().toStdString(), "2");
    EXPECT_EQ(modelMetrics->Label16->text().toStdString(), "Circumference Scan");
    EXPECT_EQ(modelMetrics->Label4->text().toStdString(), " Cam");
    EXPECT_EQ(modelMetrics->Label4->toolTip().toStdString(), " Cam");
    EXPECT_EQ(modelMetrics->Label6->text().toStdString(), "640x480");
    EXPECT_EQ(modelMetrics->Label8->text().toStdString(), "30 Deg");
    EXPECT_EQ(modelMetrics->Label10->text().toStdString(), "320");
    EXPECT_EQ(modelMetrics->Label12->text().toStdString(), "200");
    EXPECT_EQ(modelMetrics->Label14->text().toStdString(), "12345");
    EXPECT_EQ(modelMetrics->Label18->text().toStdString(), c.length);
    EXPECT_EQ(modelMetrics->Label20->text().toStdString(), c.width);
    EXPECT_EQ(modelMetrics->Label22->text().toStdString(), c.depth);
    EXPECT_EQ(modelMetrics->Label24->text().toStdString(), "6");
    EXPECT_EQ(modelMetrics->Label26->text().toStdString(), "2");
}

// ThirdInches traced: 400 / 3 is written as 133.333, 240 / 3 as 80 and 100 / 3 as 33.3333, each
// followed by a space and the unit text.
INSTANTIATE_TEST_SUITE_P(
    Table, ModelMetricsShow,
    ::testing::Values(MetricsCase{"HalfPoints", 1, 0.5, "200 Points", "120 Points", "50 Points"},
                      MetricsCase{"HalfMillimetres", 2, 0.5, "200 mm", "120 mm", "50 mm"},
                      MetricsCase{"ThirdInches", 3, 1.0 / 3.0, "133.333 \"", "80 \"",
                                  "33.3333 \""}),
    [](const ::testing::TestParamInfo<MetricsCase>& param) {
        // The case name becomes the test's suffix, e.g.
        // Table/ModelMetricsShow.ShowsTheHeaderCountsAndScaledBoxSizes/HalfPoints.
        return std::string(param.param.name);
    });

TEST_F(ViewTools, ModelMetricsKeepsValuesOfTheShowAndItsBoxSwitch)
{
    // Any scan type other than 2 leaves the type's name label at "NA".
    h.form->Core().State().store.header.ScanType = 3;
    h.form->Core().State().ModelLoaded = true;
    Child<QAction>(*h.form, "ModelMetrics1")->trigger();
    ASSERT_TRUE(modelMetrics->isVisible());
    // Only a circumference scan names its type.
    EXPECT_EQ(modelMetrics->Label2->text().toStdString(), "3");
    EXPECT_EQ(modelMetrics->Label16->text().toStdString(), "NA");
    // Later changes show at the next opening only.
    h.form->Core().State().store.header.CameraAngle = 45;
    // The labels still hold what was copied when the window opened: the header's camera angle was
    // then 0.
    EXPECT_EQ(modelMetrics->Label8->text().toStdString(), "0 Deg");

    modelMetrics->CheckBox1->setChecked(true);
    EXPECT_TRUE(h.form->Core().State().ModelMetricsBoundingBox);
    // Closing unchecks the box switch, and that clears the bounding box flag the check had set.
    modelMetrics->Button1->click();
    EXPECT_FALSE(modelMetrics->isVisible());
    EXPECT_FALSE(modelMetrics->CheckBox1->isChecked());
    EXPECT_FALSE(h.form->Core().State().ModelMetricsBoundingBox);

    // Opening again copies the header anew, so the angle set while the window was open shows now.
    Child<QAction>(*h.form, "ModelMetrics1")->trigger();
    EXPECT_EQ(modelMetrics->Label8->text().toStdString(), "45 Deg");
}

// One row of the table: the slider runs from 0 to 2 x rows - 1, and a position p puts the near
// plane at p - rows while the far plane stays at rows.
struct CutCase {
    int32_t rows;
    int position;
    int maximum;
    int32_t nearPlane, farPlane;
};

class CutThroughSlider : public ViewTools, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutThroughSlider, MovesTheNearPlaneThroughTheModel)
{
    const CutCase c = GetParam();
    EXPECT_EQ(cutThrough->TrackBar1->value(), 0);
    EXPECT_EQ(cutThrough->Label1->text().toStdString(), "Level");
    // The row count sets the slider's range when the window opens, so it is set before the
    // trigger.
    h.form->Core().State().store.header.RowCount = c.rows;
    h.form->Core().State().ModelLoaded = true;
    Child<QAction>(*h.form, "CutThroughView1")->trigger();
    ASSERT_TRUE(cutThrough->isVisible());
    EXPECT_EQ(cutThrough->TrackBar1->minimum(), 0);
    EXPECT_EQ(cutThrough->TrackBar1->maximum(), c.maximum);

    cutThrough->TrackBar1->setValue(c.position);
    EXPECT_EQ(cutThrough->Label1->text().toStdString(), std::to_string(c.position));
    EXPECT_EQ(h.form->Core().State().gl.box.OrthoNear, c.nearPlane);
    EXPECT_EQ(h.form->Core().State().gl.box.OrthoFar, c.farPlane);

    // Button2 puts the slider back to 0, which gives the full depth -rows .. rows.
    cutThrough->Button2->click();
    EXPECT_EQ(cutThrough->TrackBar1->value(), 0);
    EXPECT_EQ(cutThrough->Label1->text().toStdString(), "0");
    EXPECT_EQ(h.form->Core().State().gl.box.OrthoNear, -c.rows);
    EXPECT_EQ(h.form->Core().State().gl.box.OrthoFar, c.rows);
}

// Worked: 700 - 480 = 220; 959 - 480 = 479, one row before the far plane; 1 - 480 = -479; with 160
// rows the end is 319 and 200 - 160 = 40.
INSTANTIATE_TEST_SUITE_P(Table, CutThroughSlider,
                         ::testing::Values(CutCase{480, 700, 959, 220, 480},
                                           CutCase{480, 959, 959, 479, 480},
                                           CutCase{480, 1, 959, -479, 480},
                                           CutCase{160, 200, 319, 40, 160}));

TEST_F(ViewTools, CutThroughKeepsItsCutWhileHiddenAndResetViewRestoresTheDepth)
{
    h.form->Core().State().store.header.RowCount = 480;
    h.form->Core().State().ModelLoaded = true;
    Child<QAction>(*h.form, "CutThroughView1")->trigger();
    // 900 - 480 = 420; closing with Button1 keeps that cut.
    cutThrough->TrackBar1->setValue(900);
    cutThrough->Button1->click();
    EXPECT_FALSE(cutThrough->isVisible());
    EXPECT_EQ(h.form->Core().State().gl.box.OrthoNear, 420);

    // A smaller model: the slider's end moves in, and the position with it, which cuts at once.
    h.form->Core().State().store.header.RowCount = 160;
    // Opening sets the range anew; the old position 900 is held to the new end 319, and that
    // change of value cuts at once at 319 - 160 = 159.
    Child<QAction>(*h.form, "CutThroughView1")->trigger();
    EXPECT_EQ(cutThrough->TrackBar1->maximum(), 319);
    EXPECT_EQ(cutThrough->TrackBar1->value(), 319);
    EXPECT_EQ(h.form->Core().State().gl.box.OrthoNear, 159);
    EXPECT_EQ(h.form->Core().State().gl.box.OrthoFar, 160);

    // Reset sets the depth from the view panel's width and leaves the slider where it was.
    Child<QAction>(*h.form, "Reset1")->trigger();
    const int width = Child<QOpenGLWidget>(*h.form, "Panel1")->width();
    EXPECT_EQ(h.form->Core().State().gl.box.OrthoNear, -width);
    EXPECT_EQ(h.form->Core().State().gl.box.OrthoFar, width);
    EXPECT_EQ(cutThrough->TrackBar1->value(), 319);
}

TEST_F(ViewTools, RenderSettingsReachTheScene)
{
    // The window's controls and the shared render settings start from the same defaults:
    // texturable wire on, single shade off, both sizes 1.
    EXPECT_TRUE(renderSettings->CheckBox1->isChecked());
    EXPECT_FALSE(renderSettings->CheckBox2->isChecked());
    for (QSlider* slider : {renderSettings->TrackBar1, renderSettings->TrackBar2}) {
        EXPECT_EQ(slider->minimum(), 1);
        EXPECT_EQ(slider->maximum(), 20);
        EXPECT_EQ(slider->value(), 1);
    }
    EXPECT_EQ(renderSettings->Label1->text().toStdString(), "1");
    EXPECT_EQ(renderSettings->Label2->text().toStdString(), "1");
    EXPECT_TRUE(h.form->Core().State().renderSettings.TexturableWire);
    EXPECT_FALSE(h.form->Core().State().renderSettings.SingleShade);
    EXPECT_EQ(h.form->Core().State().renderSettings.PointSize, 1);
    EXPECT_EQ(h.form->Core().State().renderSettings.WireWidth, 1);

    // Each change of a control goes straight into the shared settings while the window is open,
    // with no apply step.
    Child<QAction>(*h.form, "Settings2")->trigger();
    ASSERT_TRUE(renderSettings->isVisible());
    renderSettings->CheckBox1->setChecked(false);
    renderSettings->CheckBox2->setChecked(true);
    renderSettings->TrackBar1->setValue(7);
    renderSettings->TrackBar2->setValue(25); // beyond the end: 20
    EXPECT_EQ(renderSettings->Label1->text().toStdString(), "7");
    EXPECT_EQ(renderSettings->Label2->text().toStdString(), "20");
    EXPECT_FALSE(h.form->Core().State().renderSettings.TexturableWire);
    EXPECT_TRUE(h.form->Core().State().renderSettings.SingleShade);
    EXPECT_EQ(h.form->Core().State().renderSettings.PointSize, 7);
    EXPECT_EQ(h.form->Core().State().renderSettings.WireWidth, 20);

    // The model scene takes the point size each frame.
    h.form->Core().State().LogoMode = false;
    // Turning the logo off makes the frame draw the model scene, the one that sets the point size;
    // the value is then read from the panel's own context, which must be made current first.
    h.Frame();
    Child<QOpenGLWidget>(*h.form, "Panel1")->makeCurrent();
    GLfloat pointSize = 0;
    glGetFloatv(GL_POINT_SIZE, &pointSize);
    Child<QOpenGLWidget>(*h.form, "Panel1")->doneCurrent();
    EXPECT_FLOAT_EQ(pointSize, 7.0f);

    // Closing keeps the settings as they were last set.
    renderSettings->Button1->click();
    EXPECT_FALSE(renderSettings->isVisible());
    EXPECT_EQ(h.form->Core().State().renderSettings.PointSize, 7);
}
