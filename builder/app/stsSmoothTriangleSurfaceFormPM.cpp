#include "builder/app/stsSmoothTriangleSurfaceFormPM.h"

#include <string>
#include <utility>

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "builder/app/gtMainFormPM.h"
#include "common/ProgressSink.h"
#include "builder/app/gtToolWindowParts.h"
#include "common/qt/RunGuarded.h"

TstsSmoothTriangleSurfaceForm::TstsSmoothTriangleSurfaceForm(TgtMainForm* form)
    : QDialog(form, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                        Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowCloseButtonHint),
      m_form(*form)
{
    setObjectName("stsSmoothTriangleSurfaceForm");
    setWindowTitle("Smooth Surfaces");

    auto* group = new QGroupBox(" Smooth Surfaces ", this);
    group->setObjectName("GroupBox1");
    Label1 = new QLabel("Horizontal", group);
    Label2 = new QLabel("Vertical", group);
    CheckBox1 = new QCheckBox("Low", group);
    CheckBox2 = new QCheckBox("High", group);
    CheckBox3 = new QCheckBox("Low", group);
    CheckBox4 = new QCheckBox("High", group);
    CheckBox5 = new QCheckBox("Subtract Data", group);
    auto* grid = new QGridLayout(group);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(CheckBox1, 0, 1);
    grid->addWidget(CheckBox2, 0, 2);
    grid->addWidget(BevelLine(group), 1, 0, 1, 3);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(CheckBox3, 2, 1);
    grid->addWidget(CheckBox4, 2, 2);
    grid->addWidget(BevelLine(group), 3, 0, 1, 3);
    grid->addWidget(CheckBox5, 4, 0, 1, 3);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    Button1 = new QPushButton("Close", this);
    Button2 = new QPushButton("Apply", this);
    Button3 = new QPushButton("Undo", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button3);
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(&m_form, &TgtMainForm::RebuildProgress, this, [this](int percent) {
        if (!m_rebuilding)
            return;
        ProgressBar1->setValue(percent);
        ProgressBar1->repaint();
    });
    FormCreate();
}

void TstsSmoothTriangleSurfaceForm::FormCreate() {}

void TstsSmoothTriangleSurfaceForm::FormShow()
{
    SmoothUndoDone = false;
    setWindowTitle("Smooth Surfaces");
}

void TstsSmoothTriangleSurfaceForm::FormClose()
{
    setWindowTitle("Exiting Edit Mode...");
    m_form.SmoothToolOpen = false;
    m_form.gl.ToolActive = false;
    // The draw data of the current render mode is built again at the next paint.
    m_form.RefreshDrawData();
}

void TstsSmoothTriangleSurfaceForm::Button1Click()
{
    close();
}

SmoothPasses TstsSmoothTriangleSurfaceForm::Passes() const
{
    SmoothPasses passes;
    passes.horizontalLow = CheckBox1->isChecked();
    passes.horizontalHigh = CheckBox2->isChecked();
    passes.verticalLow = CheckBox3->isChecked();
    passes.verticalHigh = CheckBox4->isChecked();
    passes.subtractData = CheckBox5->isChecked();
    return passes;
}

void TstsSmoothTriangleSurfaceForm::Button2Click()
{
    SetStatus(" ");
    const SmoothPasses passes = Passes();
    if (!passes.horizontalLow && !passes.horizontalHigh && !passes.verticalLow &&
        !passes.verticalHigh && !passes.subtractData) {
        SetStatus(" ");
        return;
    }
    Guarded([this, &passes] {
        BarProgress progress(*ProgressBar1);
        if (!ApplySmooth(m_form.store, passes, progress)) {
            ProgressBar1->setValue(0);
            ProgressBar1->repaint();
            return;
        }
        SmoothUndoDone = false;
        Rebuild();
        SmoothApplied = true;
    });
}

void TstsSmoothTriangleSurfaceForm::Button3Click()
{
    SetStatus(" ");
    if (SmoothUndoDone) {
        SetStatus(" Undo Already Performed ");
    } else if (SmoothApplied) {
        Guarded([this] {
            RestoreGridValues(m_form.store);
            Rebuild();
            SmoothUndoDone = true;
        });
    } else {
        SetStatus(" Nothing To Undo ");
    }
}

void TstsSmoothTriangleSurfaceForm::ForgetUndo()
{
    SmoothApplied = false;
    SmoothUndoDone = false;
}

void TstsSmoothTriangleSurfaceForm::Rebuild()
{
    m_rebuilding = true;
    m_form.RebuildAfterSmoothing();
    m_rebuilding = false;
    // The shape changed; the close prompt protects it until it is saved.
    m_form.ModelSaved = false;
}

void TstsSmoothTriangleSurfaceForm::SetStatus(const QString& text)
{
    ShowToolStatus(m_form, text);
}

template <class Work>
void TstsSmoothTriangleSurfaceForm::Guarded(Work&& work)
{
    RunGuarded(std::forward<Work>(work), [this](const std::string& text) {
        m_rebuilding = false;
        m_form.HandleAppException(text);
    });
}

void TstsSmoothTriangleSurfaceForm::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TstsSmoothTriangleSurfaceForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    QWidget::closeEvent(event);
}

void TstsSmoothTriangleSurfaceForm::reject()
{
    close();
}
