#include "builder/commands/BuilderCore.h"

#include <malloc.h>

#include <exception>

#include "builder/core/ModelFileRoad.h"
#include "builder/core/gtModelMeasuresPM.h"
#include "builder/core/msrScanBuildRoadPM.h"
#include "builder/view/gtViewArithmetic.h"
#include "common/RawScanFormat.h"
#include "common/RunGuarded.h"

using namespace common;

namespace builder {

namespace {

// The program's side before it is attached: nothing shown, every question answered No, every
// dialog cancelled and nothing written.
class Unattached final : public BuilderScreen {
public:
    MessageSink& Messages() override { return m_silent; }
    void ShowPanelText(int, const std::string&) override {}
    void ShowSplashText(const std::string&) override {}
    void HoldRepaints(bool) override {}
    void RepaintView() override {}
    void CloseToolWindows() override {}
    void ResetView() override {}
    void ForgetModelUndo() override {}
    void RefreshDrawData() override {}
    void ReleaseDrawData() override {}
    void ApplyRenderMode() override {}
    void ApplySurfaceSpecular() override {}
    Result<bool> ApplyModelTexture() override { return {}; }
    void ShowRebuildProgress(int) override {}
    void PumpEvents() override {}
    std::optional<std::filesystem::path> ChooseSaveFile(const SaveDialogRequest&) override
    {
        return std::nullopt;
    }
    ExportProgressDisplay* ProgressDisplay() override { return nullptr; }
    Status WriteJpegPicture(const RgbPicture&, const std::filesystem::path&, int) override
    {
        return Status::Fail("Nothing is written without the builder's windows.");
    }

private:
    SilentMessageSink m_silent;
};

Unattached& Nobody()
{
    static Unattached nobody;
    return nobody;
}

// Holds the view's repaints while a road replaces the model, so that no tick of the repaint
// timer paints or picks on a model half built or half freed, also inside the boxes the road
// shows. However the road ends (a model shown, a failure, a refused file) the ticks then paint
// what it left.
class RoadRepaintHold {
public:
    explicit RoadRepaintHold(BuilderScreen& screen) : m_screen(screen)
    {
        m_screen.HoldRepaints(true);
    }
    ~RoadRepaintHold() { m_screen.HoldRepaints(false); }
    RoadRepaintHold(const RoadRepaintHold&) = delete;
    RoadRepaintHold& operator=(const RoadRepaintHold&) = delete;

private:
    BuilderScreen& m_screen;
};

} // namespace

UnsavedModelChoice AskToSaveModel(MessageSink& messages)
{
    switch (messages.AskYesNoCancel("Save Model?")) {
    case MessageAnswer::Yes:
        return UnsavedModelChoice::SaveFirst;
    case MessageAnswer::No:
        return UnsavedModelChoice::LetGo;
    case MessageAnswer::Cancel:
        return UnsavedModelChoice::Keep;
    }
    return UnsavedModelChoice::Keep;
}

BuilderCore::BuilderCore() : m_screen(&Nobody()) {}

void BuilderCore::Attach(BuilderScreen& screen)
{
    m_screen = &screen;
}

void BuilderCore::Detach()
{
    m_screen = &Nobody();
}

// ---------------------------------------------------------------------------------------------
// The saved mark

void BuilderCore::MarkModelEdited()
{
    m_modelSaved = false;
}

void BuilderCore::MarkModelSaved(bool written)
{
    m_modelSaved = written;
}

bool BuilderCore::UnsavedModel() const
{
    return m_state.ModelLoaded && !m_modelSaved;
}

bool BuilderCore::MayLetModelGo()
{
    if (!UnsavedModel())
        return true;
    switch (AskToSaveModel(m_screen->Messages())) {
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

// ---------------------------------------------------------------------------------------------
// Shared steps

void BuilderCore::ShowFailure(const char* boxText, const std::string& reason)
{
    // The step the road stopped at is no longer under way.
    m_screen->ShowPanelText(1, " ");
    m_screen->ShowPanelText(2, " " + reason);
    m_screen->Messages().ShowMessage(boxText, MessageIcon::Error);
}

void BuilderCore::RoadStatus(const char* splashText, const char* statusText)
{
    m_screen->ShowSplashText(splashText);
    m_screen->ShowPanelText(1, statusText);
}

void BuilderCore::FreeModelData()
{
    FreeIndexList(m_state.store);
    FreeNormalGrid(m_state.store);
    FreePointGrid(m_state.store);
    FreeModel(m_state.store);
}

void BuilderCore::ClearEditUndoState()
{
    // Undo of the delete brush and of the surface tools belongs to the model it was made on.
    FreeIndexList(m_state.store);
    m_state.FirstPointPicked = false;
    m_state.SecondPointPicked = false;
    m_screen->ForgetModelUndo();
}

void BuilderCore::CloseToolWindows()
{
    m_screen->ShowPanelText(1, " Closing All Open Dialogs  ");
    m_screen->CloseToolWindows();
}

void BuilderCore::PrepareDisplayData()
{
    if (m_state.store.header.ScanType != 2)
        return;
    FitViewBox(m_state.measures, m_state.gl.box);
    ResetIsolationLimits();
    m_screen->RefreshDrawData();
}

void BuilderCore::ResetIsolationLimits()
{
    m_state.isolation = DefaultIsolationLimits(m_state.measures);
}

void BuilderCore::ShowBuiltModel()
{
    RoadStatus("Implementing Render Preferences...", "Implementing Render Preferences...");
    m_screen->ApplyRenderMode();
    RoadStatus("Build Completed", " Build Completed ");
    m_screen->RepaintView();
}

// ---------------------------------------------------------------------------------------------
// The roads

void BuilderCore::ScanBuildFailed(const std::string& reason)
{
    ShowFailure(kScanBuildFailedText, reason);
    m_state.LogoMode = true;
    m_state.ModelLoaded = false;
}

void BuilderCore::BuildFromScan(const std::filesystem::path& scanFile)
{
    const RoadRepaintHold hold(*m_screen);
    m_state.ModelFromKmf = false;
    m_state.ModelTextureLoaded = false;
    CloseToolWindows();
    m_state.store.header.RawBackupPending = true;
    m_state.LogoMode = false;
    m_screen->ResetView();
    ClearEditUndoState();
    ClearSoftenHistory(m_state.store);
    m_state.store.SoftenHistoryLength = 0;
    RawScanReading reading;
    try {
        const Result<RawScanReading> built = BuildModelFromScanFile(
            m_state.store, scanFile, m_state.measures, [this](int, const BuildStepTexts& texts) {
                RoadStatus(texts.splashText, texts.statusText);
            });
        if (!built.status.ok) {
            // The reader's box, when it refused the file, comes before the build's own.
            (void)ShowBox(m_screen->Messages(), built.value.refusal);
            ScanBuildFailed(built.status.message);
            return;
        }
        reading = built.value;
        RoadStatus("Preparing to Display 3D Model", " Preparing to Display 3D Model ");
        PrepareDisplayData();
        RoadStatus("Build Completed", " Build Completed ");
    } catch (const std::exception& e) {
        ScanBuildFailed(e.what());
        return;
    }
    m_state.ModelLoaded = true;
    MarkModelEdited();
    m_state.LogoMode = false;
    ShowBuiltModel();
    if (reading.CutShort()) {
        // The model shows what the file held; the user learns that it is not the whole scan.
        const std::string incomplete =
            common::IncompleteScanText(reading.pointsRead, reading.declaredPoints);
        m_screen->ShowPanelText(2, " " + incomplete);
        m_screen->Messages().ShowMessage(incomplete, MessageIcon::Warning);
    }
}

void BuilderCore::ModelFileBuildFailed(const std::string& reason)
{
    // The model file is not shown.
    ShowFailure("3D Model Building of KMF File Failed", reason);
    m_state.LogoMode = true;
    m_state.ModelLoaded = false;
}

void BuilderCore::OpenModelFile(const std::filesystem::path& modelFile)
{
    const RoadRepaintHold hold(*m_screen);
    m_state.ModelTextureLoaded = false;
    CloseToolWindows();
    m_state.LogoMode = true;
    m_screen->ResetView();
    ClearEditUndoState();
    try {
        const ModelFileReading loaded =
            BuildModelFromModelFile(m_state.store, modelFile, m_state.measures,
                                    [this](int step, const BuildStepTexts& texts) {
                                        // The surface settings come with the model, so they are
                                        // known once it is read.
                                        if (step == kModelFileFirstBuildStep)
                                            m_screen->ApplySurfaceSpecular();
                                        if (texts.splashText == nullptr)
                                            m_screen->ShowPanelText(1, texts.statusText);
                                        else
                                            RoadStatus(texts.splashText, texts.statusText);
                                    });
        if (loaded.load != ModelFileLoad::LoadedGrid) {
            // Nothing to show: the file was refused (its box says why), or holds a kind of scan
            // the builder does not build (only full scans). The logo scene stays.
            m_screen->ShowPanelText(1, " ");
            (void)ShowBox(m_screen->Messages(), loaded.refusal);
            return;
        }
        if (m_state.store.texture.TexturePresent == 1) {
            RoadStatus("Applying Texture", " Applying Texture ");
            const Result<bool> applied = m_screen->ApplyModelTexture();
            FreeColorMap(m_state.store);
            if (!applied.status.ok) {
                ModelFileBuildFailed(applied.status.message);
                return;
            }
            m_state.ModelTextureLoaded = applied.value;
        }
        RoadStatus("Preparing to Display 3D Model", " Preparing to Display 3D Model ");
        PrepareDisplayData();
        RoadStatus("Build Completed", " Build Completed ");
        m_state.ModelLoaded = true;
        // The model is what its file holds, until an edit changes it.
        MarkModelSaved(true);
        m_state.ModelFromKmf = true;
        m_state.LogoMode = false;
        m_state.store.header.RawBackupPending = false;
        ShowBuiltModel();
    } catch (const std::exception& e) {
        ModelFileBuildFailed(e.what());
    }
}

bool BuilderCore::CloseModel()
{
    if (m_state.LogoMode || !MayLetModelGo())
        return false;
    CloseToolWindows();
    m_state.LogoMode = true;
    m_screen->ResetView();
    m_state.ModelFromKmf = false;
    ClearEditUndoState();
    FreeModelData();
    m_state.ModelLoaded = false;
    // The draw data would point at the freed model; the next road builds it again.
    m_screen->RefreshDrawData();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Rebuilds

// The model's new shape on screen.
void BuilderCore::ShowRebuiltModel()
{
    m_screen->ShowPanelText(1, " Preparing to Display 3D Model ");
    // Also while the texture is hidden, so that it fits the new shape when shown again.
    if (m_state.ModelTextureLoaded)
        ComputeCylindricalTexCoords(m_state.store, m_state.measures);
    PrepareDisplayData();
}

void BuilderCore::RebuildAfterSmoothing()
{
    const Status rebuilt = StatusOf([this] {
        m_screen->ReleaseDrawData();
        const auto stepStarted = [this](int, const char* text) {
            m_screen->ShowPanelText(1, text);
        };
        const Status smoothed =
            RebuildModelAfterSmoothing(m_state.store, m_state.measures, stepStarted);
        if (!smoothed.ok)
            return smoothed;
        ShowRebuiltModel();
        m_screen->ShowPanelText(1, " Build Completed ");
        m_screen->ShowRebuildProgress(100);
        // The memory the rebuild freed goes back to the system; the events that waited run.
        malloc_trim(0);
        m_screen->PumpEvents();
        return Status::Ok();
    });
    if (!rebuilt.ok)
        ShowFailure("Smoothing Model Data Failed", rebuilt.message);
}

void BuilderCore::RebuildAfterAdjustments()
{
    const Status rebuilt = StatusOf([this] {
        m_screen->ReleaseDrawData();
        m_screen->ShowRebuildProgress(0);
        // Each step's start means the one before it is done: ten percent a step.
        const auto stepStarted = [this](int step, const char* text) {
            if (step > 0)
                m_screen->ShowRebuildProgress(10 * step);
            m_screen->ShowPanelText(1, text);
        };
        const Status adjusted = RebuildModelAfterAdjustments(m_state.store, m_state.AdjustPatchData,
                                                             m_state.measures, stepStarted);
        if (!adjusted.ok)
            return adjusted;
        m_screen->ShowRebuildProgress(60);
        ShowRebuiltModel();
        m_screen->ShowRebuildProgress(70);
        m_screen->ShowPanelText(1, " Build Completed ");
        m_screen->ShowRebuildProgress(100);
        return Status::Ok();
    });
    if (!rebuilt.ok)
        ShowFailure("Model Data Adjustments Failed", rebuilt.message);
}

} // namespace builder
