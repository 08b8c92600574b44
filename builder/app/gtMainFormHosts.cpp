#include "builder/app/gtMainFormHosts.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QTimer>

#include "builder/app/gtBuilderWindows.h"
#include "builder/app/gtMainFormPM.h"
#include "builder/app/gtOpenGLFunctionsPM.h"
#include "common/qt/ErrorBoxes.h"
#include "common/qt/QtConvert.h"

using namespace common;

namespace builder {

void TgtMainFormHosts::ShowStatus(int panel, const QString& text)
{
    m_form.ShowStatus(panel, text);
}

MessageSink& TgtMainFormHosts::Messages()
{
    return *m_form.m_services.messages;
}

void TgtMainFormHosts::ShowStatus(int panel, const std::string& text)
{
    m_form.SetPanel(panel, ToQString(text));
}

void TgtMainFormHosts::SplashStatus(const std::string& text)
{
    m_form.SplashStatus(ToQString(text));
}

void TgtMainFormHosts::SetRepaintTimer(bool on)
{
    m_form.SetRepaintTimer(on);
}

void TgtMainFormHosts::RepaintView()
{
    m_form.Panel1->repaint();
}

void TgtMainFormHosts::CloseToolWindows()
{
    builder::CloseToolWindows(m_form.m_windows, m_form.state);
}

void TgtMainFormHosts::ResetView()
{
    m_form.ResetView();
}

void TgtMainFormHosts::ModelReplaced()
{
    emit m_form.ModelReplaced();
}

void TgtMainFormHosts::ReleaseDrawData()
{
    m_form.m_view->ReleaseDrawData();
}

void TgtMainFormHosts::ApplyRenderMode()
{
    m_form.ApplyRenderMode();
}

void TgtMainFormHosts::ApplySurfaceSpecular()
{
    BuilderState& state = m_form.state;
    m_form.m_view->WithContext(
        [&state] { ApplySpecular(state.gl, state.store.settings.ColorSettings); });
}

Result<bool> TgtMainFormHosts::ApplyModelTexture()
{
    return m_form.m_texture->ApplyModelTexture();
}

void TgtMainFormHosts::RebuildProgress(int percent)
{
    emit m_form.RebuildProgress(percent);
}

void TgtMainFormHosts::PumpEvents()
{
    QCoreApplication::processEvents();
}

void TgtMainFormHosts::SaveModel()
{
    m_form.SaveModel();
}

void TgtMainFormHosts::HandleAppException(const std::string& text)
{
    m_form.HandleAppException(text);
}

void TgtMainFormHosts::SplashStatus(const QString& text)
{
    m_form.SplashStatus(text);
}

void TgtMainFormHosts::ModelEdited()
{
    m_form.m_core.MarkModelEdited();
}

const std::vector<uint8_t>& TgtMainFormHosts::ModelTextureBuffer() const
{
    return m_form.Texture().TextureBuffer4;
}

void TgtMainFormHosts::ViewContextReady()
{
    // A render mode chosen before the context existed waits for it: whether the driver offers
    // buffer objects is known only now.
    if (m_form.m_pendingRenderItem >= 0) {
        m_form.m_pendingRenderItem = -1;
        m_form.ApplyRenderMode();
    }
}

void TgtMainFormHosts::ViewPainted(const std::vector<std::string>& errors)
{
    m_form.m_errorBoxes->PaintFinished(errors);
    emit m_form.Painted();
}

void TgtMainFormHosts::PickProgress(int percent)
{
    emit m_form.BrushRecordProgress(percent);
}

void TgtMainFormHosts::PickDone()
{
    emit m_form.BrushProgress(100);
    emit m_form.Painted();
}

void TgtMainFormHosts::ShowDistance(double distance)
{
    emit m_form.DistanceMeasured(distance);
}

void TgtMainFormHosts::ShowFrameRate(const QString& text)
{
    emit m_form.FrameRateChanged(text);
}

void TgtMainFormHosts::ShowViewPopup()
{
    m_form.PopupMenu1->popup(QCursor::pos());
}

void TgtMainFormHosts::ShowFailure(const char* boxText, const std::string& reason)
{
    m_form.ShowFailure(boxText, reason);
}

void TgtMainFormHosts::RefreshDrawData()
{
    m_form.RefreshDrawData();
}

void TgtMainFormHosts::ShowTextureChecks(bool decal)
{
    ViewChoices& view = m_form.state.view;
    view.textureHidden = false;
    view.textureMode = decal ? ViewChoices::TextureMode::Decal : ViewChoices::TextureMode::Modulate;
    m_form.ShowViewChoiceMarks();
}

void TgtMainFormHosts::ShowTextureUnhidden()
{
    m_form.state.view.textureHidden = false;
    m_form.ShowViewChoiceMarks();
}

void TgtMainFormHosts::ReportTextureAngle(int angle)
{
    emit m_form.TextureAngleChosen(angle);
}

void TgtMainFormHosts::ReportModelFileTexture(int32_t textureHeight, int32_t offset)
{
    emit m_form.ModelFileTextureTaken(textureHeight, offset);
}

} // namespace builder
