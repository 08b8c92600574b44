#pragma once

#include <QDialog>

namespace scanner {

// "Set Area Of Interest": the rectangle of the frame in which the laser line is searched. Created
// once at start-up with its caption and client size (182 x 286); its controls come with the
// commands that use it.
class TclsClippingAreaSetForm : public QDialog {
    Q_OBJECT
public:
    explicit TclsClippingAreaSetForm(QWidget* parent = nullptr);
};

} // namespace scanner
