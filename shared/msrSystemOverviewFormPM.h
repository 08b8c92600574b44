#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QDialog>

#include "common/Status.h"

class QLabel;
class QPushButton;

namespace shared {

// The measurements the System Overview window judges. Each may throw or return a failed
// status; the row then shows "NA" and counts as failed. Tests give fixed values.
struct SystemProbes {
    std::function<std::string()> kernelName;
    std::function<std::string()> distribution;
    std::function<double()> cpuGhz;                        // measured at normal priority
    std::function<common::Result<uint64_t>()> memoryBytes; // total, or available (see options)
    std::function<common::Result<uint64_t>()> freeDiskBytes;
    std::function<bool()> videoLayerWorks;
    // Vendor, renderer and version of the OpenGL the program draws with.
    std::function<void(std::string& vendor, std::string& renderer, std::string& version)> openGL;
    std::function<common::Status(int& width, int& height)> screen; // pixels of the primary screen
};

// Where the builder's and the scanner's windows differ.
struct SystemOverviewOptions {
    bool availableMemory = false; // the scanner judges the free memory, not the total
    bool centreOnDesktop = false; // the scanner's window; else centred on the parent
    bool limitGraphicsLabels = true;
    int clientHeight = 384;
};

// This machine: os-release, sysinfo, statvfs on the working folder, the cycle counter over a
// 500 ms pause (`pause` waits), a context made for the purpose (or the current one), the
// primary screen. `memoryAvailable` chooses MemAvailable over the total.
SystemProbes LinuxSystemProbes(bool memoryAvailable, std::function<void(int milliseconds)> pause);

// The "System Overview" window: operating system, processor, memory, disk, video layer,
// OpenGL and screen, each with its value, a verdict and the requirement as the verdict's hint.
// The checks run when the window is created and when AllChecksPassed asks; showing the window
// measures nothing.
class TmsrSystemOverviewForm : public QDialog {
public:
    TmsrSystemOverviewForm(SystemProbes probes, const SystemOverviewOptions& options = {},
                           QWidget* parent = nullptr);

    void RunChecks();
    // Runs the checks again and returns AllChecksOk.
    bool AllChecksPassed();

    void CheckOS();
    void CheckCpu();
    void CheckMemory();
    void CheckDisk();
    void CheckDirectX(); // the video layer's row
    void CheckOpenGL();
    void CheckScreen();

    // Cleared by any failing check; nothing sets it again for the window's life.
    bool AllChecksOk = true;

    // Value labels Label14 .. Label22, verdict labels Label23 .. Label31 (row order: CPU,
    // System Memory, HDD, Vendor, Renderer, Version, Resolution, OS, DirectX).
    QLabel *Label14 = nullptr, *Label15 = nullptr, *Label16 = nullptr, *Label17 = nullptr,
           *Label18 = nullptr, *Label19 = nullptr, *Label20 = nullptr, *Label21 = nullptr,
           *Label22 = nullptr;
    QLabel *Label23 = nullptr, *Label24 = nullptr, *Label25 = nullptr, *Label26 = nullptr,
           *Label27 = nullptr, *Label28 = nullptr, *Label29 = nullptr, *Label30 = nullptr,
           *Label31 = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Runs one check, which returns a Status. A failure, or anything the probe throws, shows
    // "NA" on its row with `requirement` as the verdict's hint and the reason as the value's.
    template <class Check>
    void Guard(QLabel* value, QLabel* verdict, const char* requirement, Check&& check);

    // Sizes the window to the designed client area, or larger when its texts need more.
    void FitToTexts();

    SystemProbes m_probes;
    SystemOverviewOptions m_options;
};

} // namespace shared
