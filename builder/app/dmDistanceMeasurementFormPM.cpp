#include "builder/app/dmDistanceMeasurementFormPM.h"

TdmDistanceMeasurementForm::TdmDistanceMeasurementForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName("dmDistanceMeasurementForm");
    setWindowTitle("Distance Measurement");
    resize(320, 200);
}
