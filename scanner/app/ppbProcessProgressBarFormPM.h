#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;

namespace scanner {

// The scanner's progress window: a status line and a bar from 0 to 100, with the percentage
// repeated in the caption. No Cancel button: the scanner's long jobs pump events themselves.
// Stays on top, centred on the desktop, without a close box.
class TppbProcessProgressBarForm : public QDialog {
    Q_OBJECT
public:
    explicit TppbProcessProgressBarForm(QWidget* parent = nullptr);

    // Status line, bar and caption ("<caption> <percent>%"), each painted at once. The bar keeps
    // its position within 0..100; the caption shows `percent` as given.
    void SetProgress(const QString& caption, const QString& status, int percent);

    void FormCreate();
    void FormShow();

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace scanner
