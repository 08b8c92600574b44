// The main window's answers to what the builder's core, the view and the model texture ask of
// it: the status bar and the splash, its boxes, the view, the tool windows and the signals its
// companion windows listen to.
#include "builder/app/gtMainFormPM.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QTimer>

#include "builder/app/PictureFiles.h"
#include "builder/app/gtBuilderWindows.h"
#include "builder/app/gtModelFileDialogs.h"
#include "builder/app/gtOpenGLFunctionsPM.h"
#include "builder/core_ui/ppbProcessProgressBarFormPM.h"
#include "common/qt/ErrorBoxes.h"
#include "common/qt/QtConvert.h"

using namespace common;

namespace builder {

MessageSink& TgtMainForm::Messages()
{
    return *m_services.messages;
}

void TgtMainForm::ShowPanelText(int panel, const std::string& text)
{
    SetPanel(panel, ToQString(text));
}

void TgtMainForm::ShowSplashText(const std::string& text)
{
    SplashStatus(ToQString(text));
}

void TgtMainForm::RepaintView()
{
    Panel1->repaint();
}

std::optional<std::filesystem::path> TgtMainForm::ChooseSaveFile(const SaveDialogRequest& request)
{
    return builder::ChooseSaveFile(m_services, this, request);
}

ExportProgressDisplay* TgtMainForm::ProgressDisplay()
{
    return m_windows.progress;
}

Status TgtMainForm::WriteJpegPicture(const RgbPicture& picture,
                                     const std::filesystem::path& jpegFile, int quality)
{
    return WritePicture(picture, PathToQString(jpegFile), false, quality, FileSync::OnDisc);
}

void TgtMainForm::CloseToolWindows()
{
    // Closing writes the settings windows' files, even of windows that were not open.
    CloseWindowsReportingSavesOnce([this] { builder::CloseToolWindows(m_windows, state); });
}

void TgtMainForm::ForgetModelUndo()
{
    emit ModelReplaced();
}

void TgtMainForm::ReleaseDrawData()
{
    m_view->ReleaseDrawData();
}

void TgtMainForm::ApplySurfaceSpecular()
{
    m_view->WithContext([this] { ApplySpecular(state.gl, state.store.settings.ColorSettings); });
}

Result<bool> TgtMainForm::ApplyModelTexture()
{
    return m_texture->ApplyModelTexture();
}

void TgtMainForm::ShowRebuildProgress(int percent)
{
    emit RebuildProgress(percent);
}

void TgtMainForm::PumpEvents()
{
    QCoreApplication::processEvents();
}

void TgtMainForm::ViewContextReady()
{
    // A render mode chosen before the context existed waits for it: whether the driver offers
    // buffer objects is known only now.
    if (m_pendingRenderItem >= 0) {
        m_pendingRenderItem = -1;
        ApplyRenderMode();
    }
}

void TgtMainForm::ViewPainted(const std::vector<std::string>& errors)
{
    m_errorBoxes->PaintFinished(errors);
    emit Painted();
}

void TgtMainForm::EditStrokeStarted()
{
    emit BrushProgress(0); // the Delete Surfaces bar, painted at once
}

void TgtMainForm::PickProgress(int percent)
{
    emit BrushRecordProgress(percent);
}

void TgtMainForm::PickDone()
{
    emit BrushProgress(100);
    emit Painted();
}

void TgtMainForm::ShowDistance(double distance)
{
    emit DistanceMeasured(distance);
}

void TgtMainForm::ShowFrameRate(const QString& text)
{
    emit FrameRateChanged(text);
}

void TgtMainForm::ShowViewPopup()
{
    PopupMenu1->popup(QCursor::pos());
}

void TgtMainForm::ShowTextureChecks(bool decal)
{
    ViewChoices& view = state.view;
    view.textureHidden = false;
    view.textureMode = decal ? ViewChoices::TextureMode::Decal : ViewChoices::TextureMode::Modulate;
    ShowViewChoiceMarks();
}

void TgtMainForm::ShowTextureUnhidden()
{
    state.view.textureHidden = false;
    ShowViewChoiceMarks();
}

void TgtMainForm::ReportTextureAngle(int angle)
{
    emit TextureAngleChosen(angle);
}

void TgtMainForm::ReportModelFileTexture(int32_t textureHeight, int32_t offset)
{
    emit ModelFileTextureTaken(textureHeight, offset);
}

} // namespace builder
