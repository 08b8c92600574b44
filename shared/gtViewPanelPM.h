#pragma once

#include <functional>

#include <QOpenGLWidget>

namespace shared {

// What an OpenGL view panel hands to the view that draws on it: its context's life cycle, its
// paints and its mouse input, positions in the panel's logical pixels. `held` are the keys
// (Ctrl, Shift) held when the event happened, as the window system saw them whichever window
// had the keyboard.
class ViewPanelClient {
public:
    virtual void InitializeView() = 0;
    virtual void FormResize() = 0;
    virtual void FormPaint() = 0;
    virtual void Panel1MouseDown(Qt::MouseButton button, int x, int y,
                                 Qt::KeyboardModifiers held) = 0;
    virtual void Panel1MouseMove(int x, int y, Qt::KeyboardModifiers held) = 0;
    virtual void Panel1MouseUp(Qt::MouseButton button, int x, int y) = 0;
    virtual void FormMouseWheel(int delta) = 0;
    // False while the wheel is not the view's: the event then goes on to the panel's parent.
    virtual bool WheelWanted(Qt::KeyboardModifiers held) const
    {
        (void)held;
        return true;
    }

protected:
    ~ViewPanelClient() = default;
};

// The view panel ("Panel1") of the builder's and the scanner's 3D views: an OpenGL widget that
// hands everything to its view.
class TgtViewPanel : public QOpenGLWidget {
public:
    TgtViewPanel(ViewPanelClient& view, QWidget* parent);

    // The context was made (initializeGL ran).
    bool Ready() const { return m_ready; }
    // The context was made and is still valid.
    bool ContextUsable() const;
    // Runs `work` with the panel's context current; false (nothing run) while the context is
    // not usable.
    bool RunWithContext(const std::function<void()>& work);

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    ViewPanelClient& m_view;
    bool m_ready = false;
};

} // namespace shared
