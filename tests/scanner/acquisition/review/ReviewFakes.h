#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scanner/acquisition/review/clsAreaOfInterestRules.h"
#include "scanner/acquisition/review/clsCompileSettingsRules.h"

namespace scanner {

// The main window as the review's windows see it: the session's flags are set by the test, and
// every request is recorded in order.
class FakeReviewHost : public CompileSettingsHost, public AoiWindowHost {
public:
    bool Reviewing() override { return reviewing; }
    bool Compiling() override { return compiling; }
    bool VideoRunning() override { return videoRunning; }
    void ReloadAndProcessFrame() override { calls.push_back("reload"); }
    void DrawCenterMarker(int32_t column) override
    {
        calls.push_back("marker " + std::to_string(column));
    }
    void LayoutReviewPanel() override { calls.push_back("layout"); }
    void SetReviewRanges() override { calls.push_back("ranges"); }
    void ShowAoiForm() override { calls.push_back("aoi form"); }

    bool reviewing = false;
    bool compiling = false;
    bool videoRunning = false;
    std::vector<std::string> calls;
};

} // namespace scanner
