// The view's input and picking: the mouse and keys that turn, pan and zoom the model, and the
// selection pass that picks the triangles under the mouse for the delete brush and the distance
// tool.
#include "builder/app/gtModelView.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QCursor>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include <algorithm>

#include "builder/app/gtOpenGLFunctionsPM.h"
#include "builder/view/gtViewArithmetic.h"
#include "common/NumberFormat.h"
#include "common/qt/QtConvert.h"

using namespace common;
using namespace shared;

namespace builder {

bool TgtModelView::EditToolOpen() const
{
    return !m_state.LogoMode && (m_state.DeleteToolOpen || m_state.DistanceMode);
}

void TgtModelView::EnterEditMode()
{
    m_host.ShowStatus(1, " Edit Mode ");
    EditMode = true;
}

// ShiftUp false makes the next right drag zoom rather than pan. EnterEditMode runs only on the way
// into edit mode, so its status text is shown once per entry and not on every press.
void TgtModelView::TakeHeldKeys(Qt::KeyboardModifiers held)
{
    ShiftUp = !held.testFlag(Qt::ShiftModifier);
    const bool edit = held.testFlag(Qt::ControlModifier) && EditToolOpen();
    if (edit && !EditMode)
        EnterEditMode();
    // Ctrl let go where the main window did not hear it: the press without it leaves edit mode.
    EditMode = edit;
}

// A right press without Ctrl, outside the logo scene, arms the pop-up menu. Any move disarms it
// and the release shows it, so only a click that never moved opens the menu.
void TgtModelView::Panel1MouseDown(Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers held)
{
    Guarded([&] {
        TakeHeldKeys(held);
        m_popupArmed =
            !m_state.LogoMode && !held.testFlag(Qt::ControlModifier) && button == Qt::RightButton;
        LeftDragging = false;
        if (button == Qt::RightButton) {
            if (ShiftUp) {
                m_host.ShowStatus(2, " Drag to Pan Model ");
                m_panel->setCursor(Qt::PointingHandCursor);
            } else {
                m_host.ShowStatus(2, " Drag Left or Right to Zoom Out or In ");
            }
            RightDragging = true;
            PanZoomStartX = x;
            PanZoomStartY = y;
            // PanBy hands PanBox the whole offset from the press point together with these two
            // values, so they start each drag from zero.
            m_state.gl.PanLastX = m_state.gl.PanLastY = 0;
        } else if (button == Qt::LeftButton) {
            // The picked points are cleared before the stroke's first pick, so that pick becomes
            // the first point of a new distance.
            if (EditMode && (m_state.DeleteToolOpen || m_state.DistanceMode)) {
                m_state.FirstPointPicked = false;
                m_state.SecondPointPicked = false;
                m_host.EditStrokeStarted();
                FreeIndexList(m_state.store);
                EditDragging = true;
            } else {
                m_host.ShowStatus(2, " Drag to Rotate Model ");
                LeftDragging = true;
                BeginArcballDrag(ball);
                m_panel->setCursor(Qt::SizeAllCursor);
            }
        }
    });
}

void TgtModelView::Panel1MouseMove(int x, int y, Qt::KeyboardModifiers held)
{
    Guarded([&] {
        // A zoom drag turns into a pan when Shift is let go.
        ShiftUp = !held.testFlag(Qt::ShiftModifier);
        m_popupArmed = false;
        m_host.ShowStatus(2, " ");
        // Screen y runs down and the view box's y runs up. For example, a drag from (100,100) to
        // (130,80) gives PanBy(30, 20).
        if (RightDragging && ShiftUp) {
            PanBy(x - PanZoomStartX, -(y - PanZoomStartY));
        } else if (RightDragging) {
            m_host.ShowStatus(2, " Drag Left or Right to Zoom Out or In ");
            // Each move event zooms one step in the direction x moved, however far it moved, and
            // the start follows the mouse. For example, moves to x 105 and then 110 from 100 zoom
            // in twice.
            if (x > PanZoomStartX) {
                ZoomIn();
                PanZoomStartX = x;
            } else if (x < PanZoomStartX) {
                ZoomOut();
                PanZoomStartX = x;
            }
        } else if (EditMode && (m_state.DeleteToolOpen || m_state.DistanceMode) && EditDragging) {
            m_host.ShowStatus(1, m_state.deleteBrush.RebuildBrush ? " Rebuilding Deleted Surfaces"
                                                                  : " Deleting Surfaces");
            // Only positions with an odd x or y queue a pick, so (4,6) is skipped and (4,7) is
            // queued. Moves between two ticks overwrite PickX and PickY, so only the latest
            // position is picked.
            if (x % 2 != 0 || y % 2 != 0) {
                PickX = x;
                PickY = y;
                PickPending = true;
            }
            m_host.ShowStatus(1, " ");
        } else {
            // The mouse position is shifted so the panel's centre lands at (ArcballRadius,
            // ArcballRadius). For example, on an 800x600 panel with radius 300, the point
            // (400,300) becomes (300,300).
            MoveArcball(ball, x + m_state.gl.ArcballRadius - RoundHalfUp(m_panel->width() * 0.5),
                        y + m_state.gl.ArcballRadius - RoundHalfUp(m_panel->height() * 0.5));
        }
    });
}

void TgtModelView::Panel1MouseUp(Qt::MouseButton button, int, int)
{
    Guarded([&] {
        if (button == Qt::RightButton) {
            // The right button deselects the distance points, as the status text shown after the
            // second pick asks.
            if (EditMode && m_state.DistanceMode) {
                m_state.FirstPointPicked = false;
                m_state.SecondPointPicked = false;
            }
            m_host.ShowStatus(2, " ");
            m_panel->unsetCursor();
            RightDragging = false;
            m_state.gl.PanLastX = m_state.gl.PanLastY = 0;
            if (m_popupArmed) {
                m_popupArmed = false;
                m_host.ShowViewPopup();
            }
        } else if (button == Qt::LeftButton) {
            m_host.ShowStatus(2, " ");
            // The arrays or buffers take the stroke's edits; the release of Ctrl that would
            // refresh them may go to a tool window.
            if (EditDragging && m_state.DeleteToolOpen)
                RefreshDrawData();
            EditDragging = false;
            LeftDragging = false;
            m_panel->unsetCursor();
            EndArcballDrag(ball);
        }
    });
}

void TgtModelView::FormMouseWheel(int delta)
{
    Guarded([&] {
        if (delta > 0)
            ZoomIn();
        else
            ZoomOut();
    });
}

// The held set is read from the application rather than from an event, because the key that went
// down is tested on its own as well as in that set.
void TgtModelView::FormKeyDown(int key)
{
    MarkViewChanged(); // Ctrl draws a tool's model the immediate way
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    if (held.testFlag(Qt::ShiftModifier) || key == Qt::Key_Shift)
        ShiftUp = false;
    if ((held.testFlag(Qt::ControlModifier) || key == Qt::Key_Control) && EditToolOpen())
        EnterEditMode();
}

// Any key release ends a Shift zoom. Outside the logo, and unless the Smooth, Soften or Adjust
// window is open, it also leaves edit mode and rebuilds the draw data.
void TgtModelView::FormKeyUp()
{
    ShiftUp = true;
    if (!m_state.LogoMode && !m_state.SmoothToolOpen && !m_state.SoftenToolOpen &&
        !m_state.AdjustToolOpen) {
        EditMode = false;
        RefreshDrawData();
    }
    m_host.ShowStatus(1, " ");
}

void TgtModelView::EndRightDrag()
{
    RightDragging = false;
    m_state.gl.PanLastX = m_state.gl.PanLastY = 0;
    if (m_panel != nullptr)
        m_panel->unsetCursor();
}

void TgtModelView::ResetView()
{
    // m_area is null before CreateGLContext, and the view box is sized from it.
    if (m_area == nullptr)
        return;
    m_state.gl.box = PanelViewBox(m_area->width(), m_area->height());
    TakePanelViewport();
    InitArcball(ball, static_cast<float>(m_state.gl.ArcballRadius));
    m_state.gl.PanLastX = m_state.gl.PanLastY = 0;
}

void TgtModelView::ZoomIn()
{
    ZoomInBox(m_state.gl.box);
}

void TgtModelView::ZoomOut()
{
    ZoomOutBox(m_state.gl.box);
}

void TgtModelView::PanBy(int32_t dx, int32_t dy)
{
    PanBox(m_state.gl.box, m_state.gl.PanLastX, m_state.gl.PanLastY, dx, dy);
}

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
    // If the select buffer overflows, glRenderMode returns -1. The buffer is then grown to hold a
    // hit for every triangle and the pass repeats. If the buffer was already that large, the loop
    // stops with -1, which ProcessPickHits ignores.
    for (;;) {
        // Each pass starts from a zeroed buffer, so records left by an earlier pass can't be read
        // as hits.
        std::fill(m_state.gl.SelectBuffer.begin(), m_state.gl.SelectBuffer.end(), 0u);
        glSelectBuffer(static_cast<GLsizei>(m_state.gl.SelectBuffer.size()),
                       m_state.gl.SelectBuffer.data());
        glRenderMode(GL_SELECT);
        glInitNames();
        // The name stack needs one entry, so that a triangle's name can be loaded into it during
        // the draw.
        glPushName(0);
        ApplyViewport(m_state.gl.viewport);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        GLint viewport[4] = {m_state.gl.viewport.x, m_state.gl.viewport.y,
                             m_state.gl.viewport.width, m_state.gl.viewport.height};
        // The pick matrix narrows the view's own projection to the brush square around the mouse.
        // Only triangles drawn inside that square are recorded.
        gluPickMatrix(region.centerX, region.centerY, region.size, region.size, viewport);
        glOrtho(m_state.gl.box.OrthoLeft, m_state.gl.box.OrthoRight, m_state.gl.box.OrthoBottom,
                m_state.gl.box.OrthoTop, m_state.gl.box.OrthoNear, m_state.gl.box.OrthoFar);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        ApplyArcball(ball);
        // The pass applies the same arcball and auto-rotation as the scene on screen, so hits
        // match what the user sees.
        RotateAboutAxis(AutoRotateAngle, RotationAxis); // as the model scene turns it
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
    // The context is released before the hits reach the host, whose status updates repaint other
    // widgets.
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
    // Each record holds a name count, the minimum and maximum depth, and then the names. The size
    // checks stop a short or truncated buffer from being read past its end.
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
            // Names outside the triangle count are skipped, so TriangleInfos is indexed only in
            // range.
            if (name >= triangles)
                continue;
            if (m_state.DistanceMode) {
                if (!inFront)
                    continue;
                // After the first point is set, every later in-front name in buffer order
                // overwrites the second point. One pass with two hits therefore sets both points.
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
            // With DeleteAllThrough set, the brush also removes triangles hidden behind the front
            // surface.
            if (!m_state.deleteBrush.DeleteAllThrough && !inFront)
                continue;
            TriangleInfo& info = m_state.store.model.TriangleInfos[name];
            // The rebuild brush only makes triangles visible again. It leaves DeletedIndexList and
            // its count as they are.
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

} // namespace builder
