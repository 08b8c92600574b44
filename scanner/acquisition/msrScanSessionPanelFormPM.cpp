/*
 * Builds the "Scan Session Panel" tool window: fixed size, kept on top, with only a title bar.
 */
#include "scanner/acquisition/msrScanSessionPanelFormPM.h"

namespace scanner {

TmsrScanSessionPanelForm::TmsrScanSessionPanelForm(QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("msrScanSessionPanelForm");
    setWindowTitle("Scan Session Panel");
    setFixedSize(122, 299);
}

} // namespace scanner
