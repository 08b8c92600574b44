#pragma once

#include <cstdint>
#include <vector>

#include "builder/app/BuilderHost.h"
#include "builder/app/gtToolWindowParts.h"
#include "common/RunGuarded.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;

namespace builder {

// The "Adjustments" window: rebuilds the current scan-built model from the raw values kept in
// the point grid with another camera angle or turntable centre, with or without gap patching and
// mirrored in frame order, and undoes back to the settings the window was shown with. It is
// created at start-up and shown from Edit > Adjustments. It changes the model in `state`;
// `host`, the main window, rebuilds it, shows the status texts and the errors. `parent` is the
// main window; all three outlive the window.
class TafAdjustmentsForm : public TgtToolWindow {
public:
    TafAdjustmentsForm(BuilderState& state, BuilderHost& host, QWidget* parent);

    void FormCreate();
    void FormShow() override;
    void FormClose() override;
    void Button1Click(); // "Close"
    void Button2Click(); // "Apply"
    void Button3Click(); // "Undo"
    void TrackBar1Change();
    void TrackBar2Change();
    void CheckBox1Click();
    void CheckBox2Click();

    // The model the last apply was made on is gone (another model was built, opened or
    // closed): Undo has nothing left to restore.
    void ForgetUndo();
    // The main window's rebuild reached `percent`; the bar shows it while this window's own
    // rebuild runs and ignores rebuilds others asked for.
    void ShowRebuildProgress(int percent);

    bool AdjustPending = false; // a control changed since the last apply or undo
    bool AdjustApplied = false; // an apply ran since the window was shown

    // The settings remembered at show.
    int SavedCameraAngle = 1;
    int SavedCenterMark = 1;
    bool SavedPatchData = true;
    bool SavedReverseData = false;

    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr, *GroupBox3 = nullptr,
              *GroupBox4 = nullptr;
    QSlider *TrackBar1 = nullptr, *TrackBar2 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

private:
    void SaveAdjustments();
    void RestoreAdjustments();
    void SetStatus(const QString& text);
    void Rebuild();
    void KeepRawValues();
    void PutBackRawValues();
    common::GuardedRunner Guarded{[this](const std::string& text) {
        m_rebuilding = false;
        m_host.HandleAppException(text);
    }};

    bool m_rebuilding = false; // the main window's rebuild progress belongs to this window
    // The scan header's own values at show; the sliders cannot show every one of them (the
    // scanner's angle reaches 90, a centre may be 0), so Undo puts these back.
    int32_t m_shownCameraAngle = 0;
    int32_t m_shownCenterMark = 0;

    // The raw values of the point grid as they were before the first apply since the show.
    // Taking the patch out also takes made-up values out of the raw values and leaves the
    // blended ones as they are; Undo puts these back so the model of the show returns whole.
    struct RawCell {
        double Raw;
        uint8_t RawFilledInFrame, RawFilledAcrossFrames, PatchedValue;
    };
    std::vector<RawCell> m_rawAtShow;
};

} // namespace builder
