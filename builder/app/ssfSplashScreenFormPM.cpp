/*
 * Builds the shared splash with the product line "3D Builder" and fixed settings, and adds no
 * behaviour of its own.
 */
#include "builder/app/ssfSplashScreenFormPM.h"

namespace builder {

TssfSplashScreenForm::TssfSplashScreenForm(const std::string& programFolder,
                                           shared::Sleeper& sleeper, QWidget* parent)
    : shared::TssfSplashScreenForm(programFolder, sleeper, {"3D Builder", 230, 284, false}, parent)
{
}

} // namespace builder
