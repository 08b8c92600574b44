/*
 * Sets up a stay-on-top dialog named System Overview with a starting size of 320 by 200.
 */
#include "builder/app/msrSystemOverviewFormPM.h"

TmsrSystemOverviewForm::TmsrSystemOverviewForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName("msrSystemOverviewForm");
    setWindowTitle("System Overview");
    resize(320, 200);
}
