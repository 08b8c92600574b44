/*
 * Handles the scanner's file menu. It opens a raw scan (.rsd) or a texture picture, saves the
 * working files "data/slm" and "data/st" under a chosen name, exports the preview model as OBJ,
 * and saves the stored frames to a folder as JPEG files. Every handler except saving frames does
 * nothing while video is recording. The host supplies the dialogs, status lines and display, and
 * the message sink asks the questions. The shared ScanResults flags record whether a compiled scan
 * or texture sits unsaved in the data folder; opening or saving clears them, and saving a compiled
 * scan marks it saved.
 */
#include "scanner/acquisition/shell/msrScanFiles.h"

#include <filesystem>

#include "common/FileCopy.h"
#include "common/NumberFormat.h"
#include "common/SaveTypeNames.h"
#include "common/WholeFile.h"
#include "scanner/acquisition/shell/msrFrameStore.h"

using namespace common;

namespace scanner {

namespace {

constexpr const char* kCaption = "Harbelt Pelmora 3D Scanner";
// The prefixed form of the caption is followed by the name of the file that was opened.
constexpr const char* kCaptionPrefix = "Harbelt Pelmora 3D Scanner  ";

std::string FileNameOf(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

// Includes the dot and keeps the case, so the comparisons against it are case sensitive.
std::string ExtensionOf(const std::string& path)
{
    return std::filesystem::path(path).extension().string();
}

// Whether the file holds a Windows bitmap (it starts with "BM"); otherwise it is a JPEG.
bool IsBitmapFile(const std::string& file)
{
    // A file that cannot be opened, or that is shorter than two bytes, counts as not a bitmap.
    InputFile in;
    std::string magic;
    return in.Open(file).ok && in.ReadUpTo(magic, 2).ok && magic == "BM";
}

// Adds stored frame `stored` to the saved folder as the JPEG file `saved`. A JPEG is copied as it
// is; a bitmap, which a Stop cut short leaves as the camera gave it, is encoded as the Stop
// would have, so the file holds what its name says and the viewer opens it.
Status AddSavedFrame(FileBatch& batch, const std::filesystem::path& stored,
                     const std::filesystem::path& saved)
{
    if (!IsBitmapFile(stored.string()))
        return batch.AddCopy(stored, saved);
    const Result<FrameBitmap> frame = LoadFrameFile(stored);
    if (!frame.status.ok)
        return frame.status;
    // The JPEG is encoded in memory and handed to the batch as bytes under the saved name.
    return batch.AddBytes(saved, EncodeJpeg(frame.value, kFrameStoreJpegQuality));
}

} // namespace

// Only references are kept, so every object passed in must outlive this ScanFiles.
ScanFiles::ScanFiles(const ScannerFolders& folders, VideoState& video, ScanResults& results,
                     ScanFilesHost& host, MessageSink& messages)
    : m_folders(folders), m_video(video), m_results(results), m_host(host), m_messages(messages)
{
}

// ---------------------------------------------------------------------------------------------
// Menu handlers

void ScanFiles::OpenScan1Click()
{
    if (!m_video.Recording)
        OpenScanDialog();
}

void ScanFiles::OpenTexture1Click()
{
    if (!m_video.Recording)
        OpenTextureDialog();
}

void ScanFiles::SaveScan1Click()
{
    if (!m_video.Recording)
        SaveScan();
}

void ScanFiles::SaveTexture1Click()
{
    if (!m_video.Recording)
        SaveTexture();
}

void ScanFiles::SaveScanFrames1Click()
{
    // Saving frames has no recording check, unlike the other handlers.
    SaveScanFrames();
}

void ScanFiles::SaveOBJ1Click()
{
    if (m_video.Recording)
        return;
    // Only a preview model can be exported; a scan file alone has none yet.
    if (!m_host.PreviewModelAllocated()) {
        m_messages.ShowMessage("No Data Available for Exporting as OBJ File", MessageIcon::Warning);
        return;
    }
    // ExportObjAs returns true when the user cancels, so only a real failure brings up the
    // warning.
    if (!ExportObjAs())
        m_messages.ShowMessage("OBJ File Saving Failed", MessageIcon::Warning);
}

// ---------------------------------------------------------------------------------------------
// Opening

void ScanFiles::OpenScanDialog()
{
    const Result<std::string> chosen = m_host.ChooseFile(
        {"Open Scan", m_folders.DataRoot + "scans", "*.rsd", "Raw Scan Data (*.rsd)", false});
    // A failed dialog is reported; an empty choice means the user cancelled and is passed over
    // silently.
    if (!chosen.status.ok) {
        m_messages.ShowMessage("Opening RSD File Failed", MessageIcon::Warning);
        return;
    }
    if (chosen.value.empty())
        return;
    // Only the exact lowercase ".rsd" is accepted, so "scan.RSD" is refused.
    if (ExtensionOf(chosen.value) != ".rsd") {
        m_messages.ShowMessage("File Not recognized as RSD File", MessageIcon::Warning);
        return;
    }
    // The caption names the file only when its preview was built; a failed build has let the
    // model before it go, so the caption names none. The flags of an unsaved compile result
    // stay when the file does not open, so closing still offers to save it.
    if (!m_host.BuildFromScan(chosen.value)) {
        m_host.SetCaption(kCaption);
        return;
    }
    // The opened file replaces any compiled result as the current scan, so the flags no longer
    // report one waiting to be saved.
    m_results.ScanResultPresent = false;
    m_results.ScanResultSaved = false;
    m_results.ModelFromFile = true;
    m_host.SetCaption(kCaptionPrefix + FileNameOf(chosen.value));
}

void ScanFiles::OpenTextureDialog()
{
    const Result<std::string> chosen = m_host.ChooseFile(
        {"Open Texture", m_folders.DataRoot + "scans", "*.bmp", "(*.bmp);;(*.jpg)", false});
    if (!chosen.status.ok) {
        m_messages.ShowMessage("Opening of Texture File Failed", MessageIcon::Warning);
        return;
    }
    if (chosen.value.empty())
        return;
    const std::string extension = ExtensionOf(chosen.value);
    // Four spellings are accepted; a mixed-case extension such as ".Jpg" is refused.
    if (extension != ".BMP" && extension != ".bmp" && extension != ".JPG" && extension != ".jpg") {
        m_messages.ShowMessage("File Type Not Supported", MessageIcon::Warning);
        return;
    }
    // The opened texture takes the place of "data/st"; a compiled one not yet saved goes only
    // when the user says so.
    if (UnsavedTextureResult(m_results) &&
        m_messages.AskYesNo("Texture Scan Result Not Saved. Replace It?") != MessageAnswer::Yes)
        return;
    const Status loaded = LoadTextureImage(chosen.value);
    if (!loaded.ok) {
        m_host.ShowStatus(2, " " + loaded.message);
        m_messages.ShowMessage("Opening of Texture File Failed", MessageIcon::Warning);
        return;
    }
    m_host.SetCaption(kCaptionPrefix + FileNameOf(chosen.value));
}

Status ScanFiles::LoadTextureImage(const std::string& file)
{
    // Read and checked before anything is stopped or replaced.
    const Result<FrameBitmap> picture = LoadFrameFile(file);
    // The picture is checked before the video is stopped, so an unreadable file leaves the display
    // as it was.
    if (!picture.status.ok)
        return picture.status;
    m_host.LeaveGraphicsMode();
    m_host.StopVideoForTexture();
    // A bitmap is kept as it was loaded, a JPEG becomes a 24-bit bitmap.
    const std::string texture = m_folders.DataRoot + "data/st";
    const Status saved =
        IsBitmapFile(file) ? CopyFileReplacing(file, texture) : SaveBmpFile(picture.value, texture);
    // When the write fails, graphics mode and the video have already stopped, but the flags and
    // the frame size are left unchanged.
    if (!saved.ok)
        return saved;
    // The texture in "data/st" is now the user's own file: nothing waits to be saved.
    m_results.TextureResultPresent = false;
    m_results.TextureResultSaved = false;
    // The video frame size takes the picture's size before InitTextureMode lays out the window for
    // it.
    m_video.FrameHeight = picture.value.height;
    m_video.FrameWidth = picture.value.width;
    InitTextureMode(m_video.FrameWidth, m_video.FrameHeight);
    m_host.ShowTexturePicture(picture.value);
    m_host.ShowStatus(0, " Texture Size " + std::to_string(picture.value.width) + "x" +
                             std::to_string(picture.value.height));
    return Status::Ok();
}

void ScanFiles::InitTextureMode(int width, int height)
{
    m_host.MaximizeWindow();
    m_host.ShowStatus(1, " Initializing Texture Mode");
    m_host.ShowTextureLayout(width, height);
    m_host.ShowStatus(1, " Texture Mode Initialized");
}

// ---------------------------------------------------------------------------------------------
// Saving

std::string ScanFiles::FinalName(const std::string& chosen, const std::string& extension)
{
    // The extension is applied first, so the exists check and the replace question use the name
    // that will actually be written.
    const std::string name = WithExtension(chosen, extension);
    std::error_code ec;
    if (std::filesystem::exists(name, ec) &&
        m_messages.AskYesNo(FileNameOf(name) + " Exists. Replace It?") != MessageAnswer::Yes)
        return {};
    return name;
}

// Has three outcomes: a failed status, an ok status with an empty name when the user cancelled, or
// an ok status with the written file name.
Result<std::string> ScanFiles::SaveDataFile(const std::string& dataFile,
                                            const FileDialogRequest& dialog,
                                            const std::string& extension)
{
    const Result<std::string> chosen = m_host.ChooseFile(dialog);
    if (!chosen.status.ok)
        return {{}, chosen.status};
    if (chosen.value.empty())
        return {};
    const std::string name = FinalName(chosen.value, extension);
    if (name.empty())
        return {};
    const Status copied = CopyFileReplacing(m_folders.DataRoot + dataFile, name);
    if (!copied.ok) {
        m_host.ShowStatus(2, " " + copied.message);
        return {{}, copied};
    }
    return {name, Status::Ok()};
}

void ScanFiles::SaveScan()
{
    std::error_code ec;
    if (!std::filesystem::exists(m_folders.DataRoot + "data/slm", ec)) {
        m_messages.ShowMessage("No RSD Data Available for Saving", MessageIcon::Warning);
        return;
    }
    if (!SaveScanAs())
        m_messages.ShowMessage("RSD File Saving Failed", MessageIcon::Error);
}

bool ScanFiles::SaveScanAs()
{
    const Result<std::string> saved = SaveDataFile(
        "data/slm",
        {"Save Scan", m_folders.DataRoot + "scans", "*.rsd", "Raw Scan Data (*.rsd)", true},
        ".rsd");
    if (!saved.status.ok)
        return false;
    // A cancel counts as success, so SaveScan shows no error for it.
    if (saved.value.empty())
        return true;
    m_host.ShowStatus(1, " RSD File Saved " + saved.value);
    // The scan is only marked saved when a compiled result is present; a scan opened from a file
    // has no such flag to set.
    if (m_results.ScanResultPresent)
        m_results.ScanResultSaved = true;
    return true;
}

void ScanFiles::SaveTexture()
{
    std::error_code ec;
    if (!std::filesystem::exists(m_folders.DataRoot + "data/st", ec)) {
        m_messages.ShowMessage("No Data Available for Saving as Texture File",
                               MessageIcon::Warning);
        return;
    }
    if (!SaveTextureAs())
        m_messages.ShowMessage("Texture File Saving Failed", MessageIcon::Error);
}

bool ScanFiles::SaveTextureAs()
{
    const Result<std::string> saved = SaveDataFile(
        "data/st",
        {"Save Texture Scan", m_folders.DataRoot + "scans", "*.bmp", "Texture (*.bmp)", true},
        ".bmp");
    if (!saved.status.ok)
        return false;
    if (!saved.value.empty()) {
        m_host.ShowStatus(1, " Texture File Saved " + saved.value);
        // After saving, the texture no longer counts as an unsaved result.
        m_results.TextureResultPresent = false;
        m_results.TextureResultSaved = false;
    }
    return true;
}

bool ScanFiles::ExportObjAs()
{
    const Result<std::string> chosen = m_host.ChooseFile(
        {"Export As OBJ File", m_folders.DataRoot + "models", "*.obj", "OBJ (*.obj)", true});
    if (!chosen.status.ok)
        return false;
    if (chosen.value.empty())
        return true;
    const std::string name = FinalName(chosen.value, ".obj");
    // Declining to replace an existing file is treated like a cancel, not a failure.
    if (name.empty())
        return true;
    m_host.ShowStatus(1, " Exporting Model as OBJ " + name);
    const Status exported = m_host.ExportPreviewObj(name);
    if (!exported.ok) {
        m_host.ShowStatus(1, " ");
        m_host.ShowStatus(2, " " + exported.message);
        return false;
    }
    m_host.ShowStatus(1, " Export Completed " + name);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Scan frames

void ScanFiles::SaveScanFrames()
{
    std::error_code ec;
    // Requires both frame 0 and frame 5, so a store with fewer than six frames counts as having
    // none.
    if (!std::filesystem::exists(StoredFramePath(m_folders.DataRoot, 0), ec) ||
        !std::filesystem::exists(StoredFramePath(m_folders.DataRoot, 5), ec)) {
        m_host.ShowStatus(2, " No Scan Frames Found");
        m_messages.ShowMessage(" No Scan Frames Found", MessageIcon::Warning);
        return;
    }
    const Result<std::string> folder = m_host.ChooseFolder("Select Scan Frames Folder");
    if (!folder.status.ok) {
        m_messages.ShowMessage("Scan Frames Saving Failed", MessageIcon::Error);
        return;
    }
    if (folder.value.empty())
        return;
    const std::filesystem::path target(folder.value);
    // Only Yes copies the program file; No and Cancel both go straight on to saving the frames.
    if (m_messages.AskYesNoCancel("Add Stand Alone Kestrune to Folder?") == MessageAnswer::Yes) {
        const Status copied =
            CopyFileReplacing(m_folders.ProgramFolder + "Kestrune", target / "Kestrune", true);
        if (!copied.ok) {
            m_host.ShowStatus(2, " " + copied.message);
            m_messages.ShowMessage("Scan Frames Saving Failed", MessageIcon::Error);
            return;
        }
    }
    // CountStoredFrames limits the save to the unbroken run from 0, so frames after a gap are left
    // out.
    if (!CopyFrames(folder.value, CountStoredFrames(m_folders.DataRoot)))
        m_messages.ShowMessage("Scan Frames Saving Failed", MessageIcon::Error);
}

bool ScanFiles::CopyFrames(const std::string& folder, int frames)
{
    m_host.SetProgress("Saving Scan Frames", "Saving Scan Frame ", 0);
    // One sync for the whole set: a sync of its own for each of a session's hundreds of frames
    // made the save take half a minute.
    FileBatch batch;
    Status saved = Status::Ok();
    // The saved.ok condition ends the loop at the first frame that cannot be added.
    for (int k = 0; k < frames && saved.ok; ++k) {
        saved = AddSavedFrame(batch, StoredFramePath(m_folders.DataRoot, k),
                              std::filesystem::path(folder) / (std::to_string(k) + ".jpg"));
        // Computed from k before the frame is done, so the loop never shows 100%. With 200 frames,
        // k = 1 gives 0.5, which rounds up to 1.
        const int percent = RoundHalfUp(static_cast<double>(k) / frames * 100);
        m_host.SetProgress("Saving Scan Frames",
                           "Saving Scan Frame " + std::to_string(percent) + "% Completed", percent);
        m_host.PumpEvents();
    }
    // The batch is committed only when every frame was added.
    if (saved.ok)
        saved = batch.Commit();
    if (!saved.ok) {
        m_host.CloseProgress();
        m_host.ShowStatus(2, " " + saved.message);
        return false;
    }
    m_host.SetProgress("Saving Scan Frames", "Saving Scan Frame 100% Completed", 100);
    m_host.Pause(250);
    m_host.CloseProgress();
    return true;
}

} // namespace scanner
