#pragma once

#include <QDialog>

#include <chrono>
#include <functional>
#include <string>

#include "builder/core/clsExportDispatcherPM.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace builder {

// The builder's progress window for saving and exporting a model: a status line, a bar from 0
// to 100, a job line and a Cancel button that is never shown. Exports run on the user-interface
// thread without the event loop, so every change is painted at once (repaint) and the window
// takes no input while a writer runs. Closing the window raises the cancel flag and keeps the
// window on screen for a short pause, so the last status stays readable.
class TppbProcessProgressBarForm : public QDialog, public ExportProgressDisplay {
    Q_OBJECT
public:
    // How the window waits on close; tests pass one that does not sleep.
    using Pause = std::function<void(std::chrono::milliseconds)>;

    // How long the last status stays on screen after a job.
    static constexpr std::chrono::milliseconds kClosePause{600};

    // `pause` empty: the user-interface thread sleeps.
    explicit TppbProcessProgressBarForm(QWidget* parent = nullptr, Pause pause = {});

    // The display of a save or an export (ExportFile in clsExportDispatcherPM.h): the job line,
    // the status line and the bar, each painted at once; the window comes up with the job's
    // caption and goes through its close handling when the job is over.
    void SetJob(const std::string& text) override;
    void SetStatus(const std::string& text) override;
    void SetPercent(int percent) override;
    // Raised by Cancel and by closing the window; cleared when it is created and on every show.
    bool Cancelled() const override { return m_cancelled; }
    void Open(const std::string& caption) override;
    void Close() override;

    void FormCreate();
    void FormShow();
    void FormClose();
    void Button1Click();

    QLabel* Label1 = nullptr; // status line
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Label2 = nullptr;       // job line
    QPushButton* Button1 = nullptr; // Cancel, never visible

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_cancelled = false;
    Pause m_pause;
};

} // namespace builder
