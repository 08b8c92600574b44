#include "builder/app/gtGraphicsCaptureFormPM.h"

TgtGraphicsCaptureForm::TgtGraphicsCaptureForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName("gtGraphicsCaptureForm");
    setWindowTitle("Graphics Capture");
    resize(320, 200);
}
