#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QSlider;

namespace builder {

class BuilderHost;
struct BuilderState;

// The "Cut Through View" window: a slider moves the near plane of the view box through the
// model, from in front of it (position 0) to its back. The slider keeps its position while the
// window is hidden, and closing the window leaves the depth range as it is (Reset View restores
// it). It is created at start-up and shown from View > Cut Through View. It reads the scan's
// rows from `state`; `host`, the main window and also `parent`, moves the planes. Both outlive
// the window.
class TctvCutThroughViewForm : public QDialog {
public:
    TctvCutThroughViewForm(BuilderState& state, BuilderHost& host, QWidget* parent);

    void FormCreate();
    void FormShow();
    void TrackBar1Change();
    void Button1Click(); // "OK"
    void Button2Click(); // "Reset"

    QSlider* TrackBar1 = nullptr; // 0 .. 2 x RowCount - 1
    QLabel* Label1 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    BuilderState& m_state;
    BuilderHost& m_host;
};

} // namespace builder
