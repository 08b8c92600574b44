/*
 * Sets up the always-on-top "Set Video Device" dialog with its object name, caption and fixed 327
 * x 211 size.
 */
#include "scanner/acquisition/msrSetDeviceFormPM.h"

namespace scanner {

TmsrSetDeviceForm::TmsrSetDeviceForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("msrSetDeviceForm");
    setWindowTitle("Set Video Device");
    setFixedSize(327, 211);
}

} // namespace scanner
