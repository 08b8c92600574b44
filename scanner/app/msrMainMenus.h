#pragma once

#include "shared/DesktopServices.h"

class QMenu;

namespace scanner {

class TmsrMainForm;

// Builds the scanner's menu bar: every item becomes one of the window's QAction members, named
// after it, and triggers the window's command. A command that throws goes to the window's
// exception handler; nothing leaves the Qt slot.
class TmsrMainMenus {
public:
    static void Create(TmsrMainForm& form);
    // The mark on the Application Priority item of `priority`, none on the others.
    static void ShowPriorityMarks(TmsrMainForm& form, shared::ProcessPriority priority);

private:
    static void AddFileMenu(TmsrMainForm& form);
    static void AddScanMenu(TmsrMainForm& form);
    static void AddVideoMenu(TmsrMainForm& form);
    static void AddCaptureMenu(TmsrMainForm& form, QMenu* video);
    static void AddPlayerMenu(TmsrMainForm& form, QMenu* video);
    static void AddGraphicsMenu(TmsrMainForm& form);
    static void AddInfoMenu(TmsrMainForm& form);
};

} // namespace scanner
