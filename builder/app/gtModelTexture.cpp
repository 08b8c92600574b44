/*
 * Loads pictures into the view's texture slots and keeps the model texture, the state and the
 * window in step. A load reads a picture, fits it into a buffer and uploads it. For the model slot
 * it also stores the buffer in the state, writes the picture to "data/tp" and derives the texture
 * size and coordinates. A model file's colour map goes through the same steps. Each adjustment
 * reads "data/tp" back, then applies the state's row flip, column flip and radial shift in that
 * order. So a picture must have been kept there before any adjustment, and every stage is reported
 * through the host.
 */
#include "builder/app/gtModelTexture.h"

#include <cstdint>
#include <vector>

#include "builder/app/PictureFiles.h"
#include "builder/app/gtModelView.h"
#include "builder/core/clsNativeSaveModelPM.h"
#include "builder/core/gtSurfaceNormalsPM.h"
#include "common/MessageSink.h"
#include "common/RunGuarded.h"
#include "common/qt/QtConvert.h"

using namespace common;

namespace builder {

namespace {

// 2π: the radius factor below is the radius whose circumference is the picture's width, so 1000
// pixels give about 159.15.
constexpr double kTwoPi = 6.283185307179586;

} // namespace

TgtModelTexture::TgtModelTexture(BuilderState& state, TgtModelView& view, ModelTextureHost& host,
                                 const BuilderServices& services)
    : m_state(state), m_view(view), m_host(host), m_services(services)
{
}

bool TgtModelTexture::LoadTextureSlot(const QString& fileName, int slot, bool isBitmap)
{
    // Returns false so that each failure path ends in one `return loadFailed(...)`, with the
    // reason in the host's failure report.
    const auto loadFailed = [this](const std::string& reason) {
        m_host.ShowFailure("Texture Loading Failed", reason);
        return false;
    };
    try {
        // A size of 0 means `slot` has no buffer, and nothing is read.
        const int32_t side = TextureSlotSize(slot);
        if (side == 0)
            return loadFailed("There is no texture slot " + std::to_string(slot) + ".");
        const Result<RgbPicture> read = ReadPicture(fileName, isBitmap);
        if (!read.status.ok)
            return loadFailed(read.status.message);
        const RgbPicture picture = PictureForSlot(read.value, slot);
        // The slot keeps what it held until the new picture is known to fit and is uploaded.
        std::vector<uint8_t> buffer;
        if (!CopyPictureIntoBuffer(picture, side, buffer))
            return loadFailed("The picture does not fit its texture buffer.");
        // An upload failure shows a plain error box, not the host's failure report, so status
        // panel 2 is left as it was.
        if (!m_view.UploadSlotBuffer(slot, buffer)) {
            m_services.messages->ShowMessage("Texture Initialization Failed", MessageIcon::Error);
            return false;
        }
        // The other slots stop here; only the model slot touches the state and the host.
        if (slot != kModelTextureSlot)
            return true;
        m_state.TextureBuffer4 = std::move(buffer);
        // "data/tp" must hold this picture before the adjustment below, which reads it back
        // instead of using `picture`.
        if (const Status kept = KeepLoadedPicture(picture); !kept.ok)
            return loadFailed(kept.message);
        TextureHeader& texture = m_state.store.texture;
        texture.TextureWidth = picture.width;
        texture.TextureHeight = picture.height;
        texture.TextureRadiusFactor = picture.width / kTwoPi;
        // Reports the scan's camera angle to the host as the new texture angle.
        m_host.ReportTextureAngle(m_state.store.header.CameraAngle);
        ComputeCylindricalTexCoords(m_state.store, m_state.measures);
        m_host.ShowTextureChecks(true);
        // The adjustment uploads the model slot a second time, now with the flips and the angle
        // from the state.
        AdjustTexture();
        m_host.RefreshDrawData();
        return true;
    } catch (const std::exception& e) {
        return loadFailed(e.what());
    }
}

bool TgtModelTexture::ChooseAndLoadTexture(QWidget* dialogParent, int slot,
                                           const QString& initialFolder,
                                           const std::function<bool()>& mayLoad)
{
    FileDialogSetup setup;
    setup.title = "Load Texture";
    setup.filter = "bmp Texture (*.bmp);;jpg Texture (*.jpg)";
    setup.initialFolder = initialFolder;
    const std::optional<QString> chosen = m_services.dialogs->ChooseOpenFile(dialogParent, setup);
    if (!chosen)
        return false;
    // ".bmp" and ".BMP" mark a bitmap; ".jpg" or ".JPG" read as JPEG; any other spelling, such as
    // ".Bmp", returns false without a message.
    const QString extension = ExtensionOf(*chosen);
    const bool bitmap = extension == ".bmp" || extension == ".BMP";
    if (!bitmap && extension != ".jpg" && extension != ".JPG")
        return false;
    // Asked only once a usable picture was chosen; an empty function lets the load go ahead.
    if (mayLoad && !mayLoad())
        return false;
    try {
        // The name is recorded before the load, so it stays set even when the load then fails.
        if (slot == kModelTextureSlot)
            m_state.store.texture.TextureFileName = ToStdString(*chosen);
        // The load reports its own failures.
        return LoadTextureSlot(*chosen, slot, bitmap);
    } catch (const std::exception& e) {
        m_host.ShowFailure("Texture Loading Failed", e.what());
        return false;
    }
}

Result<bool> TgtModelTexture::ApplyModelTexture()
{
    TextureHeader& texture = m_state.store.texture;
    RgbPicture picture;
    std::vector<uint8_t> buffer;
    // The copy runs only when the colour map gave a picture, and it uses the model texture's fixed
    // buffer size rather than a slot size.
    if (!PictureFromColorMap(m_state.store.colorMap, texture.TextureWidth, texture.TextureHeight,
                             picture) ||
        !CopyPictureIntoBuffer(picture, kModelTextureBufferSize, buffer)) {
        m_services.messages->ShowMessage("KMF Texture Initialization Failed", MessageIcon::Error);
        // False with an ok status: the box has already been shown, and the caller can tell this
        // case from a "data/tp" write failure.
        return {false, Status::Ok()};
    }
    if (!m_view.UploadSlotBuffer(kModelTextureSlot, buffer)) {
        m_services.messages->ShowMessage("KMF Texture Initialization Failed", MessageIcon::Error);
        return {false, Status::Ok()};
    }
    m_state.TextureBuffer4 = std::move(buffer);
    if (const Status kept = KeepLoadedPicture(picture); !kept.ok)
        return {false, kept};
    // Mode 1 marks decal and mode 2 modulate; any other value only unhides the texture and leaves
    // the mode marks as they are.
    if (texture.TextureMode == 1 || texture.TextureMode == 2)
        m_host.ShowTextureChecks(texture.TextureMode == 1);
    else
        m_host.ShowTextureUnhidden();
    // The texture of a model file already carries the flips and the shift it was saved with.
    m_state.store.header.CameraAngle = 0;
    // These are reset to zero and no flips, so the adjustment below does not apply again what the
    // file's texture already carries.
    m_state.TextureAngle = 0;
    m_state.TextureRowsFlipped = false;
    m_state.TextureColumnsFlipped = false;
    m_host.ReportModelFileTexture(texture.TextureHeight, texture.TextureVerticalOffset);
    ComputeCylindricalTexCoords(m_state.store, m_state.measures);
    AdjustTexture();
    return {true, Status::Ok()};
}

void TgtModelTexture::AdjustTexture()
{
    // Any failed status from the adjustment ends in the host's failure report with its message.
    if (const Status adjusted = StatusOf([this] { return AdjustModelTexture(); }); !adjusted.ok)
        m_host.ShowFailure("Texture Adjustment Failed", adjusted.message);
}

Status TgtModelTexture::AdjustModelTexture()
{
    m_host.ShowStatus(1, " Reloading Texture");
    // Every adjustment starts again from the texture as it was loaded.
    Result<RgbPicture> loaded = ReadPicture(ToQString(m_state.DataRoot + "data/tp"), true);
    if (!loaded.status.ok)
        return loaded.status;
    RgbPicture& picture = loaded.value;
    // The row flip comes first, then the column flip, then the radial shift.
    if (m_state.TextureRowsFlipped) {
        m_host.ShowStatus(1, " Texture Vertical Flip");
        FlipRows(picture);
    }
    if (m_state.TextureColumnsFlipped) {
        m_host.ShowStatus(1, " Texture Horizontal Flip");
        FlipColumns(picture);
    }
    // At angle 0 no shift is applied, and TextureShift keeps the value it had.
    if (const int angle = m_state.TextureAngle; angle != 0) {
        m_host.ShowStatus(1, " Adjusting Radial Texture Position on Model");
        m_state.store.texture.TextureShift = RadialShift(picture.width, angle);
        ShiftColumns(picture, m_state.store.texture.TextureShift);
    }
    std::vector<uint8_t> buffer;
    if (!CopyPictureIntoBuffer(picture, kModelTextureBufferSize, buffer))
        return Status::Fail("The texture does not fit its texture buffer.");
    // The view would show the old texture over coordinates computed for the new one.
    if (!m_view.UploadSlotBuffer(kModelTextureSlot, buffer))
        return Status::Fail("The view did not take the adjusted texture.");
    // The buffer reaches the state only after the upload has succeeded.
    m_state.TextureBuffer4 = std::move(buffer);
    ComputeCylindricalTexCoords(m_state.store, m_state.measures);
    // A display list is compiled again when the tool window closes; until then the model is
    // drawn immediately with the new coordinates.
    if (m_state.gl.mode.VertexArrayMode || m_state.gl.mode.VboMode)
        m_host.RefreshDrawData();
    // Display-list mode recompiles when the tool window closes, so only the vertex-array and VBO
    // paths were refreshed above.
    m_host.ShowStatus(1, " Texture Adjustment Completed");
    return Status::Ok();
}

// Holds the unflipped, unshifted picture that every later adjustment starts from.
Status TgtModelTexture::KeepLoadedPicture(const RgbPicture& picture) const
{
    // Written again with every texture loaded, and read back by every adjustment.
    return WritePicture(picture, ToQString(m_state.DataRoot + "data/tp"), true, 0,
                        FileSync::Scratch);
}

} // namespace builder
