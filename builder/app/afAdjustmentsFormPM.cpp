#include "builder/app/afAdjustmentsFormPM.h"

TafAdjustmentsForm::TafAdjustmentsForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName("afAdjustmentsForm");
    setWindowTitle("Adjustments");
    resize(320, 200);
}
