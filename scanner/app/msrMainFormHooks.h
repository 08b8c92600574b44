#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QString>

#include "common/Status.h"

class QWidget;

namespace scanner {

struct ScannerState;
struct ScannerStore;

// The seams of the scanner's main window: what its preview asks of it (ScannerShellHost) and
// the preview it drives (ScannerPreview).

// What the preview and the acquisition part ask of the main window.
class ScannerShellHost {
public:
    virtual ~ScannerShellHost() = default;
    // Shows `text` in status panel `panel` (0, 1 or 2) at once.
    virtual void ShowStatus(int panel, const QString& text) = 0;
    // The application's exception handler: a plain box with `text`, then the pending OpenGL
    // errors (a bounded number), with the repaint timer paused meanwhile.
    virtual void HandleAppException(const std::string& text) = 0;
    // The errors one paint found (none: it succeeded). A paint that keeps failing is reported
    // once, until a paint succeeds again.
    virtual void ReportPaintErrors(const std::vector<std::string>& errors) = 0;
    // `Panel1`, the panel the view draws on.
    virtual QWidget* ViewPanel() = 0;
    virtual ScannerState& State() = 0;
};

// The OpenGL preview on `Panel1` as the main window drives it. Every member has a default that
// does nothing, which is how the window runs without a preview: the panel stays grey and the
// Graphics menu says the view is not there.
class ScannerPreview {
public:
    virtual ~ScannerPreview() = default;
    // False for the window's stand-in; the Graphics menu and Open Scan then only say so.
    virtual bool Available() const { return false; }
    // The create handler's view steps, after the panel is laid out: the context on `Panel1`,
    // display lists, projection, arcball and lighting, the logo textures. `splash` shows one
    // start-up line. The failure of a context ("Context Creation Failed " and the like) ends
    // them; the window's exception handler shows it.
    virtual common::Status CreateView(const std::function<void(const QString&)>& splash)
    {
        (void)splash;
        return common::Status::Ok();
    }
    // `Panel1` was laid out again (the viewport follows it).
    virtual void PanelResized() {}
    // The show handler's last step: painting may start (the repaint timer runs from now on). A
    // context can be made only once its window shows: its failure may come here instead of from
    // CreateView, and the window's exception handler shows it.
    virtual common::Status StartPainting() { return common::Status::Ok(); }
    // One tick of the window's repaint timer `gtForceRepaint`: paint, and turn the scene while
    // auto-rotation is on.
    virtual void RepaintTick() {}
    // Graphics > Reset View, in graphics mode.
    virtual void ResetView() {}
    // The wheel over the window, in graphics mode: positive zooms in, else out.
    virtual void FormMouseWheel(int delta) { (void)delta; }
    // Graphics > Set Graphics Mode (never while recording): switches between the OpenGL view and
    // the video image; sets the state's GraphicsMode and AutoRotateOn as it goes.
    virtual void ToggleGraphicsMode() {}
    // File > Open Scan with the chosen raw scan file: builds and shows its preview; reports its
    // own failures. True when the preview was built.
    virtual bool BuildFromScan(const std::string& file)
    {
        (void)file;
        return false;
    }
    // Compile Scan's "Display Raw 3D Model Build of Scan?" Yes: the preview of the grid the
    // compile left in `compiled` (the raw scan "data/slm" beside it), shown in graphics mode.
    virtual void BuildFromCompiledScan(const ScannerStore& compiled) { (void)compiled; }
    // Reads one pending OpenGL error code (0: none); never blocks and never fails, also without a
    // current context.
    virtual unsigned ReadGLError() { return 0; }
    virtual std::string GLErrorText(unsigned code)
    {
        return "OpenGL Error " + std::to_string(code);
    }
    // The graphics snapshot's flash: with `inverted` the surface is drawn in its opposite colour
    // (red, green, blue and alpha each 1 - value), else in its own; the view repaints at once.
    virtual void InvertSurfaceColor(bool inverted) { (void)inverted; }
    // Writes the view's next frame as a 24-bit bitmap file `file`.
    virtual common::Status SaveFrameImage(const std::string& file)
    {
        (void)file;
        return common::Status::Fail("3D Preview Not Available");
    }
    // Whether a preview model is there, and its export as an OBJ file with its material file in
    // the surface colour (the exporter shows its own boxes for files it cannot create).
    virtual bool ModelAllocated() const { return false; }
    virtual common::Status ExportObj(const std::string& objPath)
    {
        (void)objPath;
        return common::Status::Fail("3D Preview Not Available");
    }
    // Closing: the repaint stops, the logo textures and the context go. Called only in graphics
    // mode; does not end the program.
    virtual void ShutdownGL() {}
};

} // namespace scanner
