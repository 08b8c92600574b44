#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QRect>

#include "common/RunGuarded.h"

class QAbstractButton;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace scanner {

// Small helpers the video windows share: their fixed layouts and the lists the main window fills.

// A push button captioned `caption`, named `name`, at `place` in `parent`.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, const QRect& place);
// A label captioned `caption` at `place` in `parent`.
QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption, const QRect& place);
// A sunken horizontal line at `place` in `parent` (the design's bevels).
QFrame* MakeBevel(QWidget* parent, const char* name, const QRect& place);

// Fills `box` with `items` and selects `selected` (-1 or out of range: none) without raising
// the box's change signals, so filling a list is never taken for the user's choice.
void FillList(QComboBox& box, const std::vector<std::string>& items, int selected);

// Writes a handler's failure to the program's log.
void LogVideoWindowError(const std::string& text);

// Runs a window handler's work; an exception that reaches here is logged and goes no further
// (the hosts report their own failures to the user).
template <class Work> void RunHandler(Work&& work)
{
    common::RunGuarded(std::forward<Work>(work),
                       [](const std::string& text) { LogVideoWindowError(text); });
}

} // namespace scanner
