#include "builder/app/ssShaderSettingsFormPM.h"

TssShaderSettingsForm::TssShaderSettingsForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName("ssShaderSettingsForm");
    setWindowTitle("Rendering Settings");
    resize(320, 200);
}
