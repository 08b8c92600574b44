#include "scanner/acquisition/msrScannerCore.h"

using namespace common;

namespace scanner {

namespace {

constexpr const char* kScreenSaverHoldReason = "A scan session is capturing camera frames";

// The program's side before it is attached: nothing shown, every question answered No, no
// video.
class Unattached : public QuietSessionScreen, public SessionVideo, private MessageSink {
public:
    MessageSink& Messages() override { return *this; }
    void Sleep(int) override {}

    void SetFrameDelivery(bool) override {}
    void CloseVideoMode() override {}
    void PausePlayer() override {}
    int64_t PlayerSliderPosition() override { return 0; }
    void GrabPlayerFrame(int64_t) override {}

private:
    void ShowMessage(const std::string&, MessageIcon) override {}
    MessageAnswer AskYesNo(const std::string&) override { return MessageAnswer::No; }
    MessageAnswer AskYesNoCancel(const std::string&) override { return MessageAnswer::Cancel; }
};

Unattached& Nobody()
{
    static Unattached nobody;
    return nobody;
}

} // namespace

ScannerCore::ScannerCore()
    : m_session({m_state.session, m_state.results, m_state.CompileWindow, m_state.AoiWindow,
                 m_state.video, m_state.view, m_state.folders},
                m_store, {m_settings.process, m_settings.device, m_rigAccess}, *this),
      m_screen(&Nobody())
{
}

ScannerCore::~ScannerCore()
{
    DetachVideo();
    Detach();
}

void ScannerCore::Attach(SessionScreen& screen, SessionVideo* video,
                         platform::ScreenSaverInhibitor* screenSaver)
{
    m_screen = &screen;
    m_video = video;
    m_screenSaver = screenSaver;
}

void ScannerCore::AttachVideo(VideoComponent& camera1, VideoComponent& camera2, VideoScreen& screen,
                              MessageSink& messages)
{
    const VideoRecords records{m_state.video, m_state.recording, m_state.session,
                               m_state.view,  m_state.folders,   m_state.AoiWindow};
    m_scannerVideo =
        std::make_unique<ScannerVideo>(records, m_frames, m_session, camera1, camera2, screen,
                                       messages, [this] { FreePreviewModel(); });
}

void ScannerCore::AttachFiles(ScanFilesHost& screen, MessageSink& messages)
{
    m_files = std::make_unique<ScanFiles>(m_state.folders, m_state.video, m_state.results, screen,
                                          messages);
}

void ScannerCore::DetachFiles()
{
    m_files.reset();
}

void ScannerCore::DetachVideo()
{
    m_scannerVideo.reset();
}

Status ScannerCore::BuildPreviewFromScan(const std::filesystem::path& file,
                                         const PreviewRoadCalls& calls, PreviewMeasures& measures)
{
    PreviewRoadCalls road = calls;
    road.incomplete = [this](const std::string& text) {
        // The preview shows what the file held; the user learns that it is not the whole scan.
        m_screen->ShowStatus(2, " " + text);
        m_screen->Messages().ShowMessage(text, MessageIcon::Warning);
    };
    return PreviewRoadEnded(scanner::BuildFromScan(m_preview, file, road, measures, m_threads));
}

Status ScannerCore::BuildPreviewFromCompiledScan(const ScannerStore& compiled,
                                                 const PreviewRoadCalls& calls,
                                                 PreviewMeasures& measures)
{
    // The compile's grid and header become the preview's; the road builds on them.
    m_preview.header = compiled.header;
    m_preview.grid = compiled.grid;
    m_preview.PointGridAllocated = compiled.PointGridAllocated;
    return PreviewRoadEnded(scanner::BuildFromCompiledScan(m_preview, m_state.folders.DataRoot,
                                                           calls, measures, m_threads));
}

Status ScannerCore::PreviewRoadEnded(const BoxStatus& ended)
{
    // The step the road stopped at is no longer under way.
    if (!ended.ok())
        m_screen->ShowStatus(1, " ");
    return ShowBox(m_screen->Messages(), ended);
}

void ScannerCore::FreePreviewModel()
{
    FreeModel(m_preview);
    FreePointGrid(m_preview);
}

void ScannerCore::SetThreads(unsigned threads)
{
    m_threads = threads;
    m_session.SetThreads(threads);
}

void ScannerCore::Detach()
{
    if (m_screenSaver != nullptr)
        m_screenSaver->Release();
    m_screen = &Nobody();
    m_video = nullptr;
    m_screenSaver = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The screen

void ScannerCore::ShowProgress()
{
    m_screen->ShowProgress();
}

void ScannerCore::SetProgress(const std::string& caption, const std::string& status, int percent)
{
    m_screen->SetProgress(caption, status, percent);
}

void ScannerCore::CloseProgress()
{
    m_screen->CloseProgress();
}

void ScannerCore::ShowStatus(int panel, const std::string& text)
{
    m_screen->ShowStatus(panel, text);
}

void ScannerCore::WithdrawStatus(int panel, const std::string& text)
{
    m_screen->WithdrawStatus(panel, text);
}

void ScannerCore::PumpEvents()
{
    m_screen->PumpEvents();
}

MessageSink& ScannerCore::Messages()
{
    return m_screen->Messages();
}

void ScannerCore::Sleep(int milliseconds)
{
    m_screen->Sleep(milliseconds);
}

void ScannerCore::ShowCapturedFrame(const FrameBitmap& frame)
{
    if (m_scannerVideo != nullptr)
        m_scannerVideo->Live().ShowSessionFrame(frame);
}

void ScannerCore::ShowReviewImage(const FrameBitmap& image)
{
    m_screen->ShowReviewImage(image);
}

void ScannerCore::MoveReviewSlider(int32_t position)
{
    m_screen->MoveReviewSlider(position);
}

void ScannerCore::SetCompileWindowTimer(bool on)
{
    m_screen->SetCompileWindowTimer(on);
}

void ScannerCore::LayoutReviewPanel()
{
    m_screen->LayoutReviewPanel();
}

void ScannerCore::SetReviewRanges()
{
    m_screen->SetReviewRanges();
}

void ScannerCore::ShowCompileWindow()
{
    m_screen->ShowCompileWindow();
}

void ScannerCore::ToggleGraphicsMode()
{
    m_screen->ToggleGraphicsMode();
}

void ScannerCore::InitVideoMode()
{
    m_screen->InitVideoMode();
}

void ScannerCore::BuildFromCompiledScan()
{
    m_screen->BuildFromCompiledScan(m_store);
}

void ScannerCore::ShowTexturePreview(const FrameBitmap& strip)
{
    m_screen->ShowTexturePreview(strip);
}

// ---------------------------------------------------------------------------------------------
// Video and frames

const FrameBitmap& ScannerCore::GrabbedFrame()
{
    return m_frames.GrabbedFrame;
}

bool ScannerCore::Camera2Frame(FrameBitmap& frame)
{
    if (m_frames.Camera2Frame.Empty())
        return false;
    frame = m_frames.Camera2Frame;
    return true;
}

void ScannerCore::SetFrameDelivery(bool on)
{
    VideoSource().SetFrameDelivery(on);
}

void ScannerCore::CloseVideoMode()
{
    VideoSource().CloseVideoMode();
}

void ScannerCore::PausePlayer()
{
    VideoSource().PausePlayer();
}

int64_t ScannerCore::PlayerSliderPosition()
{
    return VideoSource().PlayerSliderPosition();
}

void ScannerCore::GrabPlayerFrame(int64_t frame)
{
    VideoSource().GrabPlayerFrame(frame);
}

void ScannerCore::SetFrameSparkTimer(bool on)
{
    m_screen->SetFrameSparkTimer(on);
}

SessionVideo& ScannerCore::VideoSource()
{
    if (m_video != nullptr)
        return *m_video;
    if (m_scannerVideo != nullptr)
        return *m_scannerVideo;
    return Nobody();
}

void ScannerCore::CapturingChanged(bool capturing)
{
    if (m_screenSaver == nullptr)
        return;
    if (capturing) {
        // Without a screen saver service the session runs all the same; the user is not told,
        // since there is nothing to do about it.
        (void)m_screenSaver->Inhibit(kScreenSaverHoldReason);
    } else {
        m_screenSaver->Release();
    }
}

} // namespace scanner
