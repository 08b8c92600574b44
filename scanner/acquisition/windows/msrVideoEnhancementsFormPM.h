#pragma once

#include <array>

#include <QDialog>

#include "scanner/acquisition/compute/msrFrameBitmap.h"
#include "scanner/acquisition/video/msrVideoComponent.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QShowEvent;
class QSlider;

namespace scanner {

class EnhancementsHost;

// "Video Enhancements": the picture adjustments of camera 1 or camera 2, which go to the
// selected camera's component, and the live histogram of that camera's frames.
class TmsrVideoEnhancementsForm : public QDialog {
    Q_OBJECT
public:
    explicit TmsrVideoEnhancementsForm(QWidget* parent = nullptr);

    // Null: the controls change nothing and the histogram stays black.
    void SetHost(EnhancementsHost* host) { m_host = host; }
    // Counts the selected camera's last frame and shows the picture in Image1 (black without a
    // running source).
    void DrawHistogram();
    // The selected camera: 1 or 2.
    int SelectedCamera() const;
    // The last histogram picture drawn (256 x 256); empty while the window is closed.
    const FrameBitmap& HistogramImage() const { return m_histogram; }

    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr, *GroupBox3 = nullptr;
    // Brightness, contrast, saturation and hue, each with the label above it.
    std::array<QSlider*, 4> TrackBars{};
    std::array<QLabel*, 4> Labels{};
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr; // "B/W", "Invert"
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr;
    QLabel* Image1 = nullptr;
    QCheckBox *CheckBox3 = nullptr, *CheckBox4 = nullptr, *CheckBox5 = nullptr,
              *CheckBox6 = nullptr;                     // "R", "G", "B", "Fill Graph"
    QPushButton *Button1 = nullptr, *Button2 = nullptr; // "Reset", "OK"

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Whatever closed the window: the histogram picture goes.
    void FormClose();
    void SliderChanged(std::size_t slider, int position);
    void BoxChanged();
    // Sliders, labels and boxes from the selected camera's picture.
    void ShowPicture();
    void ResetPicture();
    void ShowLabel(std::size_t slider, int position);
    VideoComponent* Selected();

    EnhancementsHost* m_host = nullptr;
    FrameBitmap m_histogram;
};

} // namespace scanner
