// The main window's roads: the file dialogs and the caption around the core's commands that
// open a scan or a model file, rebuild and close the model, the status panels and the render
// mode the model is drawn in.
#include "builder/app/gtMainFormPM.h"

#include <QAction>
#include <QLabel>
#include <QTimer>

#include <filesystem>

#include "builder/app/dpDisplayPreferencesFormPM.h"
#include "builder/app/gtBuilderStartUp.h"
#include "builder/app/gtModelFileDialogs.h"
#include "builder/app/ssfSplashScreenFormPM.h"
#include "common/MessageSink.h"
#include "common/qt/QtConvert.h"

using namespace common;

namespace builder {

// Indexes the three status labels, so `panel` must be 0, 1 or 2. repaint() paints the label at
// once instead of waiting for the event loop, so the text is seen even while a long step keeps the
// loop busy. The signal lets other windows mirror the panel.
void TgtMainForm::SetPanel(int panel, const QString& text)
{
    QLabel* label = StatusPanels[static_cast<std::size_t>(panel)];
    label->setText(text);
    label->repaint();
    emit PanelTextChanged(panel, text);
}

void TgtMainForm::ShowFailure(const char* boxText, const std::string& reason)
{
    m_core.ShowFailure(boxText, reason);
}

// A good status does nothing. A failure puts its message, led by one space, into panel 2. While
// the splash is up, only the first failure's message is kept in m_startSettingsFailure, to be said
// again once start-up is done.
void TgtMainForm::ShowSettingsFailure(const Status& loaded)
{
    if (loaded.ok)
        return;
    SetPanel(2, ToQString(" " + loaded.message));
    if (m_splashActive && m_startSettingsFailure.empty())
        m_startSettingsFailure = loaded.message;
}

// With no batch open, a failure shows its box at once and the box's returned status goes to the
// status bar. Inside a batch, the first failure is kept and each later one only adds to the count.
void TgtMainForm::ReportSettingsSave(BoxStatus saved)
{
    if (saved.ok())
        return;
    if (m_saveBatch.open) {
        if (m_saveBatch.first.ok())
            m_saveBatch.first = std::move(saved);
        else
            ++m_saveBatch.more;
        return;
    }
    ShowSettingsFailure(ShowBox(*m_services.messages, std::move(saved)));
}

// Resetting the batch first means failures left from an earlier batch are never reported twice.
void TgtMainForm::CloseWindowsReportingSavesOnce(const std::function<void()>& closeWindows)
{
    m_saveBatch = SettingsSaveBatch{};
    m_saveBatch.open = true;
    // The batch is moved out and closed before its box is shown, so any settings save reported
    // from then on takes the direct road instead of joining a finished batch.
    auto showGathered = [this] {
        SettingsSaveBatch batch = std::move(m_saveBatch);
        m_saveBatch = SettingsSaveBatch{};
        if (batch.first.ok())
            return;
        // A read-only or full data root fails every file alike: the first says why.
        Status reason = ShowBox(*m_services.messages, std::move(batch.first));
        // For example, three failed files give first plus more = 2, so the status text ends with "
        // 2 more settings files were not written either."; a single extra file takes the singular
        // wording.
        if (batch.more > 0)
            reason.message +=
                " " + std::to_string(batch.more) +
                (batch.more == 1 ? " more settings file was" : " more settings files were") +
                " not written either.";
        ShowSettingsFailure(reason);
    };
    // If closing a window throws, the failures gathered so far are still shown and the batch is
    // closed before the exception goes on, so later saves are not swallowed by a batch left open.
    try {
        closeWindows();
    } catch (...) {
        showGathered();
        throw;
    }
    showGathered();
}

// Same index rule as SetPanel: `panel` must be 0, 1 or 2.
QString TgtMainForm::PanelText(int panel) const
{
    return StatusPanels[static_cast<std::size_t>(panel)]->text();
}

// The unsaved-model question comes first; a refusal, or a dialog cancelled (no file chosen),
// leaves the current model as it is. The empty texts keep the splash out of this road.
void TgtMainForm::OpenScanDialog()
{
    if (!m_core.MayLetModelGo())
        return;
    if (const std::optional<QString> chosen = ChooseScanFile(m_services, this, state.DataRoot))
        OpenScanRoad(*chosen, {}, {});
}

void TgtMainForm::OpenModelDialog()
{
    if (!m_core.MayLetModelGo())
        return;
    if (const std::optional<QString> chosen = ChooseModelFile(m_services, this, state.DataRoot))
        OpenModelRoad(*chosen, {}, {});
}

// The caption names the file only when its model is on screen: a refused file leaves the logo.
void TgtMainForm::ShowModelCaption(const QString& file)
{
    setWindowTitle(state.ModelLoaded ? CaptionWithFile(file) : QString(kNoModelCaption));
}

// ModelLoaded is cleared before building, so the caption names the file only if BuildFromScan sets
// it again. Any exception from a step, splash text included, skips the steps after it (the done
// text among them) and shows "Opening RSD File Failed" with the exception's text.
void TgtMainForm::OpenScanRoad(const QString& file, const QString& splashStart,
                               const QString& splashDone)
{
    try {
        if (!splashStart.isEmpty())
            SplashStatus(splashStart);
        FreeNormalGrid(state.store);
        state.ModelLoaded = false;
        m_core.BuildFromScan(ToPath(file));
        ShowModelCaption(file);
        if (!splashDone.isEmpty())
            SplashStatus(splashDone);
    } catch (const std::exception& e) {
        ShowFailure("Opening RSD File Failed", e.what());
    }
}

// Works like OpenScanRoad, without freeing the normal grid first. A failure shows "Loading KMF
// File Failed".
void TgtMainForm::OpenModelRoad(const QString& file, const QString& splashStart,
                                const QString& splashDone)
{
    try {
        if (!splashStart.isEmpty())
            SplashStatus(splashStart);
        state.ModelLoaded = false;
        m_core.OpenModelFile(ToPath(file));
        ShowModelCaption(file);
        if (!splashDone.isEmpty())
            SplashStatus(splashDone);
    } catch (const std::exception& e) {
        ShowFailure("Loading KMF File Failed", e.what());
    }
}

void TgtMainForm::RebuildAfterSmoothing()
{
    m_core.RebuildAfterSmoothing();
}

void TgtMainForm::RebuildAfterAdjustments()
{
    m_core.RebuildAfterAdjustments();
}

void TgtMainForm::MarkModelEdited()
{
    m_core.MarkModelEdited();
}

void TgtMainForm::ResetIsolationLimits()
{
    m_core.ResetIsolationLimits();
}

// The box is changed in the state only; update() asks for a paint, which applies it.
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

// The caption goes back to the no-model text only when the core reports that the model was closed;
// a refused close leaves the caption as it is.
void TgtMainForm::CloseModel()
{
    if (m_core.CloseModel())
        setWindowTitle(kNoModelCaption);
}

// Nothing happens without the Rendering Preferences window, or when its chosen item is negative or
// the one already applied (LastRenderItem).
void TgtMainForm::ApplyRenderMode()
{
    if (m_windows.displayPreferences == nullptr)
        return;
    TdpDisplayPreferencesForm& dp = *m_windows.displayPreferences;
    const int i = dp.ChosenRenderItem();
    if (i == dp.LastRenderItem || i < 0)
        return;
    // Before the context exists the choice is kept in m_pendingRenderItem and nothing else changes
    // yet.
    if (!GLReady()) {
        // Whether the driver offers buffer objects is known once the context exists.
        m_pendingRenderItem = i;
        return;
    }
    // Switched records the mode in three places: the window's m_renderMode, the stored settings
    // and the preferences window. Declined puts the preferences window back on its last applied
    // item. NotSupported leaves everything as it was.
    switch (m_view->SwitchRenderMode(i)) {
    case RenderModeSwitch::Switched:
        m_renderMode = i;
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
