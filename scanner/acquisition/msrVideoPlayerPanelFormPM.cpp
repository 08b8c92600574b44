/*
 * Sets up the always-on-top "Video Player Panel" tool window at a fixed 402 x 101, with a minimize
 * button.
 */
#include "scanner/acquisition/msrVideoPlayerPanelFormPM.h"

namespace scanner {

TmsrVideoPlayerPanelForm::TmsrVideoPlayerPanelForm(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName("msrVideoPlayerPanelForm");
    setWindowTitle("Video Player Panel");
    setFixedSize(402, 101);
}

} // namespace scanner
