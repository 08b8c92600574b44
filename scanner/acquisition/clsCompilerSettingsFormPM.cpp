/*
 * Sets up the compile settings dialog as a fixed-size window kept above other windows, giving it
 * its object name and caption.
 */
#include "scanner/acquisition/clsCompilerSettingsFormPM.h"

namespace scanner {

TclsCompilerSettingsForm::TclsCompilerSettingsForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("clsCompilerSettingsForm");
    setWindowTitle("Scan Compile Settings");
    setFixedSize(272, 519);
}

} // namespace scanner
