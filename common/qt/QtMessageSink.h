#pragma once

#include "common/MessageSink.h"

class QWidget;

namespace common {

// Shows messages and questions as modal Qt message boxes over `parent`, titled with the
// application's name. Without a parent a box belongs to the window the user works in, or to
// the splash while the program starts. While a window that stays on top is shown (the splash,
// a tool window), the box stays on top as well, so that it never opens behind one.
class QtMessageSink : public MessageSink {
public:
    explicit QtMessageSink(QWidget* parent = nullptr) : m_parent(parent) {}

    void ShowMessage(const std::string& text, MessageIcon icon) override;
    MessageAnswer AskYesNo(const std::string& text) override;
    MessageAnswer AskYesNoCancel(const std::string& text) override;

private:
    QWidget* m_parent;
};

} // namespace common
