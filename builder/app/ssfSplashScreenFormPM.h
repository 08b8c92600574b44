#pragma once

#include <string>

#include "shared/ssfSplashScreenFormPM.h"

namespace builder {

// The builder's splash: the shared splash with the product line "3D Builder".
class TssfSplashScreenForm : public shared::TssfSplashScreenForm {
public:
    TssfSplashScreenForm(const std::string& programFolder, shared::Sleeper& sleeper,
                         QWidget* parent = nullptr);
};

} // namespace builder
