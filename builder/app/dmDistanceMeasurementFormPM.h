#pragma once

#include <cstdint>

#include "builder/app/BuilderHost.h"
#include "builder/app/gtToolWindowParts.h"
#include "common/RunGuarded.h"
#include <QString>

namespace common {
class MessageSink;
}
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace builder {

// The text appended to lengths shown in `unit` (1 points, 2 millimetres, 3 inches): " Points",
// " mm" or a blank and a double quote; empty for any other value.
QString UnitTextOf(int32_t unit);

// The "Distance Measurement" window. While it is open, Ctrl-clicks on the model pick two
// points (the main window picks them) and the model scene writes their distance, scaled and
// with the unit's text, into `Label3`. The window keeps the conversion factor and the unit in
// the "dm" settings file, and has a second editor for the isolation limits. It is created at
// start-up (after the Delete Surfaces window) and shown from View > Distance.
//
// The scale and the unit are the store's `DistanceScale` and `DistanceUnit`; the file is written
// on close only when the factor or the unit was edited. `state` holds the store, the picked
// points and the limits; `host` is the main window, also `parent`. They and `messages` outlive
// the window.
class TdmDistanceMeasurementForm : public TgtToolWindow {
public:
    TdmDistanceMeasurementForm(BuilderState& state, BuilderHost& host,
                               common::MessageSink& messages, QWidget* parent);

    void FormCreate();
    void FormShow() override;
    void FormClose() override;
    // A key typed into the factor box: true lets it through. Only backspace, the digits and
    // one decimal separator "." pass; any other key is refused with a warning box.
    bool Edit1KeyPress(QChar key);
    void ComboBox1Change(); // the unit
    void ComboBox2Change(); // the limit TrackBar1 edits
    void Button1Click();    // "Close"
    void Button2Click();    // "Apply": the factor box becomes the scale
    void Button3Click();    // "Reset All"
    void Button4Click();    // "Apply": the limit

    // Writes `distance` (already scaled) into Label3.
    void ShowDistance(double distance);

    QString DistanceUnitText;     // appended to every length shown
    bool DistanceChanged = false; // the factor or the unit was edited since create or close

    QLineEdit* Edit1 = nullptr;     // "Conversion Factor"
    QComboBox* ComboBox1 = nullptr; // "Unit"
    QPushButton* Button2 = nullptr;
    QLabel* Label3 = nullptr; // "Distance"
    QComboBox* ComboBox2 = nullptr;
    QSlider* TrackBar1 = nullptr;
    QPushButton *Button3 = nullptr, *Button4 = nullptr, *Button1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct DistanceSetting {
        double scale;
        int32_t unit;
    };

    // The unit list, the unit text and the factor box from the store's scale and unit.
    void ShowDistanceSettings();
    // Marks the model unsaved when the scale or the unit differ from `before`.
    void NoteModelEdit(const DistanceSetting& before);
    common::GuardedRunner Guarded{
        [this](const std::string& text) { m_host.HandleAppException(text); }};

    common::MessageSink& m_messages;
};

} // namespace builder
