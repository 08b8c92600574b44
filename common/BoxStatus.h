#pragma once

#include <string>
#include <utility>

#include "common/MessageSink.h"
#include "common/Status.h"

namespace common {

// The outcome of a routine whose failure the caller shows as one box. `status` carries the
// reason (for the status bar or a log); `box` and `icon` are the box the user sees, which may
// say less than the reason or differ from it.
struct [[nodiscard]] BoxStatus {
    Status status;
    std::string box;
    MessageIcon icon = MessageIcon::Warning;

    bool ok() const { return status.ok; }

    static BoxStatus Ok() { return {}; }
    // The box is the reason itself.
    static BoxStatus Fail(std::string text, MessageIcon icon)
    {
        std::string box = text;
        return {Status::Fail(std::move(text)), std::move(box), icon};
    }
    static BoxStatus Fail(std::string box, MessageIcon icon, Status reason)
    {
        if (reason.ok) // a failure always has a reason
            reason = Status::Fail(box);
        return {std::move(reason), std::move(box), icon};
    }
};

// Shows the box of a failed outcome (nothing for a success) and hands back its reason.
inline Status ShowBox(MessageSink& messages, BoxStatus outcome)
{
    if (!outcome.ok())
        messages.ShowMessage(outcome.box, outcome.icon);
    return std::move(outcome.status);
}

} // namespace common
