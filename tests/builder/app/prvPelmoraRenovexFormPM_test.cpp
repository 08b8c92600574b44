/*
 * Tests the update notice form against a local HTTPS test server. Showing the form downloads the
 * builder version file into the data root, and a failed fetch quietly deletes any stale copy. OK
 * asks before requesting that the program close, and the download link opens only after Yes. The
 * fixture points an UpdateNoticeSetup at a temporary data root and the server's CA file. Its
 * message sink and callbacks record boxes, opened links and close requests, and the tests check
 * only those records and the files on disk.
 */
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QLabel>

#include <gtest/gtest.h>

#include "builder/app/prvPelmoraRenovexFormPM.h"
#include "tests/platform/http/TestHttpsServer.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

using namespace builder;

using namespace common;

namespace {

// Used for both the connect timeout and the low-speed timeout, so a download that stalls ends
// within seconds.
constexpr long kTestTimeoutSeconds = 5;

class UpdateNoticeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fails the test early if the local server could not start.
        ASSERT_TRUE(server.Error().empty()) << server.Error();
        // Makes the folder so a stale copy can be written there before a fetch.
        std::filesystem::create_directories(VersionCopy().parent_path());
    }

    std::filesystem::path VersionCopy() const
    {
        return dir.Path() / "root" / kBuilderVersionFileCopy;
    }

    UpdateNoticeSetup MakeSetup(const std::string& serverUrl)
    {
        UpdateNoticeSetup setup;
        // The trailing slash is kept because dataRoot is used as a path prefix string.
        setup.dataRoot = (dir.Path() / "root").string() + "/";
        setup.serverUrl = serverUrl;
        setup.download.caFile = server.CaFile();
        setup.download.connectTimeoutSeconds = kTestTimeoutSeconds;
        setup.download.lowSpeedTimeSeconds = kTestTimeoutSeconds;
        setup.messages = &messages;
        setup.openUrl = [this](const std::string& url) {
            opened.push_back(url);
            // Tests set openResult to make the browser appear to fail.
            return openResult;
        };
        setup.closeProgram = [this] { ++closeRequests; };
        return setup;
    }

    TempDir dir;
    TestHttpsServer server{dir.Path()};
    RecordingMessageSink messages;
    std::vector<std::string> opened;
    Status openResult = Status::Ok();
    int closeRequests = 0;
};

TEST_F(UpdateNoticeTest, ShowingFetchesTheVersionFileIntoTheDataFolder)
{
    TestResponse answer;
    answer.body = "2.0.0.2\r\n";
    server.Serve(kBuilderVersionFilePath, answer);
    TprvPelmoraRenovexForm form(MakeSetup(server.BaseUrl()));
    form.show();
    EXPECT_EQ(form.windowTitle(), "Pelmora Update ");
    // The body is stored byte for byte, line ending included.
    EXPECT_EQ(ReadFileBytes(VersionCopy()), "2.0.0.2\r\n");
    EXPECT_EQ(server.Requests(kBuilderVersionFilePath), 1);
    EXPECT_TRUE(messages.entries.empty());
}

// Whatever goes wrong, the notice stays quiet and no version file is left that could pass for a
// fresh one.
TEST_F(UpdateNoticeTest, AFailedFetchLeavesNoVersionFileAndReportsNothing)
{
    struct Case {
        const char* name;
        bool serverAnswers404;
    };
    for (const Case c : {Case{"not found", true}, Case{"no server", false}}) {
        SCOPED_TRACE(c.name);
        // A stale copy is written first, so the check below proves the failed fetch removed it.
        WriteFileBytes(VersionCopy(), "left from an earlier run");
        TestResponse missing;
        missing.status = 404;
        missing.reason = "Not Found";
        // Both cases serve a 404; only the first uses this server, while the second points at a
        // port with no listener.
        server.Serve(kBuilderVersionFilePath, missing);
        // Port 1 on this machine has no listener.
        TprvPelmoraRenovexForm form(
            MakeSetup(c.serverAnswers404 ? server.BaseUrl() : "https://127.0.0.1:1"));
        EXPECT_FALSE(form.CheckForUpdate());
        EXPECT_FALSE(std::filesystem::exists(VersionCopy()));
        EXPECT_TRUE(messages.entries.empty());
    }
}

TEST_F(UpdateNoticeTest, OkAsksBeforeClosingTheProgram)
{
    for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        messages.entries.clear();
        closeRequests = 0;
        TprvPelmoraRenovexForm form(MakeSetup("https://127.0.0.1:1"));
        form.setVisible(true);
        // The queued answer goes to the close question.
        messages.answers = {answer};
        form.Button1Click();
        ASSERT_EQ(messages.Texts(),
                  std::vector<std::string>{
                      "Pelmora Needs to Close Before Update is Installed. Close Pelmora Now?"});
        EXPECT_EQ(closeRequests, answer == MessageAnswer::Yes ? 1 : 0);
        // The form hides itself whatever the answer.
        EXPECT_FALSE(form.isVisible());
    }
}

TEST_F(UpdateNoticeTest, TheDownloadLinkOpensOnlyAfterYes)
{
    const std::string question =
        "Press Yes to Use your Default Web Browser to Downloand the Latest Version of Pelmora";
    struct Case {
        const char* name;
        MessageAnswer answer;
        std::string link;
        Status browser;
        std::vector<std::string> expectedOpened;
        std::size_t expectedBoxes; // the question, then an error box when opening failed
    };
    const std::string link = "https://www.pelmora.example/latest";
    const Case cases[] = {
        {"declined", MessageAnswer::No, link, Status::Ok(), {}, 1},
        {"opened", MessageAnswer::Yes, link, Status::Ok(), {link}, 1},
        {"browser failed",
         MessageAnswer::Yes,
         link,
         Status::Fail("Cannot open the page."),
         {link},
         2},
        {"no link known", MessageAnswer::Yes, "", Status::Ok(), {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.entries.clear();
        opened.clear();
        openResult = c.browser;
        TprvPelmoraRenovexForm form(MakeSetup("https://127.0.0.1:1"));
        form.DownloadLink = c.link;
        messages.answers = {c.answer};
        form.Label2Click();
        EXPECT_EQ(opened, c.expectedOpened);
        ASSERT_EQ(messages.entries.size(), c.expectedBoxes);
        // The first box is always the download question.
        EXPECT_EQ(messages.entries[0].text, question);
    }
}

} // namespace
