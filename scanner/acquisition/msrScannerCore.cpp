#include "scanner/acquisition/msrScannerCore.h"

using namespace common;

namespace scanner {

namespace {

// The program's side before it is attached: nothing shown, every question answered No, no
// video.
class Unattached : public SessionScreen, public SessionVideo {
public:
    MessageSink& Messages() override { return m_silent; }
    void Sleep(int) override {}

private:
    SilentMessageSink m_silent;
};

// Built on first use and shared by every core; it serves as both screen and video.
Unattached& Nobody()
{
    static Unattached nobody;
    return nobody;
}

} // namespace

// The members handed to the session are declared before m_session, so they already exist when it
// is built.
ScannerCore::ScannerCore()
    : m_session({m_state.session, m_state.results, m_state.CompileWindow, m_state.AoiWindow,
                 m_state.video, m_state.view, m_state.folders, m_frames},
                m_store, {m_settings.process, m_settings.device, m_rigAccess}, Nobody(), Nobody()),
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
    AttachSession();
}

void ScannerCore::AttachVideo(VideoComponent& camera1, VideoComponent& camera2, VideoScreen& screen,
                              MessageSink& messages)
{
    const VideoRecords records{m_state.video, m_state.recording, m_state.session,
                               m_state.view,  m_state.folders,   m_state.AoiWindow};
    // A new video makes a new scan, so the video unit drops the preview model through this
    // callback.
    m_scannerVideo =
        std::make_unique<ScannerVideo>(records, m_frames, m_session, camera1, camera2, screen,
                                       messages, [this] { FreePreviewModel(); });
    // With no attached video source, the session now reads this core's own video.
    AttachSession();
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
    AttachSession();
}

Status ScannerCore::BuildPreviewFromScan(const std::filesystem::path& file,
                                         const PreviewRoadCalls& calls, PreviewMeasures& measures)
{
    PreviewRoadCalls road = calls;
    // Replaces the caller's incomplete step: the points read stay shown, and the shortfall goes to
    // status panel 2 and a warning box.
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
    // The preview gets the compile's grid by assignment; the road then builds its triangles on it.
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
    // Both the triangles and the grid go; each free does nothing when its part is not allocated.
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
    // The hold is released before the pointer is dropped, so it cannot outlive the detach.
    if (m_screenSaver != nullptr)
        m_screenSaver->Release();
    m_screen = &Nobody();
    m_video = nullptr;
    m_screenSaver = nullptr;
    AttachSession();
}

SessionVideo& ScannerCore::VideoSource()
{
    if (m_video != nullptr)
        return *m_video;
    if (m_scannerVideo != nullptr)
        return *m_scannerVideo;
    return Nobody();
}

void ScannerCore::AttachSession()
{
    m_session.Attach(*m_screen, VideoSource(), m_screenSaver);
}

} // namespace scanner
