#pragma once

#include <QDialog>

namespace scanner {

// "Video Enhancements": the cameras' picture adjustments and the live histogram. Created once at
// start-up with its caption and client size (221 x 506); its controls come with the commands that
// use it.
class TmsrVideoEnhancementsForm : public QDialog {
    Q_OBJECT
public:
    explicit TmsrVideoEnhancementsForm(QWidget* parent = nullptr);
};

} // namespace scanner
