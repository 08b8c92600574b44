/*
 * Tests the system overview form by giving it a fake machine's probes and reading back its value
 * labels, verdict labels, tooltips and the AllChecksOk flag. FakeMachine hands out probe lambdas
 * that read its own fields, so a field changed after the form is built is what a later check sees.
 * QtWarnings collects Qt's warnings while a form is built and shown. Table-driven cases each spoil
 * one value and expect one verdict. Other tests cover probes that throw or fail, the
 * available-memory option, probing only once, the real Linux probes, and long texts at two font
 * scales.
 */
#include "builder/app/msrSystemOverviewFormPM.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

#include "tests/support/TextFits.h"

using namespace builder;

using namespace common;

namespace {

// A machine that passes every check; tests change one value at a time.
struct FakeMachine {
    std::string kernel = "Linux";
    double ghz = 2.5;
    // 8192 shifted left by 20 is 8192 MiB in bytes, which the form shows as "8192 MB".
    uint64_t memory = uint64_t{8192} << 20;
    // 50000 × 1048576 bytes is shown as "50000 MB".
    uint64_t disk = uint64_t{50000} * 1048576;
    bool video = true;
    std::string vendor = "AMD", renderer = "AMD Radeon RX 6600",
                version = "4.6 (Compatibility Profile)";
    int width = 1920, height = 1080;
    bool cpuThrows = false;

    // Each lambda captures this, so the FakeMachine must outlive the form that holds the probes;
    // reassigning it changes what later probe calls return.
    SystemProbes Probes()
    {
        SystemProbes p;
        p.kernelName = [this] { return kernel; };
        p.distribution = [] { return std::string("Debian GNU/Linux 12 (bookworm)"); };
        p.cpuGhz = [this] {
            // Lets a test check how the form treats a probe that throws rather than one that
            // returns a failed Result.
            if (cpuThrows)
                throw std::runtime_error("no counter");
            return ghz;
        };
        p.memoryBytes = [this] { return Result<uint64_t>{memory, Status::Ok()}; };
        p.freeDiskBytes = [this] { return Result<uint64_t>{disk, Status::Ok()}; };
        p.videoLayerWorks = [this] { return video; };
        p.openGL = [this](std::string& v, std::string& r, std::string& s) {
            v = vendor;
            r = renderer;
            s = version;
        };
        p.screen = [this](int& w, int& h) {
            w = width;
            h = height;
            return Status::Ok();
        };
        return p;
    }
};

// Qt's warnings while it lives: a layout fault (a negative size, say) shows only there.
class QtWarnings {
public:
    // Saves the handler that was installed before and puts it back in the destructor, so only one
    // QtWarnings should be alive at a time.
    QtWarnings() { s_previous = qInstallMessageHandler(&Record); }
    ~QtWarnings() { qInstallMessageHandler(s_previous); }
    // Static, so tests clear it themselves before building a form.
    static inline std::vector<std::string> texts;

private:
    static void Record(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        // Debug and info messages are dropped; warnings, criticals and fatals are kept.
        if (type != QtDebugMsg && type != QtInfoMsg)
            texts.push_back(text.toStdString());
    }
    static inline QtMessageHandler s_previous = nullptr;
};

TEST(TmsrSystemOverviewForm, PassingMachineShowsEveryValueWithOk)
{
    FakeMachine machine;
    QtWarnings::texts.clear();
    QtWarnings warnings;
    TmsrSystemOverviewForm form(machine.Probes());
    form.show();
    // Covers warnings raised while the form was built and shown.
    EXPECT_TRUE(QtWarnings::texts.empty()) << ::testing::PrintToString(QtWarnings::texts);
    EXPECT_TRUE(form.AllChecksOk);
    EXPECT_EQ(form.Label14->text().toStdString(), "2.5 GHz");
    EXPECT_EQ(form.Label15->text().toStdString(), "8192 MB");
    EXPECT_EQ(form.Label16->text().toStdString(), "50000 MB");
    EXPECT_EQ(form.Label17->text().toStdString(), "AMD");
    EXPECT_EQ(form.Label20->text().toStdString(), "1920 x 1080");
    EXPECT_EQ(form.Label21->text().toStdString(), "Linux (Debian GNU/Linux 12 (bookworm))");
    EXPECT_EQ(form.Label22->text().toStdString(), "NA");
    for (QLabel* verdict : {form.Label23, form.Label24, form.Label25, form.Label26, form.Label29,
                            form.Label30, form.Label31})
        EXPECT_EQ(verdict->text().toStdString(), "OK") << verdict->objectName().toStdString();
    EXPECT_TRUE(form.Label27->text().isEmpty());
    EXPECT_TRUE(form.Label28->text().isEmpty());
    EXPECT_EQ(form.Label26->toolTip().toStdString(), "Hardware Rendered OpenGL Graphics Enabled");
}

// Each row names the test suffix, the one change to the machine, the object name of the verdict
// label to find and that label's expected text.
struct FailCase {
    const char* name;
    void (*spoil)(FakeMachine&);
    const char* verdictLabel;
    const char* verdict;
};

class SystemOverviewFailure : public ::testing::TestWithParam<FailCase> {};

TEST_P(SystemOverviewFailure, OneFailingCheckClearsTheFlagForGood)
{
    FakeMachine machine;
    GetParam().spoil(machine);
    TmsrSystemOverviewForm form(machine.Probes());
    EXPECT_FALSE(form.AllChecksOk);
    const QLabel* verdict = form.findChild<QLabel*>(GetParam().verdictLabel);
    ASSERT_NE(verdict, nullptr);
    EXPECT_EQ(verdict->text().toStdString(), GetParam().verdict);
    // The machine is fine on the second run, but the flag stays cleared.
    machine = FakeMachine{};
    EXPECT_FALSE(form.AllChecksPassed());
    EXPECT_EQ(verdict->text().toStdString(), "OK");
}

INSTANTIATE_TEST_SUITE_P(
    Table, SystemOverviewFailure,
    ::testing::Values(
        FailCase{"Kernel", [](FakeMachine& m) { m.kernel = "Darwin"; }, "Label30", "Not Supported"},
        FailCase{"Cpu", [](FakeMachine& m) { m.ghz = 0.5; }, "Label23", "Insufficiant Speed "},
        FailCase{"CpuThrows", [](FakeMachine& m) { m.cpuThrows = true; }, "Label23", "NA"},
        FailCase{"Memory", [](FakeMachine& m) { m.memory = uint64_t{511} << 20; }, "Label24",
                 "Insufficiant Capacity"},
        FailCase{"Disk", [](FakeMachine& m) { m.disk = uint64_t{999} * 1048576; }, "Label25",
                 "Insufficiant Capacity"},
        FailCase{"Video", [](FakeMachine& m) { m.video = false; }, "Label31", "NA"},
        FailCase{"Llvmpipe",
                 [](FakeMachine& m) { m.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)"; }, "Label26",
                 "Not Supported"},
        FailCase{"NoOpenGL", [](FakeMachine& m) { m.vendor.clear(); }, "Label26", "NA"},
        FailCase{"Screen", [](FakeMachine& m) { m.width = 800, m.height = 600; }, "Label29",
                 "Not Supported"}),
    [](const ::testing::TestParamInfo<FailCase>& param) { return std::string(param.param.name); });

TEST(TmsrSystemOverviewForm, ThrowingCheckShowsNaWithItsRequirement)
{
    FakeMachine machine;
    machine.cpuThrows = true;
    TmsrSystemOverviewForm form(machine.Probes());
    // Even when the probe throws, the verdict's tooltip still states the requirement (800 MHz,
    // which the 0.5 GHz case falls below).
    EXPECT_EQ(form.Label14->text().toStdString(), "NA");
    EXPECT_EQ(form.Label23->toolTip().toStdString(), "Recommended CPU Speed > 800 MHz");
}

TEST(TmsrSystemOverviewForm, FailedProbeShowsNaWithItsReason)
{
    FakeMachine machine;
    SystemProbes probes = machine.Probes();
    probes.memoryBytes = [] {
        // When a probe fails, the value label shows "NA" with the status text as its tooltip,
        // while the verdict keeps the requirement as its tooltip.
        return Result<uint64_t>{0, Status::Fail("Cannot read /proc/meminfo: No such file.")};
    };
    TmsrSystemOverviewForm form(probes);
    EXPECT_FALSE(form.AllChecksOk);
    EXPECT_EQ(form.Label15->text().toStdString(), "NA");
    EXPECT_EQ(form.Label15->toolTip().toStdString(), "Cannot read /proc/meminfo: No such file.");
    EXPECT_EQ(form.Label24->text().toStdString(), "NA");
    EXPECT_EQ(form.Label24->toolTip().toStdString(), "Recommended Memory > 512 MB");
}

TEST(TmsrSystemOverviewForm, ScannerJudgesAvailableMemory)
{
    FakeMachine machine;
    machine.memory = uint64_t{300} << 20;
    SystemOverviewOptions options;
    // This option adds " Available" to the memory value and rewords the memory tooltip.
    options.availableMemory = true;
    // A form whose texts all fit on one line keeps this height exactly.
    options.clientHeight = 379;
    // Values short enough for one line each: the window keeps its designed height.
    machine.version = "4.6";
    SystemProbes probes = machine.Probes();
    probes.distribution = [] { return std::string("Debian 12"); };
    TmsrSystemOverviewForm form(probes, options);
    EXPECT_EQ(form.Label15->text().toStdString(), "300 MB Available");
    EXPECT_EQ(form.Label24->toolTip().toStdString(), "Recommended System Memory Size> 512 MB");
    EXPECT_EQ(form.height(), 379);
}

TEST(TmsrSystemOverviewForm, ShowingMeasuresNothing)
{
    FakeMachine machine;
    int runs = 0;
    SystemProbes probes = machine.Probes();
    // Counts the CPU probe's calls: the form measures once, when it is built, and never again on
    // show.
    probes.cpuGhz = [&runs] {
        ++runs;
        return 2.0;
    };
    TmsrSystemOverviewForm form(probes);
    form.show();
    form.hide();
    form.show();
    EXPECT_EQ(runs, 1);
}

TEST(LinuxSystemProbes, ReadsThisMachineWithoutWaiting)
{
    int pausedFor = 0;
    // Runs on the real machine. The pause callback adds up the requested milliseconds instead of
    // sleeping, so the test does not wait, yet it can still check the 500 ms total. This needs
    // Linux with a working video layer and OpenGL.
    SystemProbes probes = LinuxSystemProbes(false, [&pausedFor](int ms) { pausedFor += ms; });
    EXPECT_EQ(probes.kernelName(), "Linux");
    EXPECT_TRUE(probes.memoryBytes().status.ok);
    EXPECT_TRUE(probes.videoLayerWorks());
    std::string vendor, renderer, version;
    probes.openGL(vendor, renderer, version);
    EXPECT_FALSE(vendor.empty());
    EXPECT_GE(probes.cpuGhz(), 0.0);
    EXPECT_EQ(pausedFor, 500);
}

// The values of a machine with Mesa's processor renderer and long system names, and the
// longest verdicts, at the default font and at a font a quarter larger (a desktop's 125% text):
// every text must be readable whole.
class SystemOverviewText : public ::testing::TestWithParam<double> {
protected:
    // Scales the application font by the parameter for the whole test.
    text_fits::ScaledApplicationFont font{GetParam()};
};

TEST_P(SystemOverviewText, ShowsLongValuesAndVerdictsWhole)
{
    FakeMachine machine;
    machine.vendor = "Mesa/X.org";
    machine.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    machine.version = "4.5 (Compatibility Profile) Mesa 22.3.6";
    machine.memory = uint64_t{511} << 20;
    machine.disk = uint64_t{999} * 1048576;
    machine.ghz = 0.5;
    machine.width = 800, machine.height = 600;
    // Tries both option sets, each with its own client height: 379 with the available-memory
    // option, 384 without it.
    for (bool scanner : {false, true}) {
        SystemOverviewOptions options;
        options.availableMemory = scanner;
        options.clientHeight = scanner ? 379 : 384;
        TmsrSystemOverviewForm form(machine.Probes(), options);
        form.show();
        // Lets layouts and resizes finish before the labels are checked for clipping.
        QApplication::processEvents();
        EXPECT_EQ(text_fits::ClippedTexts(form), std::vector<std::string>{}) << scanner;
        EXPECT_EQ(form.Label18->text().toStdString(), machine.renderer);
        EXPECT_GE(form.width(), 405);
        EXPECT_GE(form.height(), options.clientHeight);
    }
}

INSTANTIATE_TEST_SUITE_P(Scale, SystemOverviewText, ::testing::Values(1.0, 1.25));

} // namespace
