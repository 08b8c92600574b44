/*
 * Fills the Model Metrics dialog. The constructor builds four groups of caption and value labels
 * through ValueGroup, adds the bounding-box switch and the OK button, and connects them to
 * CheckBox1Click and Button1Click. Each time the program shows the window, showEvent runs FormShow
 * under Guarded, which copies the scan header, the visible triangle counts and the box sizes from
 * the shared BuilderState into the labels. The switch writes ModelMetricsBoundingBox in that state
 * directly.
 */
#include "builder/app/mmModelMetricsFormPM.h"

#include <initializer_list>
#include <string>
#include <utility>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "builder/app/BuilderHost.h"
#include "builder/app/dmDistanceMeasurementFormPM.h"
#include "builder/commands/BuilderState.h"
#include "builder/core/rmResourceManagerPM.h"
#include "common/NumberFormat.h"
#include "common/RunGuarded.h"
#include "common/qt/QtConvert.h"
#include "common/qt/WindowFlags.h"

using namespace common;

namespace builder {

namespace {

// A group of caption and value rows; each value label is made, showing "NA", into its pointer.
QGroupBox* ValueGroup(QWidget* parent, const char* title,
                      std::initializer_list<std::pair<const char*, QLabel**>> rows)
{
    auto* group = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(group);
    // Rows are numbered from 0 in the order given, so a caller can add widgets after the last one
    // at row rows.size().
    int row = 0;
    for (const auto& [caption, value] : rows) {
        *value = new QLabel("NA", group);
        (*value)->setMinimumWidth(140);
        grid->addWidget(new QLabel(caption, group), row, 0);
        grid->addWidget(*value, row, 1);
        ++row;
    }
    return group;
}

// A size of the model's box in the distance unit.
QString BoxSize(int32_t modelSize, double scale, const QString& unitText)
{
    // The integer model size is scaled before formatting; for example, 150 units at a scale of 0.1
    // give 15 followed by the unit text.
    return ToQString(FormatGeneral6(modelSize * scale)) + unitText;
}

} // namespace

TmmModelMetricsForm::TmmModelMetricsForm(BuilderState& state, BuilderHost& host, QWidget* parent)
    : QDialog(parent, common::kFixedToolWindowFlags), m_state(state), m_host(host)
{
    setObjectName("mmModelMetricsForm");
    setWindowTitle("Model Metrics");

    QGroupBox* file =
        ValueGroup(this, " RSD File ", {{"Version", &Label2}, {"Scan Type", &Label16}});
    QGroupBox* setup = ValueGroup(this, " Scan Setup ",
                                  {{"Camera Type", &Label4},
                                   {"Camera Resolution", &Label6},
                                   {"Camera Angle", &Label8},
                                   {"Center Mark", &Label10},
                                   {"Scan Lines", &Label12}});
    QGroupBox* model = ValueGroup(
        this, " Model ", {{"Points", &Label14}, {"Vertices", &Label24}, {"Triangles", &Label26}});
    QGroupBox* box = ValueGroup(this, " Box Size Proportions ",
                                {{"Length", &Label18}, {"Width", &Label20}, {"Depth", &Label22}});
    // The check box goes at grid row 3, below the three size rows 0 to 2, and spans both columns;
    // the cast holds because ValueGroup always gives the group a QGridLayout.
    CheckBox1 = new QCheckBox(" Display Bounding Box", box);
    static_cast<QGridLayout*>(box->layout())->addWidget(CheckBox1, 3, 0, 1, 2);

    Button1 = new QPushButton("OK", this);
    Button1->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    for (QGroupBox* group : {file, setup, model, box})
        layout->addWidget(group);
    layout->addWidget(Button1, 0, Qt::AlignRight);
    // The fixed-size constraint keeps the dialog at its layout's size hint, so the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TmmModelMetricsForm::FormShow()
{
    const ScanHeader& header = m_state.store.header;
    const BuilderSettings& settings = m_state.store.settings;
    const ModelMeasures& measures = m_state.measures;
    const QString unitText = UnitTextOf(settings.DistanceUnit);
    // Only visible triangles are counted, so the Vertices and Triangles rows match what the view
    // can show.
    const int32_t visible = CountVisibleTriangles(m_state.store);

    Label2->setText(QString::number(header.ScanType));
    Label4->setText(ToQString(header.SourceName));
    Label4->setToolTip(ToQString(header.SourceName));
    Label6->setText(QString::number(header.ImageWidth) + "x" + QString::number(header.ImageHeight));
    Label8->setText(QString::number(header.CameraAngle) + " Deg");
    Label10->setText(QString::number(header.CenterMark));
    Label12->setText(QString::number(header.FrameCount));
    Label14->setText(QString::number(header.PointCount));
    // Label16 is written only for scan type 2; any other type keeps its earlier text, which is
    // "NA" until then.
    if (header.ScanType == 2)
        Label16->setText("Circumference Scan");
    Label18->setText(BoxSize(measures.ModelSizeY, settings.DistanceScale, unitText));
    Label20->setText(BoxSize(measures.ModelSizeX, settings.DistanceScale, unitText));
    Label22->setText(BoxSize(measures.ModelSizeZ, settings.DistanceScale, unitText));
    // The product is taken in 64 bits: 800,000,000 triangles give 2,400,000,000 vertices, which is
    // more than int32_t can hold.
    Label24->setText(QString::number(3 * static_cast<int64_t>(visible)));
    Label26->setText(QString::number(visible));
    // The repaint calls paint each label at once instead of waiting for the event loop.
    for (QLabel* label : {Label2, Label4, Label6, Label8, Label10, Label12, Label14, Label16,
                          Label18, Label20, Label22, Label24, Label26})
        label->repaint();
}

void TmmModelMetricsForm::CheckBox1Click()
{
    m_state.ModelMetricsBoundingBox = CheckBox1->isChecked();
}

void TmmModelMetricsForm::Button1Click()
{
    // Unchecking emits toggled only when the box was checked, and that runs CheckBox1Click, so
    // closing with OK always leaves ModelMetricsBoundingBox false.
    CheckBox1->setChecked(false);
    close();
}

void TmmModelMetricsForm::showEvent(QShowEvent* event)
{
    // Shows the window system sends on its own, such as on restore, are spontaneous and keep the
    // old values; only a show made by the program refreshes them, and Guarded passes any exception
    // text to the host.
    if (!event->spontaneous())
        Guarded([this] { FormShow(); });
    QDialog::showEvent(event);
}

} // namespace builder
