#pragma once

#include <QDialog>

namespace scanner {

// "Scan Compile Settings": the review of a stopped session's frames and the settings its compile
// uses. Created once at start-up with its caption and client size (272 x 519); its controls come
// with the commands that use it.
class TclsCompilerSettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TclsCompilerSettingsForm(QWidget* parent = nullptr);
};

} // namespace scanner
