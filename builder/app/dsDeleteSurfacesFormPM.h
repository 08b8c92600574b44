#pragma once

#include <QDialog>

// The "Delete Surfaces" window. It is created at start-up and shown and hidden from the main
// window's menus; its controls come with the window's own build, until then it is an empty
// window that opens and closes.
class TdsDeleteSurfacesForm : public QDialog {
public:
    explicit TdsDeleteSurfacesForm(QWidget* parent = nullptr);
};
