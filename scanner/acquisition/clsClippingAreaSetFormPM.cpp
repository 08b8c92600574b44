/*
 * Sets up the area-of-interest dialog as a fixed-size window kept above other windows, with its
 * object name and caption.
 */
#include "scanner/acquisition/clsClippingAreaSetFormPM.h"

namespace scanner {

TclsClippingAreaSetForm::TclsClippingAreaSetForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("clsClippingAreaSetForm");
    setWindowTitle("Set Area Of Interest");
    setFixedSize(182, 286);
}

} // namespace scanner
