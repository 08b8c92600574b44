#pragma once

#include <QDialog>

// The "Soften Surfaces" window. It is created at start-up and shown and hidden from the main
// window's menus; its controls come with the window's own build, until then it is an empty
// window that opens and closes.
class TsmsSoftenModelSurfacesForm : public QDialog {
public:
    explicit TsmsSoftenModelSurfacesForm(QWidget* parent = nullptr);
};
