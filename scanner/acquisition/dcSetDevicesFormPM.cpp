/*
 * Builds the fixed-size "Set Video Devices" dialog, kept above other windows.
 */
#include "scanner/acquisition/dcSetDevicesFormPM.h"

namespace scanner {

TdcSetDevicesForm::TdcSetDevicesForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("dcSetDevicesForm");
    setWindowTitle("Set Video Devices");
    setFixedSize(327, 391);
}

} // namespace scanner
