#include "builder/app/gtAutoRotateSettingFormPM.h"

TgtAutoRotateSettingForm::TgtAutoRotateSettingForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName("gtAutoRotateSettingForm");
    setWindowTitle("Auto Rotate Model Settings");
    resize(320, 200);
}
