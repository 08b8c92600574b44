#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QString>

#include "builder/app/gtBuilderServicesPM.h"
#include "builder/commands/BuilderState.h"
#include "builder/core/ModelTextureBuffers.h"
#include "common/Status.h"

class QWidget;

namespace builder {

class TgtModelView;

// What the model texture asks of the window that holds it: the status bar, the Texture menu's
// marks and the notifications the Adjust Texture window listens to.
class ModelTextureHost {
public:
    // Shows `text` in status panel `panel` (0, 1 or 2) at once.
    virtual void ShowStatus(int panel, const QString& text) = 0;
    // A failed command: `reason` in status panel 2, then `boxText` in an error box.
    virtual void ShowFailure(const char* boxText, const std::string& reason) = 0;
    // Builds the active draw path again at the next paint.
    virtual void RefreshDrawData() = 0;
    // The texture shown, as a decal (`decal`) or modulating the surface.
    virtual void ShowTextureChecks(bool decal) = 0;
    // The texture shown; the mode marks stay as they are.
    virtual void ShowTextureUnhidden() = 0;
    // A loaded picture became the model texture, turned by the scan's camera angle `angle`.
    virtual void ReportTextureAngle(int angle) = 0;
    // A model file brought its texture, `textureHeight` pixels high and moved by `offset`.
    virtual void ReportModelFileTexture(int32_t textureHeight, int32_t offset) = 0;

protected:
    ~ModelTextureHost() = default;
};

// The view's textures: the four logo and environment slots and the model texture. The model
// texture's pixels go to the state (BuilderState::TextureBuffer4) and, before any flip or shift,
// to the BMP "data/tp" of the data root.
class TgtModelTexture {
public:
    // `view` uploads the buffers; `services` gives the dialogs and the message boxes. All
    // outlive this object.
    TgtModelTexture(BuilderState& state, TgtModelView& view, ModelTextureHost& host,
                    const BuilderServices& services);

    // Reads a BMP (`isBitmap`) or JPEG picture into slot `slot`'s buffer and uploads it to the
    // slot's texture; true when both succeeded. A picture that cannot be read, has no pixels or
    // is larger than the slot's buffer either way shows "Texture Loading Failed"; a failed
    // upload "Texture Initialization Failed"; both return false and leave the slot as it was.
    // For slot 4 it then keeps the upside-down picture as "data/tp", takes its size as the
    // texture size, has the Adjust Texture window take the scan's camera angle as the texture
    // angle, computes the texture coordinates, shows the texture as a decal and adjusts it.
    bool LoadTextureSlot(const QString& fileName, int slot, bool isBitmap);
    // Asks for a texture picture with the "Load Texture" dialog (starting in `initialFolder`
    // when given) and loads it into `slot`. Only the extensions ".bmp", ".BMP" (bitmaps), ".jpg"
    // and ".JPG" (JPEG) are taken, exactly so; a cancelled dialog or another extension does
    // nothing. `mayLoad`, asked once a picture was chosen, can still refuse it. True when the
    // picture was loaded.
    bool ChooseAndLoadTexture(QWidget* dialogParent, int slot, const QString& initialFolder,
                              const std::function<bool()>& mayLoad);
    // Takes over the texture a model file brought (store.colorMap, store.texture): the model
    // texture, "data/tp", the menu marks of its mode and the Adjust Texture window's settings
    // (angle 0, the file's vertical offset, no flips), with the camera angle set to 0. A texture
    // that does not fit the buffer or fails to upload shows "KMF Texture Initialization Failed"
    // and is not taken over (value false, status ok). Fails when "data/tp" cannot be written;
    // the model file is then not shown.
    common::Result<bool> ApplyModelTexture();
    // Builds the model texture again from "data/tp" with the flips and the radial angle in the
    // state (the Adjust Texture window's settings), uploads it and computes the texture
    // coordinates. A failure (also of the upload) shows its reason in status panel 2 and
    // "Texture Adjustment Failed" in a box.
    void AdjustTexture();

private:
    common::Status AdjustModelTexture();
    // Keeps `picture` as the model texture's "data/tp" of the data root.
    common::Status KeepLoadedPicture(const RgbPicture& picture) const;

    BuilderState& m_state;
    TgtModelView& m_view;
    ModelTextureHost& m_host;
    const BuilderServices& m_services;
};

} // namespace builder
