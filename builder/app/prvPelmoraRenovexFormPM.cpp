#include "builder/app/prvPelmoraRenovexFormPM.h"

TprvPelmoraRenovexForm::TprvPelmoraRenovexForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName("prvPelmoraRenovexForm");
    setWindowTitle("Update Check");
    resize(320, 200);
}
