/*
 * Sets up the always-on-top "Video Enhancements" tool window at a fixed 221 x 506, with a title
 * bar but without the default window buttons.
 */
#include "scanner/acquisition/msrVideoEnhancementsFormPM.h"

namespace scanner {

TmsrVideoEnhancementsForm::TmsrVideoEnhancementsForm(QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("msrVideoEnhancementsForm");
    setWindowTitle("Video Enhancements");
    setFixedSize(221, 506);
}

} // namespace scanner
