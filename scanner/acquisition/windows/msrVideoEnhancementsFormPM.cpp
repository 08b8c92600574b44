/*
 * Builds the Video Enhancements dialog: four sliders plus B/W and Invert boxes that edit the
 * selected camera's VideoPicture, a camera selector, and a histogram of that camera's last frame
 * drawn into Image1. Each edit reads the camera's current picture, changes its own fields and
 * writes the picture back, then redraws the histogram. On a programmatic show and on a camera
 * switch, ShowPicture loads the controls from the camera with their signals blocked, so loading
 * writes nothing back. The host supplies both the component and the histogram's frame. Without a
 * host nothing is written and the histogram is drawn from an empty frame.
 */
#include "scanner/acquisition/windows/msrVideoEnhancementsFormPM.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>

#include "common/qt/WindowClosed.h"
#include "common/qt/WindowFlags.h"
#include "scanner/acquisition/video/msrHistogram.h"
#include "scanner/acquisition/windows/clsSettingsWidgets.h"
#include "scanner/acquisition/windows/msrVideoWidgets.h"
#include "scanner/acquisition/windows/msrVideoWindowHosts.h"

namespace scanner {

namespace {

// One slider's object names, caption and range; the order of kSliders must match the indices
// PictureValue maps.
struct SliderDesign {
    const char* name;
    const char* labelName;
    const char* caption;
    int minimum, maximum;
};

constexpr SliderDesign kSliders[4] = {
    {"TrackBar1", "Label1", "Brightness", -256, 256},
    {"TrackBar2", "Label2", "Contrast", -128, 128},
    {"TrackBar3", "Label3", "Saturation", -256, 256},
    {"TrackBar4", "Label4", "Hue", -256, 256},
};

// Maps a slider index to its picture field: 0 brightness, 1 contrast, 2 saturation, and any other
// index hue.
int& PictureValue(VideoPicture& picture, std::size_t slider)
{
    switch (slider) {
    case 0:
        return picture.brightness;
    case 1:
        return picture.contrast;
    case 2:
        return picture.saturation;
    default:
        return picture.hue;
    }
}

// The histogram picture as the image shows it: the frame's blue, green, red rows as they are.
QPixmap ToPixmap(const FrameBitmap& frame)
{
    // An empty frame gives a null pixmap, which leaves Image1 blank.
    if (frame.Empty())
        return {};
    // QImage wraps the frame's bytes without copying them, three bytes per pixel with a stride of
    // width * 3 (a 256-pixel row is 768 bytes); copy() detaches the pixels before the frame can
    // change.
    const QImage rows(frame.pixels.data(), frame.width, frame.height, frame.width * 3,
                      QImage::Format_BGR888);
    return QPixmap::fromImage(rows.copy());
}

} // namespace

TmsrVideoEnhancementsForm::TmsrVideoEnhancementsForm(QWidget* parent)
    : QDialog(parent, common::kToolPanelFlags)
{
    setObjectName("msrVideoEnhancementsForm");
    setWindowTitle("Video Enhancements");
    setFixedSize(221, 506);

    GroupBox1 = MakeGroup(this, " Enhancement Settings ", QRect(8, 4, 205, 262));
    for (std::size_t i = 0; i < 4; ++i) {
        const SliderDesign& design = kSliders[i];
        // Rows are 48 pixels apart: label 0 at 18 and label 3 at 162, whose slider spans 178 to
        // 204, just above the boxes at 216.
        const int top = 18 + static_cast<int>(i) * 48;
        Labels[i] = MakeLabel(GroupBox1, design.labelName, design.caption, QRect(10, top, 180, 16));
        auto* slider = new QSlider(Qt::Horizontal, GroupBox1);
        TrackBars[i] = Place(slider, design.name, QRect(6, top + 16, 193, 26));
        slider->setRange(design.minimum, design.maximum);
        slider->setValue(0);
        slider->setTickInterval(20);
        slider->setTickPosition(QSlider::TicksBelow);
        // valueChanged fires for setValue as well as for the user's moves, which is why
        // ShowPicture blocks the sliders while it loads them.
        connect(slider, &QSlider::valueChanged, this,
                [this, i](int position) { RunHandler([&] { SliderChanged(i, position); }); });
    }
    CheckBox1 = Place(new QCheckBox("B/W", GroupBox1), "CheckBox1", QRect(12, 216, 80, 18));
    CheckBox2 = Place(new QCheckBox("Invert", GroupBox1), "CheckBox2", QRect(100, 216, 80, 18));

    GroupBox2 = MakeGroup(this, " Select ", QRect(8, 270, 205, 44));
    RadioButton1 =
        Place(new QRadioButton("Camera 1", GroupBox2), "RadioButton1", QRect(12, 18, 80, 18));
    RadioButton2 =
        Place(new QRadioButton("Camera 2", GroupBox2), "RadioButton2", QRect(100, 18, 80, 18));
    // Checked before the toggled connections further down exist, so construction triggers no load
    // from a camera.
    RadioButton1->setChecked(true);

    GroupBox3 = MakeGroup(this, " Histogram ", QRect(8, 318, 205, 148));
    Image1 = MakeLabel(GroupBox3, "Image1", "", QRect(5, 18, 195, 100));
    Image1->setScaledContents(true);
    CheckBox3 = Place(new QCheckBox("R", GroupBox3), "CheckBox3", QRect(8, 124, 36, 18));
    CheckBox4 = Place(new QCheckBox("G", GroupBox3), "CheckBox4", QRect(44, 124, 36, 18));
    CheckBox5 = Place(new QCheckBox("B", GroupBox3), "CheckBox5", QRect(80, 124, 36, 18));
    CheckBox6 = Place(new QCheckBox("Fill Graph", GroupBox3), "CheckBox6", QRect(116, 124, 84, 18));
    // All four histogram boxes start checked, before their connections, so the first drawing shows
    // every channel filled.
    for (QCheckBox* box : {CheckBox3, CheckBox4, CheckBox5, CheckBox6})
        box->setChecked(true);

    Button1 = MakeButton(this, "Button1", "Reset", QRect(24, 474, 75, 25));
    Button2 = MakeButton(this, "Button2", "OK", QRect(122, 474, 75, 25));

    // toggled also fires on a programmatic setChecked; ShowPicture blocks these two boxes so that
    // loading does not write the picture back.
    for (QCheckBox* box : {CheckBox1, CheckBox2})
        connect(box, &QCheckBox::toggled, this, [this] { RunHandler([this] { BoxChanged(); }); });
    for (QCheckBox* box : {CheckBox3, CheckBox4, CheckBox5, CheckBox6})
        connect(box, &QCheckBox::toggled, this,
                [this] { RunHandler([this] { DrawHistogram(); }); });
    // A switch toggles both radios; only the one becoming checked reloads, so each switch loads
    // and draws once.
    for (QRadioButton* radio : {RadioButton1, RadioButton2})
        connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                RunHandler([this] {
                    ShowPicture();
                    DrawHistogram();
                });
        });
    connect(Button1, &QPushButton::clicked, this, [this] {
        RunHandler([this] {
            ResetPicture();
            DrawHistogram();
        });
    });
    // The main window learns of every close, by this button or any other road, from the close
    // itself.
    connect(Button2, &QPushButton::clicked, this, &QDialog::close);
    common::OnWindowClosed(*this, *this, [this] { RunHandler([this] { FormClose(); }); });
    FitWidthToTitle(*this);
}

int TmsrVideoEnhancementsForm::SelectedCamera() const
{
    // Any state other than RadioButton2 checked counts as camera 1.
    return RadioButton2->isChecked() ? 2 : 1;
}

VideoComponent* TmsrVideoEnhancementsForm::Selected()
{
    return m_host != nullptr ? m_host->Camera(SelectedCamera()) : nullptr;
}

void TmsrVideoEnhancementsForm::ShowLabel(std::size_t slider, int position)
{
    Labels[slider]->setText(QString(kSliders[slider].caption) + " " + QString::number(position));
}

void TmsrVideoEnhancementsForm::SliderChanged(std::size_t slider, int position)
{
    ShowLabel(slider, position);
    // Without a camera only the label and the histogram change. Otherwise the read, change and
    // write keeps the other fields: moving contrast to 40 leaves brightness as the camera had it.
    if (VideoComponent* camera = Selected()) {
        VideoPicture picture = camera->Picture();
        PictureValue(picture, slider) = position;
        camera->SetPicture(picture);
    }
    DrawHistogram();
}

void TmsrVideoEnhancementsForm::BoxChanged()
{
    if (VideoComponent* camera = Selected()) {
        VideoPicture picture = camera->Picture();
        // Both boxes are read every time, so toggling either one writes both flags.
        picture.grayScale = CheckBox1->isChecked();
        picture.invertColors = CheckBox2->isChecked();
        camera->SetPicture(picture);
    }
    DrawHistogram();
}

void TmsrVideoEnhancementsForm::ShowPicture()
{
    VideoComponent* camera = Selected();
    if (camera == nullptr)
        return;
    VideoPicture picture = camera->Picture();
    for (std::size_t i = 0; i < 4; ++i) {
        // Each blocker lasts one loop pass. The slider clamps to its range, so the label shows
        // value() rather than the picture's number: a brightness of 300 shows as 256.
        const QSignalBlocker quiet(TrackBars[i]);
        TrackBars[i]->setValue(PictureValue(picture, i));
        ShowLabel(i, TrackBars[i]->value());
    }
    const QSignalBlocker quietGray(CheckBox1);
    const QSignalBlocker quietInvert(CheckBox2);
    CheckBox1->setChecked(picture.grayScale);
    CheckBox2->setChecked(picture.invertColors);
}

void TmsrVideoEnhancementsForm::ResetPicture()
{
    VideoComponent* camera = Selected();
    if (camera == nullptr)
        return;
    VideoPicture picture = camera->Picture();
    // Only the six adjustment fields are reset; any other field of the picture keeps the value
    // just read.
    picture.brightness = picture.contrast = picture.saturation = picture.hue = 0;
    picture.grayScale = picture.invertColors = false;
    camera->SetPicture(picture);
    // Brings the controls to the zeroed picture with their signals blocked, so the reset is
    // written once.
    ShowPicture();
}

void TmsrVideoEnhancementsForm::DrawHistogram()
{
    HistogramChoices choices;
    choices.red = CheckBox3->isChecked();
    choices.green = CheckBox4->isChecked();
    choices.blue = CheckBox5->isChecked();
    choices.fill = CheckBox6->isChecked();
    // Without a host, or when the host has no frame, the histogram is drawn from an empty
    // FrameBitmap.
    const FrameBitmap* source =
        m_host != nullptr ? m_host->HistogramSource(SelectedCamera()) : nullptr;
    // m_histogram keeps the drawn picture for HistogramImage; ToPixmap copies its pixels, so
    // Image1 does not depend on it.
    m_histogram = scanner::DrawHistogram(source != nullptr ? *source : FrameBitmap{}, choices);
    Image1->setPixmap(ToPixmap(m_histogram));
}

void TmsrVideoEnhancementsForm::FormClose()
{
    // The picture is made again by the next show; a closed window keeps none.
    m_histogram = FrameBitmap{};
    Image1->clear();
}

void TmsrVideoEnhancementsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shows that come from the window system, such as a restore, are spontaneous and skip the
    // reload; a show() call reloads the controls and redraws the histogram.
    if (!event->spontaneous())
        RunHandler([this] {
            ShowPicture();
            DrawHistogram();
        });
}

} // namespace scanner
