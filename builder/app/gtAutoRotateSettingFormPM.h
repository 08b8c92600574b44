#pragma once

#include <QDialog>

#include "common/SettingsSaveReport.h"

namespace common {
class MessageSink;
}
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

namespace builder {

struct ResourceStore;

// The "Auto Rotate Model Settings" window: the axis, the interval (ms) and the angle step
// (tenths of a degree on the slider) of the view's auto-rotation, kept in the "ar" file of
// `store`. Created once (loading the file); every close writes the file. The view's timer
// reads the values on each tick, so a change acts at once. `store` and `messages` outlive the
// window. What writing the file came to goes to `reportSave`; without one the window shows the
// box of a failure itself.
class TgtAutoRotateSettingForm : public QDialog {
public:
    TgtAutoRotateSettingForm(ResourceStore& store, common::MessageSink& messages,
                             common::SettingsSaveReport reportSave, QWidget* parent = nullptr);

    void FormCreate();
    void FormClose();
    void TrackBar1Change();
    void TrackBar2Change();
    void RadioButton1Click();

    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr;
    QSlider* TrackBar1 = nullptr; // interval, 1 .. 1000 ms
    QSlider* TrackBar2 = nullptr; // step, 1 .. 250 tenths of a degree
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    ResourceStore& m_store;
    common::MessageSink& m_messages;
    common::SettingsSaveReport m_reportSave;
};

} // namespace builder
