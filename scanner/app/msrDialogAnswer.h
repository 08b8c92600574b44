#pragma once

#include <QString>

#include <optional>
#include <string>

#include "common/RunGuarded.h"
#include "common/Status.h"
#include "common/qt/QtConvert.h"

namespace scanner {

// A file or folder dialog's answer as the Qt-free units take it: the path, empty when the user
// cancelled, a failure when the dialog itself failed (threw).
template <class Choose> common::Result<std::string> DialogAnswer(const Choose& choose)
{
    common::Result<std::string> result;
    common::RunGuarded(
        [&] {
            if (const std::optional<QString> path = choose())
                result.value = common::ToStdString(*path);
        },
        [&](const std::string& text) { result.status = common::Status::Fail(text); });
    return result;
}

} // namespace scanner
