/*
 * Sizing and placement helpers for the fixed-layout settings windows, plus combo-box helpers that
 * let a box show a value through its placeholder text when no item matches it. ShowText falls back
 * to ShowUnselected when the text is not an item, and ComboBoxText reads back whichever of the
 * selected item or the placeholder is showing, so a loaded value that matches no item is kept
 * through a save.
 */
#include "scanner/acquisition/windows/clsSettingsWidgets.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>

namespace scanner {

namespace {

// Window managers centre the title over the whole bar, so the room its buttons take on one side
// (three buttons with their spacing and the frame) is needed on both sides.
constexpr int kTitleBarRoom = 2 * 64;

} // namespace

int TitleFitWidth(const QString& title)
{
    // The text is measured in the font Qt uses for MDI title bars, set bold. For example, a title
    // 150 px wide in that font needs 150 + 128 = 278.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarRoom;
}

void FitWidthToTitle(QWidget& window)
{
    const int needed = TitleFitWidth(window.windowTitle());
    // For a fixed-size window, minimumWidth is its design width. A 122 px panel whose title needs
    // 250 gets 128 added, and each control moves 64 px right. An odd surplus moves them by the
    // truncated half.
    const int added = needed - window.minimumWidth();
    if (added <= 0)
        return;
    for (QObject* child : window.children()) {
        // Only direct child widgets move; a top-level window parented to this one keeps its place.
        auto* control = qobject_cast<QWidget*>(child);
        if (control != nullptr && !control->isWindow())
            control->move(control->x() + added / 2, control->y());
    }
    window.setFixedWidth(needed);
}

void FitWidthToText(QWidget& control)
{
    const int needed = control.sizeHint().width();
    if (control.width() < needed)
        control.resize(needed, control.height());
    // The minimum is only ever raised, so a larger one set earlier stays.
    control.setMinimumWidth(std::max(control.minimumWidth(), needed));
}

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
    // Gives the placeholder the normal text colour, so a value shown through ShowUnselected looks
    // like a selected one.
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
