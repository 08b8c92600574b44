/*
 * Tests platform::HttpDownloader against a local TestHttpsServer. Each case scripts the server's
 * answer for a path, fetches it into one target file under a temporary downloads folder, and
 * checks the result's outcome, status and message against what is left on disk. Before every case
 * the fixture points the downloader at the server's self-signed CA file and sets one-second
 * connect and low-speed limits and a 4096-byte cap, so a case only changes what differs. A
 * parameter table covers the outcome of each kind of response; the single cases cover TLS
 * verification, plain-http refusal, timeouts, cancellation, thread use and progress reports.
 */
#include "platform/http/HttpDownloader.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/http/TestHttpsServer.h"
#include "tests/support/TempDir.h"

namespace {

using platform::HttpDownloadOutcome;

// Limits that keep failing cases short: the server is local, so a second of silence already
// means a stall.
constexpr long kTestTimeoutSeconds = 1;
// Upper bound for a case that must end through a timeout; far above the timeouts, far below
// anything a hung test would take.
constexpr auto kTimeoutCaseLimit = std::chrono::seconds(15);
// Set as maxBytes in SetUp. The cap is inclusive: "at_the_cap" (4096 bytes) completes while
// "oversized" (4097 bytes) fails.
constexpr std::int64_t kTestCap = 4096;

// Gives each case a running server, a downloader that trusts it, and the same target path, so a
// case only serves responses and calls Fetch.
class HttpDownloaderTest : public ::testing::Test {
protected:
    // The assert comes first, so a server that failed to start ends the case with its error text
    // before any fetch runs.
    void SetUp() override
    {
        ASSERT_TRUE(server.Error().empty()) << server.Error();
        // Without this file the client would have no way to trust the server's freshly made
        // self-signed certificate.
        downloader.Options().caFile = server.CaFile();
        downloader.Options().connectTimeoutSeconds = kTestTimeoutSeconds;
        downloader.Options().lowSpeedTimeSeconds = kTestTimeoutSeconds;
        downloader.Options().maxBytes = kTestCap;
        // The target's parent folder; cases also count the temporary files left in it.
        std::filesystem::create_directory(downloads);
    }

    // Every fetch goes to the same target file, which is why a case can plant a stale file there
    // and check that it is gone afterwards.
    platform::HttpDownloadResult Fetch(const std::string& path,
                                       const platform::HttpDownloadEvents& events = {})
    {
        return downloader.Download(server.BaseUrl() + path, target, events);
    }

    // Declaration order matters: dir is built before server, which writes its certificate into
    // dir, and it is destroyed after server, so the server thread stops before the folder goes
    // away.
    TempDir dir;
    TestHttpsServer server{dir.Path()};
    platform::HttpDownloader downloader;
    std::filesystem::path downloads = dir / "downloads";
    std::filesystem::path target = downloads / "cvpb.txt";
};

// name labels the case in failure output and in the generated test name; httpStatus is the status
// the result must report, which stays 200 for failures that happen after a 200 header.
struct OutcomeCase {
    const char* name;
    TestResponse response;
    HttpDownloadOutcome outcome;
    long httpStatus;
    // gtest prints only the name instead of the whole struct, which for "oversized_no_length"
    // would hold 12288 bytes of body.
    friend void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }
};

class HttpDownloadOutcomes : public HttpDownloaderTest,
                             public ::testing::WithParamInterface<OutcomeCase> {};

// Exact by default, so the server announces the true Content-Length unless a case asks otherwise.
TestResponse Body(std::string body, TestResponse::Length length = TestResponse::Length::Exact)
{
    TestResponse r;
    r.body = std::move(body);
    r.length = length;
    return r;
}

TestResponse ErrorAnswer(int status, const char* reason)
{
    TestResponse r;
    r.status = status;
    r.reason = reason;
    r.body = "error page";
    return r;
}

// A 302 built on ErrorAnswer, so it carries the "error page" body; the Location may hold the PORT
// placeholder that the test replaces.
TestResponse Redirect(const std::string& location)
{
    TestResponse r = ErrorAnswer(302, "Found");
    r.headers = {{"Location", location}};
    return r;
}

TEST_P(HttpDownloadOutcomes, LeavesTheFileOnlyAfterAWholeOkResponse)
{
    const OutcomeCase c = GetParam();
    // Redirect targets name the server's own port, known only now.
    TestResponse response = c.response;
    for (auto& [name, value] : response.headers) {
        const auto at = value.find("PORT");
        if (at != std::string::npos)
            value.replace(at, 4, std::to_string(server.Port()));
    }
    // The substituted copy is served, not c.response, so redirects name a reachable address.
    server.Serve("/file", response);
    // Served in every case, so a redirect that is followed always finds a body to fetch.
    server.Serve("/moved", Body("moved body"));
    // A stale file from an earlier run must never survive, whatever the outcome.
    WriteFileBytes(target, "stale");

    const platform::HttpDownloadResult result = Fetch("/file");

    EXPECT_EQ(result.outcome, c.outcome) << result.message;
    EXPECT_EQ(result.httpStatus, c.httpStatus);
    // Redirect cases that complete must hold the body of /moved; "redirect_http" fails, so it
    // takes the else branch even though its status is 302.
    if (c.outcome == HttpDownloadOutcome::Completed) {
        EXPECT_TRUE(result.message.empty());
        const std::string expected = response.status == 302 ? "moved body" : response.body;
        EXPECT_EQ(ReadFileBytes(target), expected);
    } else {
        EXPECT_FALSE(std::filesystem::exists(target)) << "a failed download left a file";
        // The failure message must name the URL that was requested; for the http redirect that is
        // the original /file URL, not the Location.
        EXPECT_NE(result.message.find(server.BaseUrl() + "/file"), std::string::npos)
            << result.message;
    }
    // Checked on success and on failure alike: neither path may leave a partial file behind.
    EXPECT_EQ(CountTemporaryFiles(downloads), 0);
}

// "truncated" announces 1000 more bytes than it sends. "oversized_no_length" sends 12288 bytes
// with no length, so the cap has to hold while the data arrives and not only against a header.
// "redirect_http" keeps status 302 because the redirect is never followed.
INSTANTIATE_TEST_SUITE_P(
    Table, HttpDownloadOutcomes,
    ::testing::Values(OutcomeCase{"whole", Body("1\n2\n519\n"), HttpDownloadOutcome::Completed,
                                  200},
                      OutcomeCase{"empty", Body(""), HttpDownloadOutcome::Completed, 200},
                      OutcomeCase{"no_length", Body("no length", TestResponse::Length::None),
                                  HttpDownloadOutcome::Completed, 200},
                      OutcomeCase{"not_found", ErrorAnswer(404, "Not Found"),
                                  HttpDownloadOutcome::HttpError, 404},
                      OutcomeCase{"server_error", ErrorAnswer(500, "Internal Server Error"),
                                  HttpDownloadOutcome::HttpError, 500},
                      OutcomeCase{"truncated", Body("short", TestResponse::Length::Overstated),
                                  HttpDownloadOutcome::TransferFailed, 200},
                      OutcomeCase{"oversized", Body(std::string(kTestCap + 1, 'x')),
                                  HttpDownloadOutcome::TransferFailed, 200},
                      OutcomeCase{"oversized_no_length",
                                  Body(std::string(kTestCap * 3, 'x'), TestResponse::Length::None),
                                  HttpDownloadOutcome::TransferFailed, 200},
                      OutcomeCase{"at_the_cap", Body(std::string(kTestCap, 'x')),
                                  HttpDownloadOutcome::Completed, 200},
                      OutcomeCase{"redirect_https", Redirect("https://127.0.0.1:PORT/moved"),
                                  HttpDownloadOutcome::Completed, 200},
                      OutcomeCase{"redirect_http", Redirect("http://127.0.0.1:PORT/moved"),
                                  HttpDownloadOutcome::TransferFailed, 302}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// /missing is never served, so the server's own 404 answer with reason "Not Found" comes back, and
// the result must carry that reason phrase.
TEST_F(HttpDownloaderTest, ReportsTheReasonPhraseOfAnError)
{
    const platform::HttpDownloadResult result = Fetch("/missing");
    EXPECT_EQ(result.outcome, HttpDownloadOutcome::HttpError);
    EXPECT_EQ(result.httpStatus, 404);
    EXPECT_EQ(result.reason, "Not Found");
}

TEST_F(HttpDownloaderTest, NeverFollowsARedirectToPlainHttp)
{
    server.Serve("/file", Redirect("http://127.0.0.1:" + std::to_string(server.Port()) + "/moved"));
    server.Serve("/moved", Body("moved body"));
    EXPECT_EQ(Fetch("/file").outcome, HttpDownloadOutcome::TransferFailed);
    EXPECT_EQ(server.Requests("/moved"), 0);
}

TEST_F(HttpDownloaderTest, RefusesPlainHttpAddresses)
{
    server.Serve("/file", Body("body"));
    const platform::HttpDownloadResult result =
        downloader.Download("http://127.0.0.1:" + std::to_string(server.Port()) + "/file", target);
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(server.Requests("/file"), 0);
    EXPECT_FALSE(std::filesystem::exists(target));
}

// Two fetches on one downloader, with its options changed between them: first it has no CA file,
// then the right CA file but the name "localhost", which the certificate's IP-only
// subject-alt-name does not cover.
TEST_F(HttpDownloaderTest, RefusesAServerItCannotVerify)
{
    server.Serve("/file", Body("body"));
    // The system's certificates do not know the test's self-signed one.
    downloader.Options().caFile.clear();
    EXPECT_EQ(Fetch("/file").outcome, HttpDownloadOutcome::ConnectFailed);
    // Trusted certificate, wrong name: it is made out to 127.0.0.1 only.
    downloader.Options().caFile = server.CaFile();
    const platform::HttpDownloadResult byName =
        downloader.Download("https://localhost:" + std::to_string(server.Port()) + "/file", target);
    EXPECT_EQ(byName.outcome, HttpDownloadOutcome::ConnectFailed) << byName.message;
    EXPECT_EQ(server.Requests("/file"), 0);
    EXPECT_FALSE(std::filesystem::exists(target));
}

// The listener accepts no connection, so the handshake never gets an answer; only the one-second
// connect limit set in SetUp ends the fetch within kTimeoutCaseLimit.
TEST_F(HttpDownloaderTest, GivesUpOnAServerThatNeverAnswersTheHandshake)
{
    SilentListener silent;
    const auto start = std::chrono::steady_clock::now();
    const platform::HttpDownloadResult result =
        downloader.Download(silent.BaseUrl() + "/file", target);
    EXPECT_EQ(result.outcome, HttpDownloadOutcome::ConnectFailed) << result.message;
    EXPECT_LT(std::chrono::steady_clock::now() - start, kTimeoutCaseLimit);
}

// The server sends the header and then nothing; the one-second low-speed limit is what must end
// the fetch as TransferFailed without leaving a file.
TEST_F(HttpDownloaderTest, GivesUpOnAStalledTransfer)
{
    TestResponse stalled = Body("never sent");
    stalled.stall = true;
    server.Serve("/file", stalled);
    const auto start = std::chrono::steady_clock::now();
    const platform::HttpDownloadResult result = Fetch("/file");
    EXPECT_EQ(result.outcome, HttpDownloadOutcome::TransferFailed) << result.message;
    EXPECT_LT(std::chrono::steady_clock::now() - start, kTimeoutCaseLimit);
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(HttpDownloaderTest, StopsWhenTheCallerCancels)
{
    TestResponse stalled = Body("never sent");
    stalled.stall = true;
    server.Serve("/file", stalled);
    // With the stall allowed to last a minute, only cancelled() returning true can finish the case
    // within kTimeoutCaseLimit.
    downloader.Options().lowSpeedTimeSeconds = 60; // only the cancel can end it in time
    platform::HttpDownloadEvents events;
    int idles = 0;
    events.idle = [&] { ++idles; };
    // Returns true from the third idle report on, so the cancel only takes effect once the
    // downloader is waiting on the stalled server.
    events.cancelled = [&] { return idles >= 3; };
    const auto start = std::chrono::steady_clock::now();
    const platform::HttpDownloadResult result = Fetch("/file", events);
    EXPECT_EQ(result.outcome, HttpDownloadOutcome::Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kTimeoutCaseLimit);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(CountTemporaryFiles(downloads), 0);
}

// Cancelling is leaving the transfer loop: once the caller said so, nothing of the transfer runs
// any more, so a window closed during a download is not called back.
TEST_F(HttpDownloaderTest, HearsNothingMoreAfterTheCallerCancelled)
{
    TestResponse stalled = Body("never sent");
    stalled.stall = true;
    server.Serve("/file", stalled);
    downloader.Options().lowSpeedTimeSeconds = 60; // only the cancel can end it in time
    bool cancelGiven = false;
    int callsAfterCancel = 0;
    platform::HttpDownloadEvents events;
    // A bool adds 0 or 1, so each callback counts one per call made after cancelled() has answered
    // true.
    events.progress = [&](std::int64_t, std::int64_t) { callsAfterCancel += cancelGiven; };
    events.idle = [&] { callsAfterCancel += cancelGiven; };
    // Says true on its very first call; any later call to cancelled itself would also count as a
    // call after the cancel.
    events.cancelled = [&] {
        callsAfterCancel += cancelGiven;
        cancelGiven = true;
        return true;
    };
    const platform::HttpDownloadResult result = Fetch("/file", events);
    EXPECT_EQ(result.outcome, HttpDownloadOutcome::Cancelled);
    EXPECT_TRUE(cancelGiven);
    EXPECT_EQ(callsAfterCancel, 0);
}

// The threads of this process, the test server's among them.
int CountThreads()
{
    // Each entry under /proc/self/task is one thread of the process, so this works on Linux only.
    int threads = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++threads;
    return threads;
}

// The transfer runs on the caller's thread: while it waits for the server, the process has no
// more threads than before (the address is a number, so libcurl needs no thread to look up a
// name either).
TEST_F(HttpDownloaderTest, StartsNoThread)
{
    TestResponse stalled = Body("never sent");
    stalled.stall = true;
    server.Serve("/file", stalled);
    downloader.Options().lowSpeedTimeSeconds = 60; // only the cancel ends it
    // Counted after the fixture has started the server thread, so that thread is in both this
    // count and the ones taken later.
    const int before = CountThreads();
    int most = 0;
    int idles = 0;
    platform::HttpDownloadEvents events;
    events.idle = [&] {
        // The highest count seen across all idle reports, while the transfer is waiting on the
        // stalled server.
        most = std::max(most, CountThreads());
        ++idles;
    };
    events.cancelled = [&] { return idles >= 3; };
    EXPECT_EQ(Fetch("/file", events).outcome, HttpDownloadOutcome::Cancelled);
    EXPECT_EQ(most, before);
}

TEST_F(HttpDownloaderTest, ReportsProgressOnTheCallersThread)
{
    // 600 KiB is 614400 bytes; maxBytes is raised to exactly that size, so the body sits right at
    // the cap.
    constexpr std::int64_t kSize = 600 * 1024; // large enough to arrive in several pieces
    downloader.Options().maxBytes = kSize;
    std::string body(kSize, '\0');
    // Varying bytes, zeros among them (at index 0), so the file comparison checks the content and
    // not only the length.
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 7 + i / 251);
    server.Serve("/big", Body(body));

    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    bool allOnCaller = true;
    platform::HttpDownloadEvents events;
    events.progress = [&](std::int64_t received, std::int64_t total) {
        // Once any call has run on another thread, the && keeps the flag false.
        allOnCaller = allOnCaller && std::this_thread::get_id() == caller;
        reports.emplace_back(received, total);
    };
    events.idle = [&] { allOnCaller = allOnCaller && std::this_thread::get_id() == caller; };

    const platform::HttpDownloadResult result = Fetch("/big", events);
    ASSERT_TRUE(result.Ok()) << result.message;
    EXPECT_EQ(ReadFileBytes(target), body);
    EXPECT_TRUE(allOnCaller);
    ASSERT_FALSE(reports.empty());
    // The last report must be (614400, 614400): everything received, with the total taken from
    // Content-Length.
    EXPECT_EQ(reports.back(), std::make_pair(kSize, kSize));
    // Received counts must rise strictly, e.g. 16384 followed by 16384 would fail.
    for (std::size_t i = 1; i < reports.size(); ++i)
        EXPECT_GT(reports[i].first, reports[i - 1].first) << "progress repeated or went back";
}

TEST_F(HttpDownloaderTest, ReportsNoTotalWhenTheServerAnnouncesNone)
{
    server.Serve("/file", Body("no length here", TestResponse::Length::None));
    std::int64_t lastTotal = -1;
    std::int64_t lastReceived = -1;
    platform::HttpDownloadEvents events;
    events.progress = [&](std::int64_t received, std::int64_t total) {
        lastReceived = received;
        lastTotal = total;
    };
    ASSERT_TRUE(Fetch("/file", events).Ok());
    // 14 is the length of "no length here"; with no Content-Length announced, the total is
    // reported as 0.
    EXPECT_EQ(lastReceived, 14);
    EXPECT_EQ(lastTotal, 0);
}

// The long nested path must arrive unchanged, and in exactly one request.
TEST_F(HttpDownloaderTest, AsksForTheExactPath)
{
    server.Serve("/PelmoraV2/download/applications/versioncheck/cvpb.txt", Body("x"));
    ASSERT_TRUE(Fetch("/PelmoraV2/download/applications/versioncheck/cvpb.txt").Ok());
    EXPECT_EQ(server.Requests("/PelmoraV2/download/applications/versioncheck/cvpb.txt"), 1);
}

} // namespace
