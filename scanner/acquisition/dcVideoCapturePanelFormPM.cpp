/*
 * Builds the "Video Capture Panel" tool window: fixed size, kept on top, with only a title bar.
 */
#include "scanner/acquisition/dcVideoCapturePanelFormPM.h"

namespace scanner {

TdcVideoCapturePanelForm::TdcVideoCapturePanelForm(QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("dcVideoCapturePanelForm");
    setWindowTitle("Video Capture Panel");
    setFixedSize(122, 510);
}

} // namespace scanner
