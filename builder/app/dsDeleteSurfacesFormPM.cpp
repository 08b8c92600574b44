#include "builder/app/dsDeleteSurfacesFormPM.h"

TdsDeleteSurfacesForm::TdsDeleteSurfacesForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName("dsDeleteSurfacesForm");
    setWindowTitle("Delete Surfaces");
    resize(320, 200);
}
