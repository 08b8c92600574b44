#include "scanner/acquisition/windows/clsSettingsWidgets.h"

#include <QComboBox>
#include <QGroupBox>

namespace scanner {

QGroupBox* MakeGroup(QWidget* parent, const char* title, const QRect& place)
{
    auto* group = new QGroupBox(title, parent);
    group->setGeometry(place);
    return group;
}

void PrepareComboBox(QComboBox& box)
{
    box.setCurrentIndex(-1);
    QPalette palette = box.palette();
    palette.setColor(QPalette::PlaceholderText, palette.color(QPalette::Text));
    box.setPalette(palette);
}

void ShowUnselected(QComboBox& box, const QString& text)
{
    box.setPlaceholderText(text);
    box.setCurrentIndex(-1);
}

void ShowText(QComboBox& box, const QString& text)
{
    const int index = box.findText(text);
    if (index >= 0)
        box.setCurrentIndex(index);
    else
        ShowUnselected(box, text);
}

QString ComboBoxText(const QComboBox& box)
{
    return box.currentIndex() >= 0 ? box.currentText() : box.placeholderText();
}

} // namespace scanner
