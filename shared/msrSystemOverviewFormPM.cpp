/*
 * Shows a dialog of machine checks, each judged against the program's requirements.
 * LinuxSystemProbes bundles the real measurements as callables, and the form keeps them in
 * m_probes. The constructor builds a grid of caption, value and verdict rows, then RunChecks asks
 * each probe in turn, passes its result to a platform Judge function and writes the row. Every
 * check except OpenGL goes through Guard, which turns a failed status or an exception into an "NA"
 * row. Any failing check clears AllChecksOk. FitToTexts grows the fixed window size when the
 * wrapped texts need more room, and runs again on each show.
 */
#include "shared/msrSystemOverviewFormPM.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "common/qt/QtConvert.h"
#include "common/qt/WindowFlags.h"
#include "platform/system/SystemChecks.h"
#include "platform/system/SystemProbes.h"
#include "platform/video/MjpegAvi.h"

using namespace common;

namespace shared {

namespace {

constexpr int kCpuPauseMs = 500; // long enough that the pause's own cost is below 0.1 %
// These width caps apply to the graphics rows' value and verdict labels only when
// limitGraphicsLabels is set. FitToTexts then makes those labels tall enough for their wrapped
// lines.
constexpr int kMaxGraphicsValueWidth = 153;
constexpr int kMaxGraphicsVerdictWidth = 92;
// The designed client width; FitToTexts only ever widens the window beyond it.
constexpr int kClientWidth = 405;

std::string GLString(QOpenGLFunctions& gl, unsigned int name)
{
    // glGetString returns unsigned char text, or null on error. Null becomes an empty string,
    // which CheckOpenGL reads as no OpenGL.
    const auto* text = reinterpret_cast<const char*>(gl.glGetString(name));
    return text != nullptr ? std::string(text) : std::string();
}

void SetRow(QLabel* value, QLabel* verdict, const platform::CheckRow& row)
{
    value->setText(ToQString(row.value));
    value->setToolTip(QString()); // an earlier failure's reason is stale now
    verdict->setText(ToQString(row.verdict));
    verdict->setToolTip(ToQString(row.hint));
}

} // namespace

SystemProbes LinuxSystemProbes(bool memoryAvailable, std::function<void(int milliseconds)> pause)
{
    SystemProbes probes;
    probes.kernelName = [] { return platform::KernelName(); };
    probes.distribution = [] { return platform::DistributionName(platform::ReadOsRelease()); };
    // The pause callable is copied into the lambda, so the probe stays usable after this function
    // returns. MeasureCpuGhz receives the cycle counter reader, the monotonic clock reader, the
    // pause and the 500 ms length.
    probes.cpuGhz = [pause] {
        return platform::MeasureCpuGhz(platform::ReadCycleCounter,
                                       platform::ReadMonotonicNanoseconds, pause, kCpuPauseMs);
    };
    // This picks between two plain functions rather than wrapping a lambda; both fit the
    // Result<uint64_t>() signature.
    probes.memoryBytes =
        memoryAvailable ? platform::AvailableMemoryBytes : platform::TotalMemoryBytes;
    // The working folder is read on each call, so a later change of folder changes which disk is
    // measured.
    probes.freeDiskBytes = [] { return platform::FreeDiskBytes(std::filesystem::current_path()); };
    probes.videoLayerWorks = platform::VideoLayerAvailable;
    probes.openGL = [](std::string& vendor, std::string& renderer, std::string& version) {
        // The windows are made before the view shows, so there may be no current context yet;
        // one with the program's default format reads the same driver.
        if (QOpenGLContext* current = QOpenGLContext::currentContext()) {
            QOpenGLFunctions* gl = current->functions();
            vendor = GLString(*gl, GL_VENDOR);
            renderer = GLString(*gl, GL_RENDERER);
            version = GLString(*gl, GL_VERSION);
            return;
        }
        // The surface and the context are locals, so both are destroyed when the lambda returns,
        // after doneCurrent has released the context.
        QOffscreenSurface surface;
        surface.create();
        QOpenGLContext context;
        // On failure the three strings keep whatever the caller passed in. CheckOpenGL passes
        // empty ones, which it then reads as no OpenGL.
        if (!context.create() || !context.makeCurrent(&surface))
            return; // empty vendor: no OpenGL
        QOpenGLFunctions* gl = context.functions();
        vendor = GLString(*gl, GL_VENDOR);
        renderer = GLString(*gl, GL_RENDERER);
        version = GLString(*gl, GL_VERSION);
        context.doneCurrent();
    };
    probes.screen = [](int& width, int& height) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr)
            return Status::Fail("The display has no screen.");
        width = screen->size().width();
        height = screen->size().height();
        return Status::Ok();
    };
    return probes;
}

TmsrSystemOverviewForm::TmsrSystemOverviewForm(SystemProbes probes,
                                               const SystemOverviewOptions& options,
                                               QWidget* parent)
    : QDialog(parent, common::kFixedToolWindowFlags), m_probes(std::move(probes)),
      m_options(options)
{
    setObjectName("msrSystemOverviewForm");
    setWindowTitle("System Overview");
    // The window starts at the designed size. FitToTexts, reached through RunChecks at the end of
    // the constructor, may enlarge it.
    setFixedSize(kClientWidth, m_options.clientHeight);

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    // These three arrays are indexed by row, so entry n of each belongs to the same row. Each new
    // label pointer is written through the member's address held here.
    QLabel** values[9] = {&Label14, &Label15, &Label16, &Label17, &Label18,
                          &Label19, &Label20, &Label21, &Label22};
    QLabel** verdicts[9] = {&Label23, &Label24, &Label25, &Label26, &Label27,
                            &Label28, &Label29, &Label30, &Label31};
    const char* captions[9] = {"CPU",     "System Memory", "HDD", "Vendor", "Renderer",
                               "Version", "Resolution",    "OS",  "DirectX"};
    struct Section {
        const char* title;
        int firstRow;
    };
    // Each heading goes in before its firstRow: rows 0-2 fall under Resources, 3-5 under Graphics,
    // 6 under Screen and 7-8 under Software. The firstRow values must rise in row order, or the
    // single section index would skip headings.
    const Section sections[4] = {{"Resources", 0}, {"Graphics", 3}, {"Screen", 6}, {"Software", 7}};
    int line = 0;
    int section = 0;
    for (int row = 0; row < 9; ++row) {
        if (section < 4 && sections[section].firstRow == row) {
            auto* title = new QLabel(sections[section].title, panel);
            QFont bold = title->font();
            bold.setBold(true);
            title->setFont(bold);
            grid->addWidget(title, line++, 0, 1, 3);
            auto* rule = new QFrame(panel);
            rule->setFrameShape(QFrame::HLine);
            grid->addWidget(rule, line++, 0, 1, 3);
            ++section;
        }
        *values[row] = new QLabel("NA", panel);
        *verdicts[row] = new QLabel("NA", panel);
        (*values[row])->setObjectName(QString("Label%1").arg(14 + row));
        (*verdicts[row])->setObjectName(QString("Label%1").arg(23 + row));
        // Long values (a renderer's or a system's name) and verdicts break between words
        // within their column rather than being cut off.
        (*values[row])->setWordWrap(true);
        (*verdicts[row])->setWordWrap(true);
        // Rows 3-5 are Vendor, Renderer and Version.
        if (m_options.limitGraphicsLabels && row >= 3 && row <= 5) {
            (*values[row])->setMaximumWidth(kMaxGraphicsValueWidth);
            (*verdicts[row])->setMaximumWidth(kMaxGraphicsVerdictWidth);
        }
        grid->addWidget(new QLabel(captions[row], panel), line, 0);
        grid->addWidget(*values[row], line, 1);
        grid->addWidget(*verdicts[row], line, 2);
        ++line;
    }
    // Captions and verdicts take the room their texts need; the values, the longest texts,
    // take the rest.
    grid->setColumnStretch(1, 1);
    Button1 = new QPushButton("OK", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(Button1, 0, Qt::AlignRight);
    connect(Button1, &QPushButton::clicked, this, [this] { close(); });
    // The checks run right away, so every row is filled before anyone shows the window.
    RunChecks();
}

void TmsrSystemOverviewForm::FitToTexts()
{
    // A layout asks a label for its height at the width of its column; a label held narrower
    // than its column wraps into more lines, so it asks for their height itself. An empty
    // label has no height for a width (-1) and asks for none.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->wordWrap() && label->maximumWidth() < QWIDGETSIZE_MAX)
            label->setMinimumHeight(std::max(0, label->heightForWidth(label->maximumWidth())));
    // The designed client size, larger only when the font needs more for every text to show
    // whole once the long ones have wrapped.
    QLayout* outer = layout();
    // activate() makes the layout recompute after the label minimums changed, so the totals below
    // take them into account.
    outer->activate();
    // If the longest line needs 450 pixels the window becomes 450 wide; anything narrower than 405
    // leaves it at 405.
    const int width = std::max(kClientWidth, outer->totalMinimumSize().width());
    // With word-wrapped labels the height depends on the width, so it is taken at the chosen
    // width. The designed height (384 by default) is the floor.
    const int height = std::max(m_options.clientHeight, outer->hasHeightForWidth()
                                                            ? outer->totalHeightForWidth(width)
                                                            : outer->totalMinimumSize().height());
    setFixedSize(width, height);
}

template <class Check>
void TmsrSystemOverviewForm::Guard(QLabel* value, QLabel* verdict, const char* requirement,
                                   Check&& check)
{
    Status measured;
    try {
        // On success the check has already written its row and AllChecksOk itself; Guard acts only
        // on a failure.
        measured = check();
    } catch (const std::exception& e) {
        measured = Status::Fail(e.what());
    } catch (...) {
        measured = Status::Fail("The measurement failed.");
    }
    if (measured.ok)
        return;
    // Whatever the probe ran into, the row cannot vouch for the machine.
    value->setText("NA");
    value->setToolTip(ToQString(measured.message));
    verdict->setText("NA");
    verdict->setToolTip(requirement);
    // The flag is cleared whatever it held before, and no path sets it back to true.
    AllChecksOk = false;
}

void TmsrSystemOverviewForm::RunChecks()
{
    // Each check writes only its own labels, so this order decides only which probe runs first,
    // not what the rows show.
    CheckOS();
    CheckCpu();
    CheckMemory();
    CheckDisk();
    CheckDirectX();
    CheckOpenGL();
    CheckScreen();
    // This runs after every row is written, so the size reflects the final texts.
    FitToTexts();
}

bool TmsrSystemOverviewForm::AllChecksPassed()
{
    // AllChecksOk is not reset first, so a failure from any earlier run, including the
    // constructor's, still makes this return false.
    RunChecks();
    return AllChecksOk;
}

void TmsrSystemOverviewForm::CheckOS()
{
    Guard(Label21, Label30, "Recommended OS: Linux", [this]() -> Status {
        const platform::CheckRow row =
            platform::JudgeOs(m_probes.kernelName(), m_probes.distribution());
        SetRow(Label21, Label30, row);
        // The result is ANDed rather than assigned, so a pass here never hides an earlier failure.
        AllChecksOk = AllChecksOk && row.ok;
        return Status::Ok();
    });
}

void TmsrSystemOverviewForm::CheckCpu()
{
    Guard(Label14, Label23, "Recommended CPU Speed > 800 MHz", [this]() -> Status {
        const platform::CheckRow row = platform::JudgeCpu(m_probes.cpuGhz());
        SetRow(Label14, Label23, row);
        AllChecksOk = AllChecksOk && row.ok;
        return Status::Ok();
    });
}

void TmsrSystemOverviewForm::CheckMemory()
{
    Guard(Label15, Label24, "Recommended Memory > 512 MB", [this]() -> Status {
        const Result<uint64_t> bytes = m_probes.memoryBytes();
        if (!bytes.status.ok)
            return bytes.status;
        const platform::CheckRow row =
            platform::JudgeMemory(bytes.value >> 20, m_options.availableMemory);
        SetRow(Label15, Label24, row);
        AllChecksOk = AllChecksOk && row.ok;
        return Status::Ok();
    });
}

void TmsrSystemOverviewForm::CheckDisk()
{
    Guard(Label16, Label25, "Recommended Free Disk Space > 1000 MB", [this]() -> Status {
        const Result<uint64_t> bytes = m_probes.freeDiskBytes();
        if (!bytes.status.ok)
            return bytes.status;
        // Division rounds down the same way, so 1,048,575 free bytes counts as 0 MB.
        const platform::CheckRow row = platform::JudgeDisk(bytes.value / 1048576);
        SetRow(Label16, Label25, row);
        AllChecksOk = AllChecksOk && row.ok;
        return Status::Ok();
    });
}

void TmsrSystemOverviewForm::CheckDirectX()
{
    Guard(Label22, Label31, "DirectX 8 or Higher Required", [this]() -> Status {
        const platform::CheckRow row = platform::JudgeVideoLayer(m_probes.videoLayerWorks());
        SetRow(Label22, Label31, row);
        AllChecksOk = AllChecksOk && row.ok;
        return Status::Ok();
    });
}

void TmsrSystemOverviewForm::CheckOpenGL()
{
    // This writes only the three verdict labels. The value labels keep the texts set before the
    // failure, or their earlier ones if the probe threw first.
    const auto failed = [this] {
        for (QLabel* label : {Label26, Label27, Label28}) {
            label->setText("NA");
            label->setToolTip("OpenGL Supported Graphics Card Recommended");
        }
        AllChecksOk = false;
    };
    // This check bypasses Guard because one probe feeds three rows.
    try {
        std::string vendor, renderer, version;
        m_probes.openGL(vendor, renderer, version);
        const platform::OpenGLRows rows = platform::JudgeOpenGL(vendor, renderer, version);
        Label17->setText(ToQString(vendor));
        Label18->setText(ToQString(renderer));
        Label19->setText(ToQString(version));
        // An empty vendor is the probe's sign that no context could be made. The texts are set
        // beforehand, so the renderer and version stay visible even then.
        if (vendor.empty()) {
            failed();
            return;
        }
        // Only the vendor row shows a verdict; the renderer and version verdicts are cleared. The
        // pass or fail comes from rows.ok.
        Label26->setText(ToQString(rows.vendor.verdict));
        Label26->setToolTip(ToQString(rows.vendor.hint));
        for (QLabel* label : {Label27, Label28}) {
            label->clear();
            label->setToolTip(QString());
        }
        AllChecksOk = AllChecksOk && rows.ok;
    } catch (...) {
        failed();
    }
}

void TmsrSystemOverviewForm::CheckScreen()
{
    Guard(Label20, Label29, "Recommended Minimal Screen Resolution 1024x768", [this]() -> Status {
        // The zero starting values are judged only when the probe succeeds and has overwritten
        // them.
        int width = 0, height = 0;
        if (Status measured = m_probes.screen(width, height); !measured.ok)
            return measured;
        const platform::CheckRow row = platform::JudgeScreen(width, height);
        SetRow(Label20, Label29, row);
        AllChecksOk = AllChecksOk && row.ok;
        return Status::Ok();
    });
}

void TmsrSystemOverviewForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FitToTexts(); // the font may have changed since the checks ran
    // spontaneous() is true for a show the window system caused, such as a restore after
    // minimising. So only the program's own show centres the window, and a user's move survives a
    // restore.
    if (!event->spontaneous() && m_options.centreOnDesktop && screen() != nullptr) {
        // move() places the frame, so the frame is what is centred.
        QRect frame = frameGeometry();
        // availableGeometry excludes the desktop's panels and docks.
        frame.moveCenter(screen()->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace shared
