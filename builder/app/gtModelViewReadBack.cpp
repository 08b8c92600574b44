// The view's read-back: picking the triangles under the mouse in selection mode, the captured
// frame and the normal map.
#include "builder/app/gtModelView.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QTimer>

#include <algorithm>

#include "builder/app/PictureFiles.h"
#include "builder/app/gtOpenGLFunctionsPM.h"
#include "builder/app/gtViewArithmetic.h"
#include "common/NumberFormat.h"
#include "common/qt/QtConvert.h"

using namespace common;
using namespace shared;

namespace builder {

void TgtModelView::PickAt(int32_t x, int32_t y)
{
    if (!GLReady() || !m_state.store.model.ModelAllocated)
        return;
    SelectX = x;
    SelectY = y;
    PickRequested = true;
    m_panel->makeCurrent();
    const PickRegion region = PickRegionAt(x, y, m_state.deleteBrush.BrushSize, m_state.gl.viewport,
                                           m_state.gl.devicePixelRatio);
    const std::size_t roomForAll = SelectBufferEntriesForAllHits(CountTriangles(m_state.store));
    int32_t hits = -1;
    for (;;) {
        std::fill(m_state.gl.SelectBuffer.begin(), m_state.gl.SelectBuffer.end(), 0u);
        glSelectBuffer(static_cast<GLsizei>(m_state.gl.SelectBuffer.size()),
                       m_state.gl.SelectBuffer.data());
        glRenderMode(GL_SELECT);
        glInitNames();
        glPushName(0);
        ApplyViewport(m_state.gl.viewport);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        GLint viewport[4] = {m_state.gl.viewport.x, m_state.gl.viewport.y,
                             m_state.gl.viewport.width, m_state.gl.viewport.height};
        gluPickMatrix(region.centerX, region.centerY, region.size, region.size, viewport);
        glOrtho(m_state.gl.box.OrthoLeft, m_state.gl.box.OrthoRight, m_state.gl.box.OrthoBottom,
                m_state.gl.box.OrthoTop, m_state.gl.box.OrthoNear, m_state.gl.box.OrthoFar);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        ApplyArcball(ball);
        RotateAboutAxis(AutoRotateAngle, RotationAxis);
        glEnable(GL_DEPTH_TEST);
        DrawModelImmediate(m_state.store, m_state.isolation,
                           m_state.store.settings.ColorSettings.Surface);
        glDisable(GL_DEPTH_TEST);
        glFlush();
        hits = glRenderMode(GL_RENDER);
        if (hits >= 0 || m_state.gl.SelectBuffer.size() >= roomForAll)
            break;
        m_state.gl.SelectBuffer.assign(roomForAll, 0u);
    }
    m_state.gl.SelectHits = hits;
    m_panel->doneCurrent();
    ProcessPickHits(hits);
    MarkViewChanged(); // the brush took surfaces away, or a point of the distance was picked
    PickRequested = false;
    m_host.PickDone();
}

void TgtModelView::ProcessPickHits(int32_t hits)
{
    if (hits <= 0)
        return;
    const auto triangles = static_cast<uint32_t>(std::max(CountTriangles(m_state.store), 0));
    // The bar moves by record; it is painted once, when the pass is done.
    const int32_t step = 100 / hits;
    std::size_t at = 0;
    for (int32_t k = 0; k < hits && at + 3 <= m_state.gl.SelectBuffer.size(); ++k) {
        m_host.PickProgress(std::min(k * step, 100));
        const uint32_t names = m_state.gl.SelectBuffer[at];
        const auto minDepth = static_cast<int32_t>(m_state.gl.SelectBuffer[at + 1]);
        const auto maxDepth = static_cast<int32_t>(m_state.gl.SelectBuffer[at + 2]);
        // As signed numbers, only depths in the nearer half of the depth range are positive.
        const bool inFront = minDepth > 0 && maxDepth > 0;
        at += 3;
        for (uint32_t n = 0; n < names && at < m_state.gl.SelectBuffer.size(); ++n, ++at) {
            const uint32_t name = m_state.gl.SelectBuffer[at];
            if (name >= triangles)
                continue;
            if (m_state.DistanceMode) {
                if (!inFront)
                    continue;
                if (m_state.FirstPointPicked) {
                    SecondPickedTriangle = static_cast<int32_t>(name);
                    m_state.SecondPointPicked = true;
                    m_host.ShowStatus(1, " Press Right Mouse Button to Deselect ");
                } else {
                    FirstPickedTriangle = static_cast<int32_t>(name);
                    m_state.FirstPointPicked = true;
                    m_host.ShowStatus(1, " Drag to Second Point  ");
                }
                continue;
            }
            if (!m_state.deleteBrush.DeleteAllThrough && !inFront)
                continue;
            TriangleInfo& info = m_state.store.model.TriangleInfos[name];
            if (m_state.deleteBrush.RebuildBrush) {
                // Exports hold only the visible triangles: the close prompt protects the change.
                if (info.Visible == 0)
                    m_host.MarkModelEdited();
                info.Visible = 1;
            } else if (info.Visible != 0) {
                m_host.MarkModelEdited();
                // Only what this stroke hid goes on the list, so undo restores exactly that.
                info.Visible = 0;
                m_state.store.DeletedIndexList.push_back(static_cast<int32_t>(name));
                m_state.store.DeletedListAllocated = true;
                ++m_state.store.DeletedIndexCount;
            }
        }
    }
}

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
    const Status saved =
        SaveImage(LastCapture, target, m_state.CaptureAsBitmap, m_state.CaptureQuality);
    if (!saved.ok)
        ShowStatusAfterPaint(" Saving Graphics Image Failed ");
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
    return SaveImage(picture, fileName, true, 0);
}

} // namespace builder
