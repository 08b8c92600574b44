#pragma once

#include <functional>
#include <optional>

#include <QDialog>

#include "common/ColorSettingsFile.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace shared {

// What the colour window works on and the ways of the program that shows it. The builder and
// the scanner share the window; the scanner's variant differs only where `scannerLayout` says.
struct ColorWindowSetup {
    common::ColorSettingsRecord* colors = nullptr; // edited in place; outlives the window
    std::function<void()> load;          // reads the colour file into *colors (shows its own box)
    std::function<void()> save;          // writes *colors to the colour file (shows its own box)
    std::function<void()> applySpecular; // after the Surface's Level changed; may be empty
    // After each change the user makes (and after a show reloaded the file), with the Surface
    // as it was before; the program decides whether that change matters to it. May be empty.
    std::function<void(const common::ColorEntity& surfaceBefore)> surfaceChanged;
    // Follows the "Remove Background Gradient" box from the window's creation on, for the view's
    // paint (common::BackgroundGradientRemoved); the record's Background option changes only
    // when the window closes. Outlives the window; may be null.
    std::optional<bool>* gradientRemovedBox = nullptr;
    // The scanner's window: the Alpha and Shine rows are hidden, the fourth slider keeps the
    // Guides' and the Surface's alpha, the fifth writes nothing, every entity shows its own
    // alpha and level, and Default gives a white Line and a translucent Surface.
    bool scannerLayout = false;
};

// The "Color Settings" window: one entity at a time on five sliders (red, green, blue, alpha,
// specular level). Created once; every show reloads the colour file and every close writes
// it. The view reads the record on each repaint, so a change shows at once.
class TgtColorSettingsForm : public QDialog {
public:
    explicit TgtColorSettingsForm(const ColorWindowSetup& setup, QWidget* parent = nullptr);

    void FormCreate();
    void FormShow();
    virtual void FormClose();
    void ComboBox1Change();
    void ShowEntityColor();
    void TrackBar1Change();
    void TrackBar2Change();
    void TrackBar3Change();
    void TrackBar4Change();
    void TrackBar5Change();
    void Button2Click();

    // Entities in the order of ComboBox1's items.
    enum Entity { Points = 0, Line = 1, Guides = 2, Background = 3, Surface = 4 };

    QComboBox* ComboBox1 = nullptr;
    QSlider *TrackBar1 = nullptr, *TrackBar2 = nullptr, *TrackBar3 = nullptr, *TrackBar4 = nullptr,
            *TrackBar5 = nullptr;
    QLabel *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr, *Label9 = nullptr,
           *Label10 = nullptr;
    QCheckBox* CheckBox1 = nullptr; // "Remove Background Gradient"; the view's paint may read it
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    common::ColorEntity* Selected();
    // Runs `change`, then tells surfaceChanged what the Surface was before it.
    template <class Change> void WatchSurface(Change&& change);

    ColorWindowSetup m_setup;
};

} // namespace shared
