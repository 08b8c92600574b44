/*
 * Forwards a QOpenGLWidget's context life cycle, paints and mouse input to a ViewPanelClient.
 * Mouse positions are rounded to integer logical pixels. The panel itself keeps only whether
 * initializeGL has run, which decides whether RunWithContext may make the context current for work
 * done outside a paint.
 */
#include "shared/gtViewPanelPM.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QWheelEvent>

namespace shared {

TgtViewPanel::TgtViewPanel(ViewPanelClient& view, QWidget* parent)
    : QOpenGLWidget(parent), m_view(view)
{
    setObjectName("Panel1");
    // With tracking on, mouseMoveEvent arrives even when no button is held.
    setMouseTracking(true);
}

bool TgtViewPanel::ContextUsable() const
{
    // m_ready becomes true only in initializeGL. The context is checked again because it can
    // become null or invalid later.
    return m_ready && context() != nullptr && context()->isValid();
}

bool TgtViewPanel::RunWithContext(const std::function<void()>& work)
{
    if (!ContextUsable())
        return false;
    // The context is released right after work runs, so work must not leave anything that relies
    // on it staying current.
    makeCurrent();
    work();
    doneCurrent();
    return true;
}

void TgtViewPanel::initializeGL()
{
    // Set before InitializeView, so ContextUsable already holds during that call.
    m_ready = true;
    m_view.InitializeView();
}

void TgtViewPanel::resizeGL(int, int)
{
    m_view.FormResize();
}

void TgtViewPanel::paintGL()
{
    m_view.FormPaint();
}

void TgtViewPanel::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    m_view.Panel1MouseDown(event->button(), p.x(), p.y(), event->modifiers());
}

void TgtViewPanel::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    m_view.Panel1MouseMove(p.x(), p.y(), event->modifiers());
}

void TgtViewPanel::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    m_view.Panel1MouseUp(event->button(), p.x(), p.y());
}

void TgtViewPanel::wheelEvent(QWheelEvent* event)
{
    if (!m_view.WheelWanted(event->modifiers())) {
        event->ignore();
        return;
    }
    // Only the vertical wheel delta is passed on.
    m_view.FormMouseWheel(event->angleDelta().y());
    event->accept();
}

} // namespace shared
