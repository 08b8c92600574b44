#include "builder/app/mrsModelRenderSettingsFormPM.h"

TmrsModelRenderSettingsForm::TmrsModelRenderSettingsForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName("mrsModelRenderSettingsForm");
    setWindowTitle("Render Settings");
    resize(320, 200);
}
