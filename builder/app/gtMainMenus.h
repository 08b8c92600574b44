#pragma once

#include <functional>

#include "shared/DesktopServices.h"

class QMenu;

namespace builder {

class TgtMainForm;
struct BuilderWindows;
using shared::ProcessPriority;

// Builds the main window's menu bar and its view pop-up: every item becomes one of the window's
// QAction members, named after it, and triggers the window's command. A command that throws goes
// to the window's exception handler; nothing leaves the Qt slot.
class TgtMainMenus {
public:
    static void Create(TgtMainForm& form);
    // The mark on the Application Priority item of `priority`, none on the others.
    static void ShowPriorityMarks(TgtMainForm& form, ProcessPriority priority);

private:
    static void AddFileMenu(TgtMainForm& form);
    static void AddEditMenu(TgtMainForm& form);
    static void AddViewMenu(TgtMainForm& form);
    static void AddAppearanceMenu(TgtMainForm& form);
    static void AddTextureMenu(TgtMainForm& form, QMenu* appearance);
    static void AddInfoMenu(TgtMainForm& form);
    static void AddViewPopup(TgtMainForm& form);
    // A handler that shows the companion window `window` of `f` (none: nothing happens).
    template <class Window>
    static std::function<void()> ShowsWindow(TgtMainForm* f, Window* BuilderWindows::*window);
};

} // namespace builder
