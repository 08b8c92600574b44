#pragma once

#include "scanner/acquisition/shell/msrScanFiles.h"

namespace scanner {

class ScannerMainScreen;
struct ScannerServices;
struct ScannerWindows;

// The screen of the core's scan, texture, frame and OBJ files in the main window: its dialogs,
// status panels, progress window, preview and texture view. Made by the main window, which
// attaches it to the core; it outlives the core's files.
class TmsrMainFiles : public ScanFilesHost {
public:
    TmsrMainFiles(ScannerMainScreen& screen, const ScannerServices& services,
                  const ScannerWindows& windows);

    // ScanFilesHost.
    common::Result<std::string> ChooseFile(const FileDialogRequest& request) override;
    common::Result<std::string> ChooseFolder(const std::string& title) override;
    void ShowStatus(int panel, const std::string& text) override;
    void SetCaption(const std::string& text) override;
    bool BuildFromScan(const std::string& file) override;
    bool PreviewModelAllocated() override;
    common::Status ExportPreviewObj(const std::string& objPath) override;
    void SetProgress(const std::string& caption, const std::string& status, int percent) override;
    void CloseProgress() override;
    void Pause(int milliseconds) override;
    void PumpEvents() override;
    void LeaveGraphicsMode() override;
    void StopVideoForTexture() override;
    void MaximizeWindow() override;
    void ShowTextureLayout(int width, int height) override;
    void ShowTexturePicture(const FrameBitmap& picture) override;

    ScannerMainScreen& m_screen;
    const ScannerServices& m_services;
    const ScannerWindows& m_windows;
};

} // namespace scanner
