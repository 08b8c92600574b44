/*
 * Builds the scanner's system overview form over a fake machine and checks the rows it judges. The
 * fake starts from the scanner's own probes and then pins the kernel, CPU, disk, OpenGL and screen
 * answers, so each row's verdict turns only on the value a case sets. Table tests vary the DirectX
 * flag and the free memory around 512 MiB. Plain tests run the real memory probe on this machine,
 * build the DirectX probe without a flag, and check the form's size, its centring and its label
 * widths.
 */
#include "scanner/app/msrSystemOverviewFormPM.h"

#include <cstdint>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

using namespace common;

namespace {

// A machine that passes every check, seen through the scanner's probes: only the DirectX row
// comes from `directXOk`, as the main window would set it.
struct FakeMachine {
    bool directXOk = true;
    // Counted in bytes: 4096 << 20 is 4096 MiB, far above the 512 MiB the memory row asks for.
    uint64_t availableMemory = uint64_t{4096} << 20;

    // Keeps the scanner's own videoLayerWorks probe, which reads directXOk, and replaces the
    // others with fixed answers.
    shared::SystemProbes Probes()
    {
        scanner::SystemOverviewSetup setup;
        // The lambda captures this, so it reads directXOk when the form calls it, not when Probes
        // is called; the machine must outlive the form's construction.
        setup.directXOk = [this] { return directXOk; };
        setup.pause = [](int) {};
        shared::SystemProbes p = scanner::ScannerSystemProbes(setup);
        p.kernelName = [] { return std::string("Linux"); };
        p.distribution = [] { return std::string("Debian 12"); };
        p.cpuGhz = [] { return 2.5; };
        // Also read through this, so a case sets availableMemory before it builds the form.
        p.memoryBytes = [this] { return Result<uint64_t>{availableMemory, Status::Ok()}; };
        // 50000 MiB of free disk, so the disk row never decides a case.
        p.freeDiskBytes = [] { return Result<uint64_t>{uint64_t{50000} * 1048576, Status::Ok()}; };
        p.openGL = [](std::string& vendor, std::string& renderer, std::string& version) {
            vendor = "AMD";
            renderer = "AMD Radeon RX 6600";
            version = "4.6";
        };
        p.screen = [](int& width, int& height) {
            width = 1920;
            height = 1080;
            return Status::Ok();
        };
        return p;
    }
};

struct DirectXCase {
    const char* name;
    bool directXOk;
    const char* verdict;
    bool allOk;
};

class ScannerDirectXRow : public ::testing::TestWithParam<DirectXCase> {};

TEST_P(ScannerDirectXRow, FollowsTheMainWindowsFlag)
{
    FakeMachine machine;
    machine.directXOk = GetParam().directXOk;
    scanner::TmsrSystemOverviewForm form(machine.Probes());
    // The DirectX version label reads "NA" whether the flag is set or cleared.
    EXPECT_EQ(form.Label22->text().toStdString(), "NA"); // never a version
    EXPECT_EQ(form.Label31->text().toStdString(), GetParam().verdict);
    EXPECT_EQ(form.Label31->toolTip().toStdString(), "DirectX 8 or Higher Required");
    EXPECT_EQ(form.AllChecksOk, GetParam().allOk);
}

INSTANTIATE_TEST_SUITE_P(Table, ScannerDirectXRow,
                         ::testing::Values(DirectXCase{"Set", true, "OK", true},
                                           DirectXCase{"Cleared", false, "NA", false}),
                         CaseNameFrom<&DirectXCase::name>());

struct MemoryCase {
    const char* name;
    uint64_t mebibytes;
    const char* value;
    const char* verdict;
    const char* hint;
};

class ScannerMemoryRow : public ::testing::TestWithParam<MemoryCase> {};

// Plenty of memory in the machine does not help when less than 512 MiB of it is free.
TEST_P(ScannerMemoryRow, JudgesTheAvailableMemory)
{
    FakeMachine machine;
    // Shifting by 20 turns MiB into bytes: 511 gives 535822336 bytes, one MiB short of the border,
    // where the verdict and the tooltip both change.
    machine.availableMemory = GetParam().mebibytes << 20;
    scanner::TmsrSystemOverviewForm form(machine.Probes());
    EXPECT_EQ(form.Label15->text().toStdString(), GetParam().value);
    EXPECT_EQ(form.Label24->text().toStdString(), GetParam().verdict);
    EXPECT_EQ(form.Label24->toolTip().toStdString(), GetParam().hint);
}

INSTANTIATE_TEST_SUITE_P(Table, ScannerMemoryRow,
                         ::testing::Values(MemoryCase{"Enough", 512, "512 MB Available", "OK",
                                                      "Recommended Memory > 512 MB"},
                                           MemoryCase{"TooLittleFree", 511, "511 MB Available",
                                                      "Insufficiant Capacity",
                                                      "Recommended System Memory Size> 512 MB"}),
                         CaseNameFrom<&MemoryCase::name>());

TEST(ScannerSystemOverview, MeasuresTheFreeMemoryOfThisMachine)
{
    scanner::SystemOverviewSetup setup;
    setup.pause = [](int) {};
    // The scanner's memory probe is compared with the shared Linux probe's figure, and the test
    // expects it to be strictly smaller.
    const Result<uint64_t> free = scanner::ScannerSystemProbes(setup).memoryBytes();
    const Result<uint64_t> total = shared::LinuxSystemProbes(false, setup.pause).memoryBytes();
    ASSERT_TRUE(free.status.ok && total.status.ok);
    EXPECT_LT(free.value, total.value);
}

TEST(ScannerSystemOverview, WithoutAFlagTheDirectXRowFails)
{
    FakeMachine machine;
    shared::SystemProbes probes = machine.Probes();
    scanner::SystemOverviewSetup setup; // no DirectXOk given
    // Only this probe comes from a setup without directXOk and the rest stay fake, so the failing
    // row and the cleared AllChecksOk follow from the missing flag alone.
    probes.videoLayerWorks = scanner::ScannerSystemProbes(setup).videoLayerWorks;
    scanner::TmsrSystemOverviewForm form(probes);
    EXPECT_EQ(form.Label31->text().toStdString(), "NA");
    EXPECT_FALSE(form.AllChecksOk);
}

TEST(ScannerSystemOverview, IsItsDesignedSizeCentredOnTheDesktop)
{
    FakeMachine machine;
    QWidget mainWindow;
    // A small main window near the corner, so a form centred on it would land far from the
    // desktop's centre.
    mainWindow.setGeometry(10, 10, 300, 200);
    mainWindow.show();
    scanner::TmsrSystemOverviewForm form(machine.Probes(), &mainWindow);
    form.show();
    // Lets the show take effect before the geometry is measured.
    QApplication::processEvents();
    EXPECT_EQ(form.width(), 405);
    EXPECT_EQ(form.height(), 379);
    ASSERT_NE(form.screen(), nullptr);
    const QPoint desktopCentre = form.screen()->availableGeometry().center();
    const QPoint centre = form.frameGeometry().center();
    // Allows two pixels in all, for rounding when an odd size is halved.
    EXPECT_LE((centre - desktopCentre).manhattanLength(), 2)
        << centre.x() << "," << centre.y() << " " << form.geometry().x() << ","
        << form.geometry().y() << " desktop " << desktopCentre.x() << "," << desktopCentre.y();
    // The Graphics labels take the room their texts need.
    for (QLabel* label :
         {form.Label17, form.Label18, form.Label19, form.Label26, form.Label27, form.Label28})
        EXPECT_EQ(label->maximumWidth(), QWIDGETSIZE_MAX) << label->objectName().toStdString();
}

} // namespace
