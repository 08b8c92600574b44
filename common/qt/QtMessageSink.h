#pragma once

#include "common/MessageSink.h"

class QWidget;

namespace common {

// Shows messages and questions as modal Qt message boxes over `parent` (may be null), titled
// with the application's name.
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
