// The main window's roads: opening a scan or a model file, building, rebuilding and closing the
// model, the status texts along the way and the render mode the model is drawn in.
#include "builder/app/gtMainFormPM.h"

#include <QAction>
#include <QLabel>
#include <QTimer>

#include <filesystem>

#include "builder/app/dpDisplayPreferencesFormPM.h"
#include "builder/app/gtBuilderStartUp.h"
#include "builder/app/gtModelFileDialogs.h"
#include "builder/app/gtModelRebuilds.h"
#include "builder/app/ssfSplashScreenFormPM.h"
#include "builder/core/ModelFileRoad.h"
#include "builder/core/gtSurfaceNormalsPM.h"
#include "builder/core/ioFilePakagingPM.h"
#include "builder/core/msrScanBuildRoadPM.h"
#include "builder/core/msrTriangulationPM.h"
#include "builder/core/stnSmoothTriangleNormalsPM.h"
#include "common/DataRoot.h"
#include "common/MessageSink.h"
#include "common/RunGuarded.h"
#include "common/qt/QtConvert.h"

using namespace common;

namespace builder {

void TgtMainForm::SetPanel(int panel, const QString& text)
{
    QLabel* label = StatusPanels[static_cast<std::size_t>(panel)];
    label->setText(text);
    label->repaint();
    emit PanelTextChanged(panel, text);
}

void TgtMainForm::ShowFailure(const char* boxText, const std::string& reason)
{
    SetPanel(2, ToQString(" " + reason));
    m_services.messages->ShowMessage(boxText, MessageIcon::Error);
}

void TgtMainForm::ShowSettingsFailure(const Status& loaded)
{
    if (loaded.ok)
        return;
    SetPanel(2, ToQString(" " + loaded.message));
    if (SplashActive && m_startSettingsFailure.empty())
        m_startSettingsFailure = loaded.message;
}

QString TgtMainForm::PanelText(int panel) const
{
    return StatusPanels[static_cast<std::size_t>(panel)]->text();
}

void TgtMainForm::RoadStatus(const char* splashText, const char* statusText)
{
    SplashStatus(splashText);
    SetPanel(1, statusText);
}

void TgtMainForm::FreeModelData()
{
    FreeIndexList(state.store);
    FreeNormalGrid(state.store);
    FreePointGrid(state.store);
    FreeModel(state.store);
}

void TgtMainForm::ClearEditUndoState()
{
    // Undo of the delete brush and of the surface tools belongs to the model it was made on.
    FreeIndexList(state.store);
    state.FirstPointPicked = false;
    state.SecondPointPicked = false;
    emit ModelReplaced();
}

bool TgtMainForm::UnsavedModel() const
{
    return state.ModelLoaded && !state.ModelSaved;
}

bool TgtMainForm::MayLetModelGo()
{
    if (!UnsavedModel())
        return true;
    switch (AskToSaveModel(*m_services.messages)) {
    case UnsavedModelChoice::SaveFirst:
        SaveModel();
        return false;
    case UnsavedModelChoice::LetGo:
        return true;
    case UnsavedModelChoice::Keep:
        return false;
    }
    return false;
}

void TgtMainForm::OpenScanDialog()
{
    if (!MayLetModelGo())
        return;
    if (const std::optional<QString> chosen = ChooseScanFile(m_services, this, state.DataRoot)) {
        ScanFileName = *chosen;
        OpenScanRoad({}, {});
    }
}

void TgtMainForm::OpenModelDialog()
{
    if (!MayLetModelGo())
        return;
    if (const std::optional<QString> chosen = ChooseModelFile(m_services, this, state.DataRoot)) {
        ModelFileName = *chosen;
        OpenModelRoad({}, {});
    }
}

// The caption names the file only when its model is on screen: a refused file leaves the logo.
void TgtMainForm::ShowModelCaption(const QString& file)
{
    setWindowTitle(state.ModelLoaded ? CaptionWithFile(file) : QString(kNoModelCaption));
}

void TgtMainForm::OpenScanRoad(const QString& splashStart, const QString& splashDone)
{
    try {
        if (!splashStart.isEmpty())
            SplashStatus(splashStart);
        FreeNormalGrid(state.store);
        state.ModelLoaded = false;
        BuildFromScan();
        ShowModelCaption(ScanFileName);
        if (!splashDone.isEmpty())
            SplashStatus(splashDone);
    } catch (const std::exception& e) {
        ShowFailure("Opening RSD File Failed", e.what());
    }
}

void TgtMainForm::OpenModelRoad(const QString& splashStart, const QString& splashDone)
{
    try {
        if (!splashStart.isEmpty())
            SplashStatus(splashStart);
        state.ModelLoaded = false;
        OpenModelFile();
        ShowModelCaption(ModelFileName);
        if (!splashDone.isEmpty())
            SplashStatus(splashDone);
    } catch (const std::exception& e) {
        ShowFailure("Loading KMF File Failed", e.what());
    }
}

void TgtMainForm::BuildFromScan()
{
    gtForceRepaint->stop();
    state.ModelFromKmf = false;
    ModelTextureLoaded = false;
    CloseToolDialogs();
    state.store.header.RawBackupPending = true;
    state.LogoMode = false;
    ResetView();
    ClearEditUndoState();
    ClearSoftenHistory(state.store);
    state.store.SoftenHistoryLength = 0;
    auto failed = [this](const std::string& reason) {
        ShowFailure(kScanBuildFailedText, reason);
        state.LogoMode = true;
        state.ModelLoaded = false;
    };
    RawScanReading reading;
    try {
        const Result<RawScanReading> built =
            BuildModelFromScanFile(state.store, ToPath(ScanFileName), *m_services.messages,
                                   state.measures, [this](int, const BuildStepTexts& texts) {
                                       RoadStatus(texts.splashText, texts.statusText);
                                   });
        if (!built.status.ok) {
            failed(built.status.message);
            return;
        }
        reading = built.value;
        RoadStatus("Preparing to Display 3D Model", " Preparing to Display 3D Model ");
        PrepareDisplayData();
        RoadStatus("Build Completed", " Build Completed ");
    } catch (const std::exception& e) {
        failed(e.what());
        return;
    }
    state.ModelLoaded = true;
    state.ModelSaved = false;
    state.LogoMode = false;
    RoadStatus("Implementing Render Preferences...", "Implementing Render Preferences...");
    ApplyRenderMode();
    RoadStatus("Build Completed", " Build Completed ");
    Panel1->repaint();
    if (reading.CutShort()) {
        // The model shows what the file held; the user learns that it is not the whole scan.
        const std::string incomplete = IncompleteScanText(reading);
        SetPanel(2, ToQString(" " + incomplete));
        m_services.messages->ShowMessage(incomplete, MessageIcon::Warning);
    }
    gtForceRepaint->start();
}

void TgtMainForm::OpenModelFile()
{
    gtForceRepaint->stop();
    ModelTextureLoaded = false;
    CloseToolDialogs();
    state.LogoMode = true;
    ResetView();
    ClearEditUndoState();
    try {
        const ModelFileLoad loaded = BuildModelFromModelFile(
            state.store, ToPath(ModelFileName), *m_services.messages, state.measures,
            [this](int step, const BuildStepTexts& texts) {
                // The surface settings come with the model, so they are known once it is read.
                if (step == kModelFileFirstBuildStep)
                    m_view->WithContext(
                        [this] { ApplySpecular(state.gl, state.store.settings.ColorSettings); });
                if (texts.splashText == nullptr)
                    SetPanel(1, texts.statusText);
                else
                    RoadStatus(texts.splashText, texts.statusText);
            });
        if (loaded != ModelFileLoad::LoadedGrid) {
            // Nothing to show: the file was refused, or holds a kind of scan the builder does not
            // build (only full scans). The logo scene stays.
            gtForceRepaint->start();
            return;
        }
        if (state.store.texture.TexturePresent == 1) {
            RoadStatus("Applying Texture", " Applying Texture ");
            const Result<bool> applied = m_texture->ApplyModelTexture();
            FreeColorMap(state.store);
            if (!applied.status.ok) {
                ModelFileBuildFailed(applied.status.message);
                return;
            }
            ModelTextureLoaded = applied.value;
        }
        RoadStatus("Preparing to Display 3D Model", " Preparing to Display 3D Model ");
        PrepareDisplayData();
        RoadStatus("Build Completed", " Build Completed ");
        state.ModelLoaded = true;
        state.ModelSaved = false;
        state.ModelFromKmf = true;
        state.LogoMode = false;
        state.store.header.RawBackupPending = false;
        RoadStatus("Implementing Render Preferences...", "Implementing Render Preferences...");
        ApplyRenderMode();
        RoadStatus("Build Completed", " Build Completed ");
        Panel1->repaint();
    } catch (const std::exception& e) {
        ModelFileBuildFailed(e.what());
        return;
    }
    gtForceRepaint->start();
}

void TgtMainForm::ModelFileBuildFailed(const std::string& reason)
{
    ShowFailure("3D Model Building of KMF File Failed", reason);
    state.LogoMode = true;
    state.ModelLoaded = false;
}

ModelRebuild TgtMainForm::Rebuild()
{
    ModelRebuild rebuild;
    rebuild.state = &state;
    rebuild.textureLoaded = ModelTextureLoaded;
    rebuild.releaseDrawData = [this] { m_view->ReleaseDrawData(); };
    rebuild.prepareDisplayData = [this] { PrepareDisplayData(); };
    rebuild.showStatus = [this](const QString& text) { SetPanel(1, text); };
    rebuild.progress = [this](int percent) { emit RebuildProgress(percent); };
    return rebuild;
}

void TgtMainForm::RebuildAfterSmoothing()
{
    const Status rebuilt = StatusOf([this] { return RebuildSmoothedModel(Rebuild()); });
    if (!rebuilt.ok)
        ShowFailure("Smoothing Model Data Failed", rebuilt.message);
}

void TgtMainForm::RebuildAfterAdjustments()
{
    const Status rebuilt = StatusOf([this] { return RebuildAdjustedModel(Rebuild()); });
    if (!rebuilt.ok)
        ShowFailure("Model Data Adjustments Failed", rebuilt.message);
}

void TgtMainForm::PrepareDisplayData()
{
    if (state.store.header.ScanType != 2)
        return;
    FitViewBox(state.measures, state.gl.box);
    ResetIsolationLimits();
    RefreshDrawData();
}

void TgtMainForm::ResetIsolationLimits()
{
    state.isolation = DefaultIsolationLimits(state.measures);
}

void TgtMainForm::SetDepthRange(int32_t nearPlane, int32_t farPlane)
{
    SetDepthRangeBox(state.gl.box, nearPlane, farPlane);
    Panel1->update();
}

void TgtMainForm::ShowStatus(int panel, const QString& text)
{
    SetPanel(panel, text);
}

void TgtMainForm::RefreshDrawData()
{
    m_view->RefreshDrawData();
}

void TgtMainForm::CloseModel()
{
    if (state.LogoMode || !MayLetModelGo())
        return;
    CloseToolDialogs();
    state.LogoMode = true;
    ResetView();
    state.ModelFromKmf = false;
    ClearEditUndoState();
    FreeModelData();
    state.ModelLoaded = false;
    setWindowTitle(kNoModelCaption);
    // The draw data would point at the freed model; the next road builds it again.
    RefreshDrawData();
}

void TgtMainForm::CloseToolDialogs()
{
    SetPanel(1, " Closing All Open Dialogs  ");
    CloseToolWindows(m_windows, state);
}

void TgtMainForm::ApplyRenderMode()
{
    if (m_windows.displayPreferences == nullptr)
        return;
    TdpDisplayPreferencesForm& dp = *m_windows.displayPreferences;
    const int i = dp.ChosenRenderItem();
    if (i == dp.LastRenderItem || i < 0)
        return;
    if (!GLReady()) {
        // Whether the driver offers buffer objects is known once the context exists.
        m_pendingRenderItem = i;
        return;
    }
    switch (m_view->SwitchRenderMode(i)) {
    case RenderModeSwitch::Switched:
        RenderMode = i;
        state.store.settings.RenderMode = i;
        dp.RenderItemApplied(i);
        break;
    case RenderModeSwitch::Declined:
        dp.ShowLastRenderItem();
        break;
    case RenderModeSwitch::NotSupported:
        break;
    }
}

} // namespace builder
