/*
 * Tests the update notice window against a local HTTPS test server. Showing the window fetches the
 * scanner's version file into the program folder's data folder. Closing it by any route asks one
 * question, and the answer decides whether the program is asked to close. A failed fetch removes
 * any old version file and says nothing. Each test builds its setup from the data root's server
 * setting, the server's CA file and short timeouts, and the fixture records messages and close
 * requests.
 */
#include "scanner/app/prvPelmoraRenovexFormPM.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/UpdaterSettings.h"
#include "tests/platform/http/TestHttpsServer.h"
#include "tests/support/CaseNames.h"
#include "tests/support/CloseRoads.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

using namespace common;

namespace {

// Short connect and low-speed timeouts, so a stalled fetch fails within seconds instead of holding
// up the suite.
constexpr long kTestTimeoutSeconds = 5;
const std::string kCloseQuestion =
    "Pelmora Needs to Close in order to Install Update. Close Pelmora Now?";

// The program folder and the data root are different folders, as when the suite is set up under
// the documents folder; the data root's settings name the test server.
class ScannerUpdateNotice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Error().empty()) << server.Error();
        std::filesystem::create_directories(ProgramFolder() / "data");
        std::filesystem::create_directories(DataRoot() / "data");
        std::filesystem::create_directories(DataRoot() / "settings");
        // The setting file holds the server's base URL followed by CRLF. It is written under the
        // data root, not under the program folder.
        WriteFileBytes(DataRoot() / kUpdateServerSettingFile, server.BaseUrl() + "\r\n");
    }
    std::filesystem::path ProgramFolder() const { return dir.Path() / "program"; }
    std::filesystem::path DataRoot() const { return dir.Path() / "documents" / "Pelmora3DScanner"; }

    scanner::UpdateNoticeSetup MakeSetup()
    {
        scanner::UpdateNoticeSetup setup = scanner::ScannerUpdateNoticeSetup(
            DataRoot().string() + "/", ProgramFolder().string() + "/", messages,
            [](const std::string&) { return Status::Ok(); }, [this] { ++closeRequests; });
        setup.download.caFile = server.CaFile();
        setup.download.connectTimeoutSeconds = kTestTimeoutSeconds;
        setup.download.lowSpeedTimeSeconds = kTestTimeoutSeconds;
        return setup;
    }

    TempDir dir;
    TestHttpsServer server{dir.Path()};
    RecordingMessageSink messages;
    int closeRequests = 0;
};

TEST_F(ScannerUpdateNotice, ShowingFetchesTheScannersVersionFileBesideTheProgram)
{
    TestResponse answer;
    answer.body = "2.0.0.7\r\n";
    server.Serve("/PelmoraV2/download/applications/versioncheck/cvsPM2.txt", answer);
    TestResponse builders;
    builders.body = "the builder's";
    server.Serve("/PelmoraV2/download/applications/versioncheck/cvbPM2.txt", builders);
    scanner::TprvPelmoraRenovexForm form(MakeSetup());
    form.show();
    EXPECT_EQ(form.windowTitle(), "Pelmora Update ");
    // The fetched body is stored byte for byte, including its CRLF, under the program folder only.
    EXPECT_EQ(ReadFileBytes(ProgramFolder() / "data" / "vcc"), "2.0.0.7\r\n");
    EXPECT_FALSE(std::filesystem::exists(DataRoot() / "data" / "vcc"));
    EXPECT_EQ(server.Requests("/PelmoraV2/download/applications/versioncheck/cvsPM2.txt"), 1);
    // Only the scanner's version file is fetched; the other path the server offers is never
    // requested.
    EXPECT_EQ(server.Requests("/PelmoraV2/download/applications/versioncheck/cvbPM2.txt"), 0);
    EXPECT_TRUE(messages.entries.empty());
    // Queues No for the question that close() asks, so this test makes no close request.
    messages.answers = {MessageAnswer::No};
    form.close();
}

struct CloseCase {
    const char* name;
    MessageAnswer answer;
    int closeRequests;
};

class ScannerUpdateNoticeClose : public ScannerUpdateNotice,
                                 public ::testing::WithParamInterface<CloseCase> {};

// OK only closes the window; the close, however it comes (OK, the program, Escape, the window
// manager's frame), asks once whether the program may end.
TEST_P(ScannerUpdateNoticeClose, EveryCloseAsksAndOnlyYesEndsTheProgram)
{
    // nullopt stands for pressing OK, which is done with Button1Click.
    const std::optional<CloseRoad> roads[] = {std::nullopt, CloseRoad::Program, CloseRoad::Escape,
                                              CloseRoad::Frame};
    for (const std::optional<CloseRoad> road : roads) {
        SCOPED_TRACE(road ? CloseRoadName(*road) : "OK");
        messages.entries.clear();
        closeRequests = 0;
        scanner::TprvPelmoraRenovexForm form(MakeSetup());
        form.setVisible(true);
        // One queued answer, taken by the single close question.
        messages.answers = {GetParam().answer};
        if (road)
            CloseBy(form, *road);
        else
            form.Button1Click();
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{kCloseQuestion});
        EXPECT_TRUE(messages.entries.front().question);
        // Yes gives one close request and No gives none; in both cases the window ends hidden.
        EXPECT_EQ(closeRequests, GetParam().closeRequests);
        EXPECT_FALSE(form.isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ScannerUpdateNoticeClose,
                         ::testing::Values(CloseCase{"No", MessageAnswer::No, 0},
                                           CloseCase{"Yes", MessageAnswer::Yes, 1}),
                         CaseNameFrom<&CloseCase::name>());

TEST_F(ScannerUpdateNotice, AFailedFetchLeavesNoVersionFileAndReportsNothing)
{
    // A stale version file from before, which the 404 must cause to be removed.
    WriteFileBytes(ProgramFolder() / "data" / "vcc", "left from an earlier run");
    TestResponse missing;
    missing.status = 404;
    missing.reason = "Not Found";
    server.Serve("/PelmoraV2/download/applications/versioncheck/cvsPM2.txt", missing);
    scanner::TprvPelmoraRenovexForm form(MakeSetup());
    EXPECT_FALSE(form.CheckForUpdate());
    EXPECT_FALSE(std::filesystem::exists(ProgramFolder() / "data" / "vcc"));
    EXPECT_TRUE(messages.entries.empty());
}

} // namespace
