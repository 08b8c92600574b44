#pragma once

#include <string>

#include "common/MessageSink.h"
#include "common/Status.h"
#include "scanner/acquisition/compute/msrFrameBitmap.h"
#include "scanner/acquisition/msrScannerState.h"

namespace scanner {

// The scanner's File menu: moving scan results between the data root ("data/slm" the scan,
// "data/st" the texture, "frames/" the session's frame store) and the user's folders, and the
// texture view that shows a texture in the video panel. Every file is written beside its target
// and renamed onto it once whole, so a failed save never leaves half a file or harms an old one.

// A file dialog as the commands set it up. `filter` is the dialog's filter text ("Raw Scan Data
// (*.rsd)"); a save dialog does not ask about replacing a file itself: the commands add the
// extension where it is missing and ask about the final name.
struct FileDialogRequest {
    std::string title;
    std::string folder;
    std::string fileName;
    std::string filter;
    bool save = false;
};

// What the commands ask of the main window.
class ScanFilesHost {
public:
    virtual ~ScanFilesHost() = default;
    // The chosen path; empty when the user cancelled. A dialog that failed fails.
    virtual common::Result<std::string> ChooseFile(const FileDialogRequest& request) = 0;
    // The folder dialog titled `title`, rooted at the desktop: the chosen folder, empty when
    // the user cancelled.
    virtual common::Result<std::string> ChooseFolder(const std::string& title) = 0;
    virtual void ShowStatus(int panel, const std::string& text) = 0;
    virtual void SetCaption(const std::string& text) = 0;
    // Builds and shows the preview of a raw scan file; reports its own failures. True when the
    // file's preview was built.
    virtual bool BuildFromScan(const std::string& file) = 0;
    // Whether a preview model is there to export.
    virtual bool PreviewModelAllocated() = 0;
    // Writes the preview model as `objPath` and its material file, in the surface colour.
    virtual common::Status ExportPreviewObj(const std::string& objPath) = 0;
    // The progress window: shown with, or set to, the caption, status and percentage.
    virtual void SetProgress(const std::string& caption, const std::string& status,
                             int percent) = 0;
    virtual void CloseProgress() = 0;
    virtual void Pause(int milliseconds) = 0;
    // Lets the window system run between two files of a long copy.
    virtual void PumpEvents() = 0;
    // The texture view's steps: back from the 3D view; camera 2 and live video stopped and the
    // capture panel hidden, the player panel hidden and the player closed; the window maximised;
    // the video panel laid out for a width x height picture with the image shown; `picture`
    // shown in the image.
    virtual void LeaveGraphicsMode() = 0;
    virtual void StopVideoForTexture() = 0;
    virtual void MaximizeWindow() = 0;
    virtual void ShowTextureLayout(int width, int height) = 0;
    virtual void ShowTexturePicture(const FrameBitmap& picture) = 0;
};

class ScanFiles {
public:
    // Works on the scan results and the video's frame size (a texture opened takes it), in the
    // data root.
    ScanFiles(const ScannerFolders& folders, VideoState& video, ScanResults& results,
              ScanFilesHost& host, common::MessageSink& messages);

    // The File menu's handlers. All but Save Scan Frames do nothing while recording.
    void OpenScan1Click();
    void OpenTexture1Click();
    void SaveScan1Click();
    void SaveTexture1Click();
    void SaveScanFrames1Click();
    void SaveOBJ1Click();

    void OpenScanDialog();
    void OpenTextureDialog();
    // Save Scan: "data/slm" to a chosen ".rsd" file. A present result counts as saved only
    // after a copy: a cancelled dialog or a failure leaves it unsaved.
    void SaveScan();
    // The dialog and the copy: false when the copy failed (the reason in status panel 2); true
    // when it was cancelled or done.
    bool SaveScanAs();
    // Save Texture: "data/st" to a chosen ".bmp" file. After a copy no texture result waits to
    // be saved; a cancelled dialog or a failure leaves it as it was.
    void SaveTexture();
    bool SaveTextureAs();
    void SaveScanFrames();
    // The dialog and the export: false when the export failed.
    bool ExportObjAs();

    // Shows the texture file `file` (a bitmap or a JPEG) in the video panel, after making it
    // "data/st". Fails, with everything left as it was, when the file cannot be read.
    common::Status LoadTextureImage(const std::string& file);
    // The texture view: the window maximised and the video panel laid out for a texture of
    // width x height (a compiled strip keeps the video's frame size apart from its own).
    void InitTextureMode(int width, int height);

private:
    // The dialog's name with `extension` (common::WithExtension); asks before an existing file
    // of that name is replaced. Empty when the user declined.
    std::string FinalName(const std::string& chosen, const std::string& extension);
    // Copies a data root file to a chosen name with extension, reporting a failure in panel 2.
    // Empty when it was cancelled or declined, the final name after a copy; fails on a failure.
    common::Result<std::string> SaveDataFile(const std::string& dataFile,
                                             const FileDialogRequest& dialog,
                                             const std::string& extension);
    bool CopyFrames(const std::string& folder, int frames);

    const ScannerFolders& m_folders;
    VideoState& m_video;
    ScanResults& m_results;
    ScanFilesHost& m_host;
    common::MessageSink& m_messages;
};

} // namespace scanner
