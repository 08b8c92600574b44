#include "builder/app/gtColorSettingsFormPM.h"

TgtColorSettingsForm::TgtColorSettingsForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName("gtColorSettingsForm");
    setWindowTitle("Color Settings");
    resize(320, 200);
}
