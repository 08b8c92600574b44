#pragma once

#include <string>

#include "shared/ssfSplashScreenFormPM.h"

namespace scanner {

// The scanner's splash: the shared splash with the product line "3D Circumference Scanner",
// centred across the picture.
class TssfSplashScreenForm : public shared::TssfSplashScreenForm {
public:
    TssfSplashScreenForm(const std::string& programFolder, shared::Sleeper& sleeper,
                         QWidget* parent = nullptr);
};

} // namespace scanner
