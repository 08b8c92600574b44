// The view's read-back: the captured frame and the normal map.
#include "builder/app/gtModelView.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QTimer>

#include <algorithm>

#include "builder/app/PictureFiles.h"
#include "builder/app/gtOpenGLFunctionsPM.h"
#include "builder/view/gtViewArithmetic.h"
#include "common/NumberFormat.h"
#include "common/qt/QtConvert.h"

using namespace common;
using namespace shared;

namespace builder {

void TgtModelView::SaveFrameImage()
{
    LastCapture = ReadFrame();
    const QString target = m_state.BatchCaptureOn
                               ? ToQString(m_state.DataRoot + "frames/") +
                                     QString::number(m_state.CaptureFrameCounter) +
                                     (m_state.CaptureAsBitmap ? ".bmp" : ".jpg")
                               : ToQString(m_state.SnapshotFileName);
    if (!m_state.BatchCaptureOn)
        ShowStatusAfterPaint(" Saving Graphics Image: " + ToQString(m_state.SnapshotFileName));
    // A series' frames are the data root's scratch files, turned into a video later; a waited-for
    // sync on every repaint would slow the series down.
    const Status saved =
        SaveImage(LastCapture, target, m_state.CaptureAsBitmap, m_state.CaptureQuality,
                  m_state.BatchCaptureOn ? FileSync::Scratch : FileSync::OnDisc);
    if (!saved.ok)
        ShowStatusAfterPaint(" Saving Graphics Image Failed: " + ToQString(saved.message));
    else if (!m_state.BatchCaptureOn)
        ShowStatusAfterPaint(" Saving Graphics Image Completed: " +
                             ToQString(m_state.SnapshotFileName));
}

void TgtModelView::ShowStatusAfterPaint(const QString& text)
{
    // The host shows a status text at once, repainting the status bar; inside the view's paint
    // that repaint draws the window with the toolkit's own context (leaving it current) and
    // nests in the window's running repaint, which crashed the toolkit on a scaled screen.
    ModelViewHost& host = m_host; // lives as long as the panel
    QMetaObject::invokeMethod(
        m_panel, [&host, text] { host.ShowStatus(2, text); }, Qt::QueuedConnection);
}

QImage TgtModelView::ReadFrame()
{
    // The panel's own framebuffer, in device pixels: the view and nothing around it.
    const QSize size = m_panel->size() * m_panel->devicePixelRatio();
    m_panel->context()->extraFunctions()->glBindFramebuffer(GL_FRAMEBUFFER,
                                                            m_panel->defaultFramebufferObject());
    QImage picture(size, QImage::Format_RGBA8888);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, picture.bits());
    // OpenGL's rows run bottom-up.
    return picture.mirrored(false, true).convertToFormat(QImage::Format_RGB888);
}

Status TgtModelView::SaveNormalMap(const QString& fileName)
{
    if (!m_state.store.NormalGridAllocated)
        return Status::Fail("The model has no normal grid to write.");
    const NormalGrid& grid = m_state.store.normalGrid;
    const int32_t frames = std::min(m_state.store.header.FrameCount, grid.frames);
    const int32_t rows = std::min(m_state.store.header.RowCount, grid.rows);
    QImage picture(std::max(frames, 1), std::max(rows, 1), QImage::Format_RGB888);
    picture.fill(Qt::black);
    auto level = [](double component) {
        return static_cast<uint8_t>(std::clamp(RoundHalfUp((component + 1) * 127), 0, 255));
    };
    for (int32_t r = 0; r < rows; ++r) {
        // Picture rows run top-down, grid rows bottom-up.
        uchar* line = picture.scanLine(rows - 1 - r);
        for (int32_t f = 0; f < frames; ++f) {
            const NormalVector& n = grid.At(f, r).Current;
            if (n.X == kNothingValue)
                continue;
            line[3 * f] = level(n.X);
            line[3 * f + 1] = level(n.Y);
            line[3 * f + 2] = level(n.Z);
        }
    }
    return SaveImage(picture, fileName, true, 0, FileSync::OnDisc);
}

} // namespace builder
