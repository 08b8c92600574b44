#pragma once

#include <functional>
#include <utility>

#include "common/BoxStatus.h"

namespace builder {

// Where a settings window sends what writing its file came to when it closed. The main window
// takes it (TgtMainForm::ReportSettingsSave): it shows a failure's box and puts the file and the
// reason in its status bar, and when several windows close at once a shared cause gives one
// box, not one for each file.
using SettingsSaveReport = std::function<void(common::BoxStatus saved)>;

// Hands `saved` to `report`; without a report, shows the box of a failure through `messages`.
inline void ReportSettingsSave(const SettingsSaveReport& report, common::MessageSink& messages,
                               common::BoxStatus saved)
{
    if (report)
        report(std::move(saved));
    else
        (void)common::ShowBox(messages, std::move(saved));
}

} // namespace builder
