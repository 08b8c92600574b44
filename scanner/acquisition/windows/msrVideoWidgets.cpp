/*
 * Builds the plain widgets the video windows lay out at fixed rectangles, fills their combo boxes
 * without raising change signals, and writes handler failures through Qt's warning output.
 */
#include "scanner/acquisition/windows/msrVideoWidgets.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QtGlobal>

namespace scanner {

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, const QRect& place)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption, const QRect& place)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    return label;
}

QFrame* MakeBevel(QWidget* parent, const char* name, const QRect& place)
{
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(place);
    return line;
}

void FillList(QComboBox& box, const std::vector<std::string>& items, int selected)
{
    // The blocker spans the clear, the adds and the selection, so none of them raises
    // currentIndexChanged.
    const QSignalBlocker quiet(box);
    box.clear();
    for (const std::string& item : items)
        box.addItem(QString::fromStdString(item));
    // An index out of range, such as 3 with three items or any index for an empty list, leaves no
    // item selected.
    box.setCurrentIndex(selected >= 0 && selected < box.count() ? selected : -1);
}

void LogVideoWindowError(const std::string& text)
{
    // Passed through "%s", so a '%' in the text is never read as a format directive.
    qWarning("%s", text.c_str());
}

} // namespace scanner
