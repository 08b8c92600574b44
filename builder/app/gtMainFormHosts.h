#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QString>

#include "builder/app/gtModelTexture.h"
#include "builder/app/gtModelView.h"

namespace builder {

class TgtMainForm;

// What the view and the model texture ask of the main window, answered from it: the status bar
// and the splash, the marks of its menus, its error boxes, and the signals its companion
// windows listen to.
class TgtMainFormHosts final : public ModelViewHost, public ModelTextureHost {
public:
    explicit TgtMainFormHosts(TgtMainForm& form) : m_form(form) {}

    // Both.
    void ShowStatus(int panel, const QString& text) override;

    // The view.
    void HandleAppException(const std::string& text) override;
    void SplashStatus(const QString& text) override;
    ViewMenuChoices MenuChoices() const override;
    const std::vector<uint8_t>& ModelTextureBuffer() const override;
    void ViewContextReady() override;
    void ViewPainted(const std::vector<std::string>& errors) override;
    void PickProgress(int percent) override;
    void PickDone() override;
    void ShowDistance(double distance) override;
    void ShowFrameRate(const QString& text) override;
    void ShowViewPopup() override;

    // The model texture.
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
