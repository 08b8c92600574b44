#pragma once

#include <QDialog>

// The "Cut Through View" window. It is created at start-up and shown and hidden from the main
// window's menus; its controls come with the window's own build, until then it is an empty
// window that opens and closes.
class TctvCutThroughViewForm : public QDialog {
public:
    explicit TctvCutThroughViewForm(QWidget* parent = nullptr);
};
