#pragma once

#include <QRect>
#include <QString>

class QComboBox;
class QGroupBox;
class QWidget;

namespace scanner {

// Small helpers the scanner's settings windows share for building their fixed layouts and for
// combo boxes that show a loaded value without selecting an item.

// The width a window needs for the title bar to show `title` whole: the text in the title-bar
// font set bold, as window managers draw it, centred between room for up to three buttons and
// the frame on either side, since some window managers add buttons the flags do not ask for.
int TitleFitWidth(const QString& title);

// Widens a fixed-size window to TitleFitWidth of its title when its design is narrower; its
// controls move right by half the added width, so the design layout stays centred.
void FitWidthToTitle(QWidget& window);

// Widens `control` to the width its text needs (its size hint) when its design is narrower;
// the control keeps its left edge.
void FitWidthToText(QWidget& control);

// Names `widget` and puts it at `place` in its parent; returns it.
template <class Widget> Widget* Place(Widget* widget, const char* name, const QRect& place)
{
    widget->setObjectName(name);
    widget->setGeometry(place);
    return widget;
}

// A group box titled `title` at `place` in `parent`.
QGroupBox* MakeGroup(QWidget* parent, const char* title, const QRect& place);

// Readies a filled combo box: no item selected, and a text shown without a selected item drawn
// like any other text, because it stands for a value in force, not for a hint.
void PrepareComboBox(QComboBox& box);

// Shows `text` in the box without selecting an item, so the value it stands for stays in force
// until the user picks one.
void ShowUnselected(QComboBox& box, const QString& text);

// Shows `text`, selecting the item of that text when there is one.
void ShowText(QComboBox& box, const QString& text);

// The text a combo box shows: its selected item, or, with none selected, the text it was given
// through ShowUnselected (or its design text).
QString ComboBoxText(const QComboBox& box);

} // namespace scanner
