/*
 * Gives the shared splash the scanner's product line and layout values; all of its behaviour
 * belongs to the shared form.
 */
#include "scanner/app/ssfSplashScreenFormPM.h"

namespace scanner {

TssfSplashScreenForm::TssfSplashScreenForm(const std::string& programFolder,
                                           shared::Sleeper& sleeper, QWidget* parent)
    : shared::TssfSplashScreenForm(programFolder, sleeper,
                                   {"3D Circumference Scanner", 216, 0, true}, parent)
{
}

} // namespace scanner
