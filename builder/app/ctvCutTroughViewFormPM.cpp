#include "builder/app/ctvCutTroughViewFormPM.h"

TctvCutThroughViewForm::TctvCutThroughViewForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName("ctvCutThroughViewForm");
    setWindowTitle("Cut Through View");
    resize(320, 200);
}
