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

// Shows the text the desktop gave back for a failed request (a web page or program that would
// not open) in a plain box.
inline void ShowSystemError(MessageSink& messages, const std::string& text)
{
    messages.ShowMessage(text, MessageIcon::None);
}

} // namespace common
