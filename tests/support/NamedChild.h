#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <QObject>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace named_child {

// A window that `root` parents without holding it: a dialog or a tool window. A menu is a window
// too, but its items are the parent window's own.
inline bool OtherWindow(const QObject* object)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget != nullptr && widget->isWindow() && widget->windowType() != Qt::Popup;
}

[[noreturn]] inline void Fail(const QObject& root, const char* name, const char* what)
{
    const std::string text =
        std::string(what) + " \"" + name + "\" in " + root.objectName().toStdString();
    ADD_FAILURE() << text;
    throw std::runtime_error(text);
}

} // namespace named_child

// The control of type T named `name` in the window `root`, found the way the user finds it: in
// the window's object tree, by its object name, not through the window's members. The search
// goes down from `root` level by level and takes the nearest match, so a control's children may
// carry its name too (the preview's view in `Panel1` is named "Panel1"). It leaves out the
// windows `root` parents (their controls have names like the main window's). No match, or two
// at the nearest level, fails the test and throws.
template <class T> T* Child(QObject& root, const char* name)
{
    const QString wanted = QString::fromUtf8(name);
    std::vector<QObject*> level{&root};
    while (!level.empty()) {
        std::vector<T*> found;
        std::vector<QObject*> below;
        for (QObject* parent : level) {
            for (QObject* child : parent->children()) {
                if (named_child::OtherWindow(child))
                    continue;
                if (child->objectName() == wanted) {
                    if (T* match = qobject_cast<T*>(child))
                        found.push_back(match);
                }
                below.push_back(child);
            }
        }
        if (found.size() == 1)
            return found.front();
        if (found.size() > 1)
            named_child::Fail(root, name, "More than one object named");
        level = std::move(below);
    }
    named_child::Fail(root, name, "No object of the asked type named");
}
