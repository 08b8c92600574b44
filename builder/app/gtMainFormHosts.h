#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QString>

#include "builder/app/gtModelTexture.h"
#include "builder/app/gtModelView.h"
#include "builder/commands/BuilderCore.h"

namespace builder {

class TgtMainForm;

// What the builder's core, the view and the model texture ask of the main window, answered from
// it: the status bar and the splash, its error boxes, the view, the tool windows and the signals
// its companion windows listen to.
class TgtMainFormHosts final : public BuilderScreen, public ModelViewHost, public ModelTextureHost {
public:
    explicit TgtMainFormHosts(TgtMainForm& form) : m_form(form) {}

    // Both.
    void ShowStatus(int panel, const QString& text) override;

    // The core.
    common::MessageSink& Messages() override;
    void ShowStatus(int panel, const std::string& text) override;
    void SplashStatus(const std::string& text) override;
    void SetRepaintTimer(bool on) override;
    void RepaintView() override;
    void CloseToolWindows() override;
    void ResetView() override;
    void ModelReplaced() override;
    void ReleaseDrawData() override;
    void ApplyRenderMode() override;
    void ApplySurfaceSpecular() override;
    common::Result<bool> ApplyModelTexture() override;
    void RebuildProgress(int percent) override;
    void PumpEvents() override;
    void SaveModel() override;

    // The view.
    void HandleAppException(const std::string& text) override;
    void SplashStatus(const QString& text) override;
    void ModelEdited() override;
    const std::vector<uint8_t>& ModelTextureBuffer() const override;
    void ViewContextReady() override;
    void ViewPainted(const std::vector<std::string>& errors) override;
    void PickProgress(int percent) override;
    void PickDone() override;
    void ShowDistance(double distance) override;
    void ShowFrameRate(const QString& text) override;
    void ShowViewPopup() override;

    // The model texture (and the core's RefreshDrawData).
    void ShowFailure(const char* boxText, const std::string& reason) override;
    void RefreshDrawData() override;
    void ShowTextureChecks(bool decal) override;
    void ShowTextureUnhidden() override;
    void ReportTextureAngle(int angle) override;
    void ReportModelFileTexture(int32_t textureHeight, int32_t offset) override;

private:
    TgtMainForm& m_form;
};

} // namespace builder
