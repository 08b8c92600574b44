#include "builder/app/stsSmoothTriangleSurfaceFormPM.h"

TstsSmoothTriangleSurfaceForm::TstsSmoothTriangleSurfaceForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName("stsSmoothTriangleSurfaceForm");
    setWindowTitle("Smooth Surfaces");
    resize(320, 200);
}
