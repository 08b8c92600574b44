#pragma once

#include <cstdint>

#include "builder/app/BuilderHost.h"
#include "builder/app/gtToolWindowParts.h"
#include "common/RunGuarded.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

namespace builder {

// The "Adjust Texture" window: turns the model texture round the model (radial angle), moves
// it up or down (vertical offset) and flips it, applied through the main window's
// AdjustTexture. It is created at start-up and shown from Appearence > Texture > Settings while
// a textured model is shown. Its controls write the angle, the flips and the offset into the
// shared state at once, where the main window reads them when it adjusts the texture. `host`
// owns the model and the texture, shows the status texts and errors; `parent` is the main
// window.
class TtaTextureAdjustmentForm : public TgtToolWindow {
public:
    TtaTextureAdjustmentForm(BuilderState& state, BuilderHost& host, QWidget* parent);

    void FormCreate();
    void FormShow() override;
    void FormClose() override;
    void Button1Click(); // "Close"
    void Button2Click(); // "Apply"
    void TrackBar1Change();
    void TrackBar2Change();

    // The settings of a texture that a model file brought: radial angle 0, the vertical bar
    // ranging over the texture's height either way at `offset` (clipped to that range, and the
    // clipped value written back as the model's offset), both flips off.
    void ShowModelFileTexture(int32_t textureHeight, int32_t offset);
    // Shows radial angle `angle` (clipped to 0 .. 360) and keeps it in the state.
    void ShowAngle(int angle);

    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    QSlider* TrackBar1 = nullptr;   // radial angle, 0 to 360 degrees
    QSlider* TrackBar2 = nullptr;   // vertical offset in texture pixels
    QCheckBox* CheckBox1 = nullptr; // "Horizontal": reverses the rows
    QCheckBox* CheckBox2 = nullptr; // "Vertical": reverses the columns
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

private:
    void SetVerticalRange(int32_t textureHeight);
    common::GuardedRunner Guarded{
        [this](const std::string& text) { m_host.HandleAppException(text); }};
};

} // namespace builder
