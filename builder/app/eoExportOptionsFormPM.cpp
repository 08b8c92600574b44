/*
 * A fixed-size window whose only control, an OK button at set coordinates, closes it.
 */
#include "builder/app/eoExportOptionsFormPM.h"

#include <QPushButton>

#include "common/qt/WindowFlags.h"

namespace builder {

TeoExportOptionsForm::TeoExportOptionsForm(QWidget* parent)
    : QDialog(parent, common::kFixedToolWindowFlags)
{
    setObjectName("eoExportOptionsForm");
    setWindowTitle("Export Options");
    // Pixel sizes with no layout, so Button1 keeps the geometry set below.
    setFixedSize(319, 138);
    Button1 = new QPushButton("OK", this);
    Button1->setGeometry(122, 96, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
}

} // namespace builder
