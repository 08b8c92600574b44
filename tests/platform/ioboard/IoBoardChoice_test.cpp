/*
 * Checks the three steps that pick an I/O board: whether a simulated rig was asked for, by a
 * command-line option or a variable's text; how a vendor:product text becomes two 16-bit ids; and
 * which board CreateIoBoard builds from those answers. The first two steps run as parameter tables
 * with one row per input, so a failing row is named by its values. The last walks the simulated,
 * valid-id and bad-id paths with one warnings list shared by all three calls.
 */
#include "platform/ioboard/IoBoardChoice.h"

#include <gtest/gtest.h>

#include "platform/ioboard/HidrawIoBoard.h"
#include "platform/ioboard/SimulatedIoBoard.h"

using namespace common;

namespace {

struct SimulationCase {
    std::vector<std::string> arguments;
    const char* variable;
    bool simulated;
};

class SimulatedRigRequestedTest : public ::testing::TestWithParam<SimulationCase> {};

TEST_P(SimulatedRigRequestedTest, ReadsTheOptionAndTheVariable)
{
    const SimulationCase c = GetParam();
    EXPECT_EQ(platform::SimulatedRigRequested(c.arguments, c.variable), c.simulated);
}

// The option counts only as an exact argument, anywhere in the list, and it wins over a variable
// of "0"; "--simulated-rigs" is no match. Without the option, "1" and "yes" ask for simulation,
// while "0", "" and a null variable do not.
INSTANTIATE_TEST_SUITE_P(
    Table, SimulatedRigRequestedTest,
    ::testing::Values(SimulationCase{{}, nullptr, false},
                      SimulationCase{{"--simulated-rig"}, nullptr, true},
                      SimulationCase{{"scan.rsd", "--simulated-rig"}, "0", true},
                      SimulationCase{{"--simulated-rigs"}, nullptr, false},
                      SimulationCase{{}, "1", true}, SimulationCase{{}, "yes", true},
                      SimulationCase{{}, "0", false}, SimulationCase{{}, "", false}));

struct BoardIdCase {
    const char* text;
    bool ok;
    uint16_t vendor;
    uint16_t product;
};

class ParseBoardIdTest : public ::testing::TestWithParam<BoardIdCase> {};

TEST_P(ParseBoardIdTest, TakesTwoHexIds)
{
    const BoardIdCase c = GetParam();
    // Start values of 1 and 2 let a failing row prove that ParseBoardId leaves both outputs
    // untouched.
    uint16_t vendor = 1;
    uint16_t product = 2;
    const Status status = platform::ParseBoardId(c.text, vendor, product);
    EXPECT_EQ(status.ok, c.ok) << c.text;
    EXPECT_EQ(vendor, c.ok ? c.vendor : 1);
    EXPECT_EQ(product, c.ok ? c.product : 2);
    if (!c.ok) {
        // Every failure message has to name the setting the text was read from.
        EXPECT_NE(status.message.find("PELMORA_IOBOARD_ID"), std::string::npos);
    }
}

// Ids are hexadecimal in either letter case and at most 16 bits each, so "10000" (0x10000)
// overflows. A missing half, trailing text, a sign or an empty text all fail.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseBoardIdTest,
    ::testing::Values(BoardIdCase{"0DE7:01A5", true, 0x0DE7, 0x01A5},
                      BoardIdCase{"abcd:1", true, 0xABCD, 0x0001}, BoardIdCase{"0DE7", false, 0, 0},
                      BoardIdCase{"0DE7:", false, 0, 0}, BoardIdCase{"10000:1", false, 0, 0},
                      BoardIdCase{"0DE7:01A5x", false, 0, 0}, BoardIdCase{"-1:2", false, 0, 0},
                      BoardIdCase{"", false, 0, 0}));

TEST(CreateIoBoard, GivesTheSimulatedOrTheHidrawBoard)
{
    Warnings warnings;
    const auto simulated = platform::CreateIoBoard(true, nullptr, &warnings);
    EXPECT_NE(dynamic_cast<platform::SimulatedIoBoard*>(simulated.get()), nullptr);

    const auto custom = platform::CreateIoBoard(false, "1234:5678", &warnings);
    const auto* hidraw = dynamic_cast<platform::HidrawIoBoard*>(custom.get());
    ASSERT_NE(hidraw, nullptr);
    EXPECT_EQ(hidraw->Options().vendorId, 0x1234);
    EXPECT_EQ(hidraw->Options().productId, 0x5678);
    // The warnings list is shared, so this proves that neither the simulated call nor the valid id
    // added a warning.
    EXPECT_TRUE(warnings.empty());

    const auto fallback = platform::CreateIoBoard(false, "junk", &warnings);
    const auto* defaults = dynamic_cast<platform::HidrawIoBoard*>(fallback.get());
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->Options().vendorId, platform::kDefaultBoardVendorId);
    EXPECT_EQ(defaults->Options().productId, platform::kDefaultBoardProductId);
    // Exactly one warning: the bad id falls back to the default ids and says so once.
    EXPECT_EQ(warnings.size(), 1u);
}

} // namespace
