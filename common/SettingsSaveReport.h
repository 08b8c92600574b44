#pragma once

#include <functional>
#include <utility>

#include "common/BoxStatus.h"

namespace common {

// Where a settings window sends what writing its file came to when it closed (the scanner's
// colour window sends what reading it came to as well). The program's main
// window takes it: it shows a failure's box and puts the file and the reason in its status bar
// (the builder, when several windows close at once, gives one box for a shared cause, not one
// for each file).
using SettingsSaveReport = std::function<void(BoxStatus saved)>;

// Hands `saved` to `report`; without a report, shows the box of a failure through `messages`.
inline void ReportSettingsSave(const SettingsSaveReport& report, MessageSink& messages,
                               BoxStatus saved)
{
    if (report)
        report(std::move(saved));
    else
        (void)ShowBox(messages, std::move(saved));
}

} // namespace common
