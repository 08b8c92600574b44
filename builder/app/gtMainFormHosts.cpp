#include "builder/app/gtMainFormHosts.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include "builder/app/gtMainFormPM.h"
#include "common/qt/ErrorBoxes.h"

namespace builder {

void TgtMainFormHosts::ShowStatus(int panel, const QString& text)
{
    m_form.ShowStatus(panel, text);
}

void TgtMainFormHosts::HandleAppException(const std::string& text)
{
    m_form.HandleAppException(text);
}

void TgtMainFormHosts::SplashStatus(const QString& text)
{
    m_form.SplashStatus(text);
}

ViewMenuChoices TgtMainFormHosts::MenuChoices() const
{
    ViewMenuChoices choices;
    choices.surface = m_form.Surface1->isChecked();
    choices.wire = m_form.Wire1->isChecked();
    choices.quads = m_form.Quads1->isChecked();
    choices.points = m_form.Points1->isChecked();
    choices.textureShown = m_form.ModelTextureLoaded && !m_form.NoTexture1->isChecked();
    choices.decal = m_form.Decal1->isChecked();
    choices.rotateGuideShown = m_form.RotateGuideShown;
    return choices;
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
    ShowTextureUnhidden();
    m_form.Decal1->setChecked(decal);
    m_form.Modulate1->setChecked(!decal);
}

void TgtMainFormHosts::ShowTextureUnhidden()
{
    m_form.NoTexture1->setChecked(false);
    m_form.HideTexture1->setChecked(false);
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
