#include "builder/app/smsSoftenModelSurfacesFormPM.h"

TsmsSoftenModelSurfacesForm::TsmsSoftenModelSurfacesForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName("smsSoftenModelSurfacesForm");
    setWindowTitle("Soften Surfaces");
    resize(320, 200);
}
