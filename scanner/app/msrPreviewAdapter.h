#pragma once

#include <functional>
#include <string>

#include "scanner/acquisition/compute/msrRecordMapsPM.h"
#include "scanner/app/gtResourceManagerPM.h"
#include "scanner/app/msrMainFormHooks.h"
#include "scanner/app/msrPreviewView.h"
#include "scanner/preview/msrPreviewBuild.h"

namespace common {
class MessageSink;
}

namespace scanner {

class TmsrMainForm;

// The scanner's 3D preview as its main window drives it: the view on the window's `Panel1`, the
// preview grid and triangles, and the road from a raw scan file into them. It draws with the
// colour record the colour window edits, turns with the window's one repaint timer and keeps
// its flags in the window's state. Create it right after the main window and attach it with
// SetPreview; it must go before the main window does.
class TmsrPreviewAdapter : public ScannerPreview, private PreviewHost {
public:
    TmsrPreviewAdapter(TmsrMainForm& form, const ColorResources& colors,
                       common::MessageSink& messages);
    ~TmsrPreviewAdapter() override = default;
    TmsrPreviewAdapter(const TmsrPreviewAdapter&) = delete;
    TmsrPreviewAdapter& operator=(const TmsrPreviewAdapter&) = delete;

    // ScannerPreview.
    bool Available() const override { return true; }
    common::Status CreateView(const std::function<void(const QString&)>& splash) override;
    void PanelResized() override;
    common::Status StartPainting() override;
    void RepaintTick() override;
    void ResetView() override;
    void FormMouseWheel(int delta) override;
    void ToggleGraphicsMode() override;
    bool BuildFromScan(const std::string& file) override;
    void BuildFromCompiledScan(const ScannerStore& compiled) override;
    unsigned ReadGLError() override;
    std::string GLErrorText(unsigned code) override;
    void ShutdownGL() override;
    void InvertSurfaceColor(bool inverted) override;
    common::Status SaveFrameImage(const std::string& file) override;
    bool ModelAllocated() const override { return m_store.ModelAllocated; }
    common::Status ExportObj(const std::string& objPath) override;

    TmsrPreviewView& View() { return m_view; }
    const PreviewState& Preview() const { return m_preview; }
    const ScannerStore& Store() const { return m_store; }

private:
    // PreviewHost.
    void ShowStatus(int panel, const QString& text) override;
    void HandleAppException(const std::string& text) override;
    const common::ColorSettingsRecord& ColorSettings() const override;
    bool BackgroundGradientRemoved() const override;

    // True when graphics mode may take the panel: no video runs, or the user answered Yes to
    // "Start Graphics Mode?".
    bool VideoMayStop();
    void EnterGraphicsMode();
    // What the build roads ask of the window: status lines, graphics mode, the model shown.
    PreviewRoadCalls RoadCalls();
    void LeaveGraphicsMode();

    TmsrMainForm& m_form;
    const ColorResources& m_colors;
    common::MessageSink& m_messages;
    PreviewState m_preview;
    const ScannerStore& m_store; // the core's preview model
    TmsrPreviewView m_view;
    // The snapshot's flash draws with these colours instead of the user's.
    bool m_surfaceInverted = false;
    common::ColorSettingsRecord m_flashColors;
};

} // namespace scanner
