#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace viewer {

// The viewer's progress window: a status line, a bar from 0 to 100 and a Cancel button. Long
// loops on the user-interface thread call SetProgress once per step; SetProgress runs the event
// loop first, which is where a click on Cancel arrives, and the loop tests `Cancelled` after it.
// Because events run there, callers keep everything that would re-enter their loop disabled.
class TppbProcessProgressBarForm : public QDialog {
    Q_OBJECT
public:
    explicit TppbProcessProgressBarForm(QWidget* parent = nullptr);

    // Handles pending events, then shows `Status` in the status line, `Percent` (0 to 100) on the
    // bar and `Caption` as the window's title, each painted at once.
    void SetProgress(const QString& Caption, const QString& Status, int Percent);

    void FormCreate();
    void FormShow();
    void FormClose();
    void Button1Click();

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button1 = nullptr;

    // Set by Cancel; cleared on every show.
    bool Cancelled = false;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace viewer
