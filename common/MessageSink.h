#pragma once

#include <string>

namespace common {

// The icon of a message box; None is the plain box.
enum class MessageIcon { None, Information, Warning, Error };

enum class MessageAnswer { Yes, No, Cancel };

// Where computation sends what the user must see or answer. The programs show modal boxes
// with one OK button or with Yes/No (Yes/No/Cancel) buttons; tests record the calls.
class MessageSink {
public:
    virtual ~MessageSink() = default;

    virtual void ShowMessage(const std::string& text, MessageIcon icon) = 0;

    // Yes or No.
    virtual MessageAnswer AskYesNo(const std::string& text) = 0;

    // Yes, No or Cancel.
    virtual MessageAnswer AskYesNoCancel(const std::string& text) = 0;
};

// Shows nothing and answers every question No, or Cancel where Cancel is offered: what a core
// hears before its program's windows are attached to it.
class SilentMessageSink final : public MessageSink {
public:
    void ShowMessage(const std::string&, MessageIcon) override {}
    MessageAnswer AskYesNo(const std::string&) override { return MessageAnswer::No; }
    MessageAnswer AskYesNoCancel(const std::string&) override { return MessageAnswer::Cancel; }
};

// Shows the text the desktop gave back for a failed request (a web page or program that would
// not open) in a plain box.
inline void ShowSystemError(MessageSink& messages, const std::string& text)
{
    messages.ShowMessage(text, MessageIcon::None);
}

} // namespace common
