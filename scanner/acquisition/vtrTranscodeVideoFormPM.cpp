/*
 * Builds the fixed-size Video Transcoding dialog, kept above other windows, with its object name,
 * caption and 388 by 224 size.
 */
#include "scanner/acquisition/vtrTranscodeVideoFormPM.h"

namespace scanner {

TvtrTranscodeVideoForm::TvtrTranscodeVideoForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("vtrTranscodeVideoForm");
    setWindowTitle("Video Transcoding");
    setFixedSize(388, 224);
}

} // namespace scanner
