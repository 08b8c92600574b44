#pragma once

#include <functional>

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace builder {

// "Rendering Preferences": shows the frame rate, sets the repaint interval and chooses one of
// the four render modes. The main window owns the timer and the draw paths; this window tells
// it through the hooks below.
class TdpDisplayPreferencesForm : public QDialog {
public:
    struct Hooks {
        std::function<int()> repaintInterval; // ms
        std::function<void(int ms)> setRepaintInterval;
        std::function<int()> loadRenderMode;   // reads the "dp" file
        std::function<void()> saveRenderMode;  // writes the "dp" file
        std::function<void()> applyRenderMode; // ComboBox1's item changed
    };

    explicit TdpDisplayPreferencesForm(QWidget* parent = nullptr);

    // Connects the window to the main window and runs FormCreate.
    void Attach(Hooks hooks);

    void FormCreate();
    void TrackBar1Change();
    void ComboBox1Change();
    // Runs whenever the window closes: OK, Escape or the frame's close button.
    void FormClose();

    QLabel* Label1 = nullptr;     // "FPS", then the frame-rate text
    QSlider* TrackBar1 = nullptr; // 1 .. 1000; repaint interval = 1001 - position ms
    QLabel* Label2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;

    // The render mode the list shows (0 .. 3; -1: none).
    int ChosenRenderItem() const;
    // The main window applied `item`: it is the mode the list goes back to.
    void RenderItemApplied(int item);
    // The user refused the chosen mode: the list shows the last applied one again, without
    // applying it.
    void ShowLastRenderItem();

    int LastRenderItem = 0; // the combo index last applied

private:
    Hooks m_hooks;
};

} // namespace builder
