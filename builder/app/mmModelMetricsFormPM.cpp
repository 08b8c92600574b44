#include "builder/app/mmModelMetricsFormPM.h"

TmmModelMetricsForm::TmmModelMetricsForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName("mmModelMetricsForm");
    setWindowTitle("Model Metrics");
    resize(320, 200);
}
