#include "builder/app/taTextureAdjustmentFormPM.h"

TtaTextureAdjustmentForm::TtaTextureAdjustmentForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName("taTextureAdjustmentForm");
    setWindowTitle("Adjust Texture");
    resize(320, 200);
}
