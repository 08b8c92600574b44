#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QString>

#include "common/BoxStatus.h"
#include "common/Status.h"

class QWidget;

namespace builder {

// What the builder's tool windows ask of the main window, which owns the view and the model
// and implements this. The windows change the shared state (BuilderState) themselves and call
// these for the work only the view's owner can do.
class BuilderHost {
public:
    // The program's exception handler: shows `text` and then every pending OpenGL error.
    virtual void HandleAppException(const std::string& text) = 0;
    // Shows `text` in status panel `panel` (0, 1 or 2) at once.
    virtual void ShowStatus(int panel, const QString& text) = 0;

    // Builds the active draw path again at the next paint.
    virtual void RefreshDrawData() = 0;
    // The isolation limits back to their defaults around the current model.
    virtual void ResetIsolationLimits() = 0;
    // Rebuilds the model from the grid after the Smooth Surfaces or Adjustments window changed
    // it; failures are shown, not returned.
    virtual void RebuildAfterSmoothing() = 0;
    virtual void RebuildAfterAdjustments() = 0;
    // The window changed what a save would write: the model is unsaved again. Every edit says so
    // through this one call.
    virtual void MarkModelEdited() = 0;
    // Moves the near and far planes of the view box.
    virtual void SetDepthRange(int32_t nearPlane, int32_t farPlane) = 0;

    // Builds the model texture again with the state's angle and flips.
    virtual void AdjustTexture() = 0;
    // Asks for a picture and loads it into texture slot `slot`; `mayLoad` (empty: always yes)
    // can still refuse the chosen picture. True when it was loaded; failures are shown.
    virtual bool ChooseAndLoadTexture(QWidget* dialogParent, int slot, const QString& initialFolder,
                                      const std::function<bool()>& mayLoad) = 0;
    // Sends the state's material to the view.
    virtual void ApplyMaterial() = 0;
    // Gloss on or off, with the menu marks that show it.
    virtual void ToggleGloss() = 0;
    // Sends the surface colours without gloss to the view (gloss already off).
    virtual void ApplyGlossOff() = 0;

    // Stops (off) the view's repaint timer while the window's video work needs the machine, or
    // gives it back (on). The timer runs again only once no road holds the view still either.
    virtual void SetRepaintTimer(bool on) = 0;
    // A settings window wrote its file, or failed to (TgtMainForm::ReportSettingsSave).
    virtual void ReportSettingsSave(common::BoxStatus saved) = 0;

    // Writes the model's normal map as a BMP picture to `file`; fails without a normal grid or
    // when the file cannot be written.
    virtual common::Status SaveNormalMap(const QString& file) = 0;

protected:
    ~BuilderHost() = default;
};

} // namespace builder
