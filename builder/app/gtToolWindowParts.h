#pragma once

#include <QString>

#include "common/ProgressSink.h"

class QFrame;
class QProgressBar;
class QWidget;
class TgtMainForm;

// Pieces the model tool windows (Smooth Surfaces, Soften Surfaces, Adjustments) share.

// Moves a window's bar as a job reports its percent; a tool job cannot be cancelled.
class BarProgress : public ProgressSink {
public:
    explicit BarProgress(QProgressBar& bar) : m_bar(bar) {}
    void SetJob(const std::string&) override {}
    void SetStatus(const std::string&) override {}
    void SetPercent(int percent) override;
    bool Cancelled() const override { return false; }

private:
    QProgressBar& m_bar;
};

// A sunken horizontal line between groups of controls.
QFrame* BevelLine(QWidget* parent);

// Shows `text` in panel 2 of the main window's status bar at once (refusals and hints).
void ShowToolStatus(TgtMainForm& form, const QString& text);
