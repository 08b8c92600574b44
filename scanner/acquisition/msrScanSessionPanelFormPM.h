#pragma once

#include <QDialog>

namespace scanner {

// "Scan Session Panel": the scan session's tool window: the settings buttons and the session
// commands. Created once at start-up with its caption and client size (122 x 299); its controls
// come with the commands that use it.
class TmsrScanSessionPanelForm : public QDialog {
    Q_OBJECT
public:
    explicit TmsrScanSessionPanelForm(QWidget* parent = nullptr);
};

} // namespace scanner
