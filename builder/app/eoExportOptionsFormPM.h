#pragma once

#include <QDialog>

class QPushButton;

namespace builder {

// "Export Options": a window with one OK button that closes it; it holds no options yet. Its
// menu item is hidden.
class TeoExportOptionsForm : public QDialog {
public:
    explicit TeoExportOptionsForm(QWidget* parent = nullptr);

    QPushButton* Button1 = nullptr;
};

} // namespace builder
