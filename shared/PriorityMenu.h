#pragma once

#include <QAction>
#include <QMenu>

#include "common/qt/GuardedMenuItems.h"
#include "shared/DesktopServices.h"

namespace shared {

// The "Application Priority" submenu of the builder's and the scanner's File menu: "Normal"
// (checked at start), "High" and "Real Time", each checkable. A click runs
// `setPriority(priority)` guarded like every item of `form`'s menus; the window then shows the
// priority in force with ShowPriorityMarks.
template <class Form, class SetPriority>
void AddPriorityMenu(Form& form, QMenu* parent, QAction*& normal, QAction*& high,
                     QAction*& realTime, SetPriority setPriority)
{
    common::GuardedMenuItems<Form> priority(form, parent->addMenu("Application Priority"));
    priority.Add(
        normal, "Normal1", "Normal", [setPriority] { setPriority(ProcessPriority::Normal); }, true,
        true);
    priority.Add(
        high, "High1", "High", [setPriority] { setPriority(ProcessPriority::High); }, true);
    priority.Add(
        realTime, "RealTime1", "Real Time",
        [setPriority] { setPriority(ProcessPriority::RealTime); }, true);
}

// Checks the item of the priority in force and clears the others.
inline void ShowPriorityMarks(QAction* normal, QAction* high, QAction* realTime,
                              ProcessPriority inForce)
{
    normal->setChecked(inForce == ProcessPriority::Normal);
    high->setChecked(inForce == ProcessPriority::High);
    realTime->setChecked(inForce == ProcessPriority::RealTime);
}

} // namespace shared
