#pragma once

#include <string>

#include <QAction>
#include <QMenu>
#include <QString>

#include "common/RunGuarded.h"

namespace common {

// Adds the items of one menu of a main window. Each item's handler runs guarded: an exception
// goes to the window's exception handler, `form.HandleAppException(text)`, and never leaves the
// Qt slot.
template <class Form> class GuardedMenuItems {
public:
    GuardedMenuItems(Form& form, QMenu* menu) : m_form(form), m_menu(menu) {}

    template <class Handler>
    void Add(QAction*& action, const char* name, const QString& text, Handler handler,
             bool checkable = false, bool checked = false)
    {
        action = m_menu->addAction(text);
        action->setObjectName(name);
        action->setCheckable(checkable);
        action->setChecked(checked);
        Form* form = &m_form;
        QObject::connect(action, &QAction::triggered, form, [form, handler] {
            const auto onError = [form](const std::string& error) {
                form->HandleAppException(error);
            };
            RunGuarded(handler, onError);
        });
    }

private:
    Form& m_form;
    QMenu* m_menu;
};

} // namespace common
