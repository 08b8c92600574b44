/*
 * Tests the update window end to end against a local HTTPS server. Showing it downloads the
 * version file and either offers a newer release or reports and closes; clicking the button
 * downloads the installer and its signature, verifies them and hands the installer to the
 * launcher. Every test builds the window from MakeSetup, which points it at the server, a
 * recording message sink, a recording launcher and a pause hook, so each box, start and pause can
 * be checked afterwards. Stale files planted in the update folder ensure that no outcome comes
 * from an earlier run.
 */
#include "updater/rvRenovexFormPM.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/system/PresenceLock.h"
#include "tests/platform/http/TestHttpsServer.h"
#include "tests/support/CaseNames.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowFrame.h"
#include "updater/rvInstallerLauncher.h"
#include "updater/rvVersionFile.h"

using namespace common;

using namespace updater;

namespace {

using Texts = std::vector<std::string>;

constexpr const char* kVersionUrlPath = "/PelmoraV2/download/applications/versioncheck/cvpb.txt";
constexpr const char* kInstallerUrlPath =
    "/PelmoraV2/download/applications/PMcv2r0/PelmoraV2Setup.exe";
constexpr const char* kSignatureUrlPath =
    "/PelmoraV2/download/applications/PMcv2r0/PelmoraV2Setup.exe.sig";
// The second box shown when the check's connection or download fails.
constexpr const char* kCouldNotProceed =
    "Renovex Could Not Proceed. Please Make Sure that this Machine is Connected to the internet";
constexpr const char* kLatest = "The Latest Version of Pelmora V2 is Present on this Machine";
// Local transfers finish at once; a second of silence already means a stall.
constexpr long kTestTimeoutSeconds = 1;
// Bound for cases that must end through a timeout or a cancel.
constexpr auto kSlowCaseLimit = std::chrono::seconds(15);

// Stands in for the launcher: it records each installer it is asked to start and returns answer,
// so no process ever runs.
class RecordingLauncher : public InstallerLauncher {
public:
    Status Start(const std::filesystem::path& installer) override
    {
        started.push_back(installer);
        return answer;
    }
    std::vector<std::filesystem::path> started;
    Status answer = Status::Ok();
};

std::string VersionFileText(int32_t release, const std::string& notice,
                            const std::string& installer = kInstallerFileName)
{
    return "2\r\n0\r\n" + std::to_string(release) + "\r\nPelmora V2\r\n" + notice +
           "\r\n0\r\n0\r\nPMcv2r0\r\n" + installer + "\r\n";
}

// Exact sends the true length, None sends no length, and Overstated declares more bytes than the
// body has, which the tables use for a truncated transfer.
TestResponse Answer(std::string body, TestResponse::Length length = TestResponse::Length::Exact)
{
    TestResponse r;
    r.body = std::move(body);
    r.length = length;
    return r;
}

// The box for this answer reads "Update Failed. Error Code 404 Not Found", joining the status with
// its reason.
TestResponse NotFound()
{
    TestResponse r;
    r.status = 404;
    r.reason = "Not Found";
    r.body = "<html>not here</html>";
    return r;
}

// One call of the form's pause hook: the length asked for, paired with the status shown at that
// moment.
struct PauseRecord {
    int milliseconds;
    std::string status; // Label3 when the pause began
};

class RenovexFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server reports a failed start through Error(), and no test can run without it.
        ASSERT_TRUE(server.Error().empty()) << server.Error();
        std::filesystem::create_directories(dir / "Pelmora3DScanner/update");
        std::filesystem::create_directories(dir / "run");
        // Files an earlier run may have left; no outcome may rest on them.
        WriteFileBytes(UpdateFolder() / "cvpb.txt", VersionFileText(OwnBuildNumber() + 7, "stale"));
        WriteFileBytes(UpdateFolder() / "PelmoraV2Setup.exe", "stale installer");
        WriteFileBytes(UpdateFolder() / "PelmoraV2Setup.exe.sig", "stale signature");
    }

    std::filesystem::path UpdateFolder() const { return dir / "Pelmora3DScanner/update"; }

    RenovexSetup MakeSetup()
    {
        RenovexSetup setup;
        setup.dataRoot = (dir / "Pelmora3DScanner").string() + "/";
        setup.serverUrl = server.BaseUrl();
        setup.publicKeyPem = key.PublicKeyPem();
        // The server's CA file is the only trust given; clearing it makes the connection fail, as
        // the untrusted_server case does.
        setup.download.caFile = server.CaFile();
        setup.download.connectTimeoutSeconds = kTestTimeoutSeconds;
        setup.download.lowSpeedTimeSeconds = kTestTimeoutSeconds;
        setup.presenceFolder = dir / "run";
        setup.messages = &messages;
        setup.launcher = &launcher;
        // Recording instead of sleeping keeps the tests fast. form is null until MakeForm's
        // make_unique returns, so a pause during construction records an empty status.
        setup.pause = [this](int milliseconds) {
            pauses.push_back({milliseconds, form ? form->Label3->text().toStdString() : ""});
        };
        return setup;
    }

    TrvRenovexForm& MakeForm(RenovexSetup setup)
    {
        // A second call replaces the earlier form and destroys it.
        form = std::make_unique<TrvRenovexForm>(std::move(setup));
        return *form;
    }

    void ServeOffer(const std::string& installerName = kInstallerFileName)
    {
        server.Serve(kVersionUrlPath,
                     Answer(VersionFileText(OwnBuildNumber() + 1, "-1", installerName)));
    }

    void ServeInstaller(const std::string& content)
    {
        server.Serve(kInstallerUrlPath, Answer(content));
        // The signature is made by the fixture's key over exactly the bytes served, so this pair
        // verifies.
        server.Serve(kSignatureUrlPath, Answer(key.Sign(content)));
    }

    Texts UpdateFiles() const
    {
        Texts names;
        for (const auto& entry : std::filesystem::directory_iterator(UpdateFolder()))
            names.push_back(entry.path().filename().string());
        // Sorted, so expected lists compare regardless of directory order.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Members are built in this order and destroyed in reverse: server needs dir, and form is
    // destroyed first, while the sink and launcher it points to still exist.
    TempDir dir;
    TestHttpsServer server{dir.Path()};
    TestSigningKey key;
    RecordingMessageSink messages;
    RecordingLauncher launcher;
    std::vector<PauseRecord> pauses;
    std::unique_ptr<TrvRenovexForm> form;
};

TEST_F(RenovexFormTest, StartsWithUpdateDisabledAndTheDesignedTexts)
{
    TrvRenovexForm& f = MakeForm(MakeSetup());
    EXPECT_EQ(f.windowTitle(), "Pelmora Update");
    EXPECT_EQ(f.size(), QSize(500, 265));
    EXPECT_EQ(f.Label1->text(), "An Updated Version of Pelmora Version 2 is Available");
    EXPECT_EQ(f.Label2->text(), "Applications Package Update Release");
    EXPECT_EQ(f.Label3->text(), "Notices");
    EXPECT_EQ(f.Button1->text(), "Update");
    EXPECT_FALSE(f.Button1->isEnabled());
    EXPECT_TRUE(f.ProgressBar1->isHidden());
    // Plain text keeps a notice from the server from being read as markup; notice_is_plain_text
    // checks the same thing from the server's side.
    for (QLabel* label : {f.Label1, f.Label2, f.Label3})
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

// The program's one window: fixed, with the window menu and the close box only.
TEST_F(RenovexFormTest, ItsTitleBarHasTheWindowMenuAndTheCloseBoxOnly)
{
    TrvRenovexForm& f = MakeForm(MakeSetup());
    // Compared as descriptions, so a failure prints both frames in words.
    EXPECT_EQ(Describe(FrameOf(f)), Describe(frames::kFixedWindow));
}

// ---- The check -------------------------------------------------------------------------------

struct CheckCase {
    const char* name;
    TestResponse versionFile;
    // False clears the CA file, so the server is not trusted.
    bool trustServer;
    Texts boxes;
    bool closed;
    bool offered;
    const char* label2; // nullptr: unchanged
    // label3 follows the same rule: nullptr skips its check.
    const char* label3;
    // The sorted names the update folder must hold after the check.
    Texts filesLeft;
    friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }
};

// Shares RenovexFormTest's fixture and takes one CheckCase per instance.
class RenovexCheck : public RenovexFormTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(RenovexCheck, ShowsTheOutcomeAndLeavesOnlyWhatItShould)
{
    const CheckCase c = GetParam();
    server.Serve(kVersionUrlPath, c.versionFile);
    RenovexSetup setup = MakeSetup();
    if (!c.trustServer)
        setup.download.caFile.clear();
    TrvRenovexForm& f = MakeForm(setup);
    // The installer's stale files belong to the update, not to the check.
    std::filesystem::remove(UpdateFolder() / "PelmoraV2Setup.exe");
    std::filesystem::remove(UpdateFolder() / "PelmoraV2Setup.exe.sig");

    // FormShow runs the whole check before returning, so every outcome below is already settled.
    f.FormShow();

    EXPECT_EQ(messages.Texts(), c.boxes);
    EXPECT_EQ(f.Closed(), c.closed);
    EXPECT_EQ(f.Button1->isEnabled(), c.offered);
    if (c.label2 != nullptr) {
        EXPECT_EQ(f.Label2->text().toStdString(), c.label2);
    }
    if (c.label3 != nullptr) {
        EXPECT_EQ(f.Label3->text().toStdString(), c.label3);
    }
    // The stale version file never stays. Cases with an empty list show it removed, and only the
    // cases whose file arrived but could not be read keep a cvpb.txt.
    EXPECT_EQ(UpdateFiles(), c.filesLeft);
    // No temporary name left by an unfinished write may remain, whatever the outcome.
    EXPECT_EQ(CountTemporaryFiles(UpdateFolder()), 0);
    EXPECT_TRUE(launcher.started.empty());
}

const int32_t kOwn = OwnBuildNumber();
// Label2's text for an offer of release own+1. The table keeps a c_str() pointer into this string,
// so the string must outlive the table.
const std::string kOfferLabel = ReleaseText(kOwn + 1);

// Transport failures, including an oversized file, show two boxes and close the window. Content
// that arrived but cannot be read shows a single "Update Failed", leaves the window open without
// an offer and keeps cvpb.txt. A release equal to or below the own build is not offered.
INSTANTIATE_TEST_SUITE_P(
    Table, RenovexCheck,
    ::testing::Values(CheckCase{"offer_with_notice",
                                Answer(VersionFileText(kOwn + 1, "New texture tools")),
                                true,
                                {},
                                false,
                                true,
                                kOfferLabel.c_str(),
                                "Notices: New texture tools",
                                {}},
                      CheckCase{"offer_without_notice",
                                Answer(VersionFileText(kOwn + 1, "-1")),
                                true,
                                {},
                                false,
                                true,
                                kOfferLabel.c_str(),
                                "",
                                {}},
                      CheckCase{"offer_without_length",
                                Answer(VersionFileText(kOwn + 1, "-1"), TestResponse::Length::None),
                                true,
                                {},
                                false,
                                true,
                                kOfferLabel.c_str(),
                                "",
                                {}},
                      CheckCase{"notice_is_plain_text",
                                Answer(VersionFileText(kOwn + 1, "<b>bold</b> <img src=x>")),
                                true,
                                {},
                                false,
                                true,
                                nullptr,
                                "Notices: <b>bold</b> <img src=x>",
                                {}},
                      CheckCase{"up_to_date",
                                Answer(VersionFileText(kOwn, "-1")),
                                true,
                                {kLatest},
                                true,
                                false,
                                "Applications Package Update Release",
                                nullptr,
                                {}},
                      CheckCase{"older_release",
                                Answer(VersionFileText(kOwn - 1, "-1")),
                                true,
                                {kLatest},
                                true,
                                false,
                                nullptr,
                                nullptr,
                                {}},
                      CheckCase{"not_found",
                                NotFound(),
                                true,
                                {"Update Failed. Error Code 404 Not Found", kCouldNotProceed},
                                true,
                                false,
                                nullptr,
                                nullptr,
                                {}},
                      CheckCase{
                          "truncated",
                          Answer(VersionFileText(kOwn + 1, "-1"), TestResponse::Length::Overstated),
                          true,
                          {"Failed To Download Update", kCouldNotProceed},
                          true,
                          false,
                          nullptr,
                          nullptr,
                          {}},
                      CheckCase{"oversized",
                                Answer(VersionFileText(kOwn + 1, std::string(20000, 'n'))),
                                true,
                                {"Failed To Download Update", kCouldNotProceed},
                                true,
                                false,
                                nullptr,
                                nullptr,
                                {}},
                      CheckCase{"untrusted_server",
                                Answer(VersionFileText(kOwn + 1, "-1")),
                                false,
                                {"Failed To Connect", kCouldNotProceed},
                                true,
                                false,
                                nullptr,
                                nullptr,
                                {}},
                      CheckCase{"malformed",
                                Answer("2\n0\nnew\nt\n-1\n0\n0\nx\nPelmoraV2Setup.exe\n"),
                                true,
                                {"Update Failed"},
                                false,
                                false,
                                "Applications Package Update Release",
                                nullptr,
                                {"cvpb.txt"}},
                      CheckCase{"short",
                                Answer("2\n0\n999\n"),
                                true,
                                {"Update Failed"},
                                false,
                                false,
                                nullptr,
                                nullptr,
                                {"cvpb.txt"}},
                      CheckCase{"html_page",
                                Answer("<html>maintenance</html>"),
                                true,
                                {"Update Failed"},
                                false,
                                false,
                                nullptr,
                                nullptr,
                                {"cvpb.txt"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A data folder that is missing or cannot be written fails the check before any download, and
// the box says so instead of blaming the connection.
struct FolderCase {
    const char* name;
    // The text that must follow the folder's path at the start of the box.
    const char* says;
};

class RenovexFolder : public RenovexFormTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(RenovexFolder, IsNamedInsteadOfTheConnection)
{
    const FolderCase c = GetParam();
    ServeOffer();
    // Held in an optional, so the small file system is made only for the read_only case and lasts
    // to the end of the test.
    std::optional<SmallFileSystem> readOnly;
    if (std::string(c.name) == "missing") {
        // Removing the whole data root leaves no update folder at all.
        std::filesystem::remove_all(dir / "Pelmora3DScanner");
    } else {
        // A 64 KiB file system is mounted over the update folder and then remounted read-only, so
        // no write can succeed; without the right to mount, the case is skipped.
        readOnly.emplace(UpdateFolder(), 64 * 1024);
        if (!readOnly->Mounted() ||
            mount(nullptr, UpdateFolder().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            GTEST_SKIP() << "no privilege to mount a read-only file system";
    }
    TrvRenovexForm& f = MakeForm(MakeSetup());
    f.FormShow();
    ASSERT_EQ(messages.entries.size(), 1u);
    const std::string& box = messages.entries[0].text;
    // rfind with position 0 can only match at the start, so this checks that the box begins with
    // the path and its wording; for read_only a reason follows the colon.
    EXPECT_EQ(
        box.rfind("Renovex Could Not Proceed. The Data Folder " + UpdateFolder().string() + c.says,
                  0),
        0u)
        << box;
    // The connection is not blamed.
    EXPECT_EQ(box.find("internet"), std::string::npos) << box;
    EXPECT_TRUE(f.Closed());
}

INSTANTIATE_TEST_SUITE_P(Table, RenovexFolder,
                         ::testing::Values(FolderCase{"missing", " is Missing"},
                                           FolderCase{"read_only", " Cannot be Written: "}),
                         [](const auto& param) { return std::string(param.param.name); });

// The check does not follow a redirect to plain http: the redirect's target is never requested,
// the check fails as a download failure, and the stale version file is gone as well.
TEST_F(RenovexFormTest, ARedirectToPlainHttpFailsTheCheck)
{
    TestResponse redirect;
    redirect.status = 302;
    redirect.reason = "Found";
    // The target points at the same server and port, but over http.
    redirect.headers = {
        {"Location", "http://127.0.0.1:" + std::to_string(server.Port()) + "/plain"}};
    server.Serve(kVersionUrlPath, redirect);
    server.Serve("/plain", Answer(VersionFileText(kOwn + 1, "-1")));
    TrvRenovexForm& f = MakeForm(MakeSetup());
    f.FormShow();
    EXPECT_EQ(messages.Texts(), (Texts{"Failed To Download Update", kCouldNotProceed}));
    EXPECT_TRUE(f.Closed());
    EXPECT_EQ(server.Requests("/plain"), 0);
    EXPECT_FALSE(std::filesystem::exists(UpdateFolder() / "cvpb.txt"));
}

TEST_F(RenovexFormTest, ShowingTheWindowRunsTheCheckOnce)
{
    server.Serve(kVersionUrlPath, NotFound());
    TrvRenovexForm& f = MakeForm(MakeSetup());
    f.show();
    // show() starts the check through the event loop, so the test pumps events until the form
    // closes itself or 15 s pass.
    QDeadlineTimer deadline(
        std::chrono::duration_cast<std::chrono::milliseconds>(kSlowCaseLimit).count());
    while (!f.Closed() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(f.Closed());
    EXPECT_TRUE(f.isHidden());
    // After the check, FormShow does not check again: the server sees one request, and the boxes
    // are only those of the first check.
    f.FormShow(); // a second show must not check again
    EXPECT_EQ(server.Requests(kVersionUrlPath), 1);
    EXPECT_EQ(messages.Texts(),
              (Texts{"Update Failed. Error Code 404 Not Found", kCouldNotProceed}));
}

// ---- The update ------------------------------------------------------------------------------

enum class Signature { Good, OtherKey, Corrupt, Missing };

// One row of the update table: what the installer path answers, which signature is served, the
// installer name in the version file, the expected boxes, whether the launcher is called and which
// files are left.
struct UpdateCase {
    const char* name;
    TestResponse installer;
    Signature signature;
    std::string installerName; // line 9 of the version file
    Texts boxes;
    bool started;
    Texts filesLeft;
    friend void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.name; }
};

class RenovexUpdate : public RenovexFormTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(RenovexUpdate, StartsOnlyAVerifiedInstallerOfTheExpectedName)
{
    const UpdateCase c = GetParam();
    ServeOffer(c.installerName);
    server.Serve(kInstallerUrlPath, c.installer);
    // A second key, whose signatures must not pass for the fixture's key.
    TestSigningKey other;
    switch (c.signature) {
    case Signature::Good:
        server.Serve(kSignatureUrlPath, Answer(key.Sign(c.installer.body)));
        break;
    case Signature::OtherKey:
        server.Serve(kSignatureUrlPath, Answer(other.Sign(c.installer.body)));
        break;
    case Signature::Corrupt: {
        std::string bad = key.Sign(c.installer.body);
        // Flips one bit of byte 10 of an otherwise good signature.
        bad[10] ^= 0x40;
        server.Serve(kSignatureUrlPath, Answer(bad));
        break;
    }
    // Nothing is served at the signature path.
    case Signature::Missing:
        break;
    }
    TrvRenovexForm& f = MakeForm(MakeSetup());
    f.FormShow();
    // Every case needs an offer first; if there is none, the failure prints the boxes that explain
    // why.
    ASSERT_TRUE(f.Button1->isEnabled())
        << "no offer; boxes: " << ::testing::PrintToString(messages.Texts());
    // Stale files again: the check has just run; the update must not trust these.
    WriteFileBytes(UpdateFolder() / "PelmoraV2Setup.exe", "stale installer");
    // These stale files are signed by the fixture's key, so they would verify; only a fresh
    // download that replaces them can leave the served body in place.
    WriteFileBytes(UpdateFolder() / "PelmoraV2Setup.exe.sig", key.Sign("stale installer"));

    f.Button1->click();

    EXPECT_EQ(messages.Texts(), c.boxes);
    EXPECT_TRUE(f.Closed());
    if (c.started) {
        ASSERT_EQ(launcher.started.size(), 1u);
        EXPECT_EQ(launcher.started[0], UpdateFolder() / "PelmoraV2Setup.exe");
        // The file that was started holds the bytes served, not the stale ones.
        EXPECT_EQ(ReadFileBytes(UpdateFolder() / "PelmoraV2Setup.exe"), c.installer.body);
    } else {
        EXPECT_TRUE(launcher.started.empty());
    }
    EXPECT_EQ(UpdateFiles(), c.filesLeft);
    EXPECT_EQ(CountTemporaryFiles(UpdateFolder()), 0);
}

// 70000 filler bytes after a short script header.
const std::string kInstallerBody = "#!/bin/sh\n# installer\n" + std::string(70000, 'i');
// The two boxes shown for any installer that fails its signature check.
const Texts kRefused = {"Download of Update Failed", "Install File Not Found"};

// Signature failures show kRefused and leave the folder empty. Installer names that leave the
// folder, are absolute, sit in a subfolder, are "..", name the version file or run to 65
// characters each get a single box, and nothing is started.
INSTANTIATE_TEST_SUITE_P(
    Table, RenovexUpdate,
    ::testing::Values(UpdateCase{"verified",
                                 Answer(kInstallerBody),
                                 Signature::Good,
                                 kInstallerFileName,
                                 {},
                                 true,
                                 {"PelmoraV2Setup.exe"}},
                      UpdateCase{"verified_without_length",
                                 Answer(kInstallerBody, TestResponse::Length::None),
                                 Signature::Good,
                                 kInstallerFileName,
                                 {},
                                 true,
                                 {"PelmoraV2Setup.exe"}},
                      UpdateCase{"signed_by_another_key",
                                 Answer(kInstallerBody),
                                 Signature::OtherKey,
                                 kInstallerFileName,
                                 kRefused,
                                 false,
                                 {}},
                      UpdateCase{"corrupt_signature",
                                 Answer(kInstallerBody),
                                 Signature::Corrupt,
                                 kInstallerFileName,
                                 kRefused,
                                 false,
                                 {}},
                      UpdateCase{"missing_signature",
                                 Answer(kInstallerBody),
                                 Signature::Missing,
                                 kInstallerFileName,
                                 kRefused,
                                 false,
                                 {}},
                      UpdateCase{
                          "installer_not_found",
                          NotFound(),
                          Signature::Good,
                          kInstallerFileName,
                          {"Update Failed. Error Code 404 Not Found", "Install File Not Found"},
                          false,
                          {}},
                      UpdateCase{"installer_truncated",
                                 Answer(kInstallerBody, TestResponse::Length::Overstated),
                                 Signature::Good,
                                 kInstallerFileName,
                                 {"Failed To Download Update", "Install File Not Found"},
                                 false,
                                 {}},
                      UpdateCase{"name_climbs_out",
                                 Answer(kInstallerBody),
                                 Signature::Good,
                                 "../../../bin/sh",
                                 {"Install File Not Found"},
                                 false,
                                 {"PelmoraV2Setup.exe"}},
                      UpdateCase{"name_absolute",
                                 Answer(kInstallerBody),
                                 Signature::Good,
                                 "/bin/sh",
                                 {"Install File Not Found"},
                                 false,
                                 {"PelmoraV2Setup.exe"}},
                      UpdateCase{"name_in_subfolder",
                                 Answer(kInstallerBody),
                                 Signature::Good,
                                 "x/PelmoraV2Setup.exe",
                                 {"Install File Not Found"},
                                 false,
                                 {"PelmoraV2Setup.exe"}},
                      UpdateCase{"name_parent",
                                 Answer(kInstallerBody),
                                 Signature::Good,
                                 "..",
                                 {"Install File Not Found"},
                                 false,
                                 {"PelmoraV2Setup.exe"}},
                      UpdateCase{"name_of_another_file",
                                 Answer(kInstallerBody),
                                 Signature::Good,
                                 "cvpb.txt",
                                 {"Install File Not Found"},
                                 false,
                                 {"PelmoraV2Setup.exe"}},
                      UpdateCase{"name_too_long",
                                 Answer(kInstallerBody),
                                 Signature::Good,
                                 std::string(65, 'P'),
                                 {"Install File Not Found"},
                                 false,
                                 {"PelmoraV2Setup.exe"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(RenovexFormTest, UpdateShowsItsStepsWithTheirPausesAndProgress)
{
    ServeOffer();
    ServeInstaller(kInstallerBody);
    TrvRenovexForm& f = MakeForm(MakeSetup());
    f.FormShow();
    f.Button1Click();

    // Each pause comes through the hook, so it records the status shown when the form paused; the
    // status of the last, 50 ms pause is not checked.
    ASSERT_EQ(pauses.size(), 4u);
    EXPECT_EQ(pauses[0].milliseconds, 250);
    EXPECT_EQ(pauses[0].status, "Updated Started");
    EXPECT_EQ(pauses[1].milliseconds, 250);
    EXPECT_EQ(pauses[1].status, "Download Started");
    EXPECT_EQ(pauses[2].milliseconds, 650);
    EXPECT_EQ(pauses[2].status, "Download Completed");
    EXPECT_EQ(pauses[3].milliseconds, 50);
    // With a known length, the bar ends full and stays visible.
    EXPECT_EQ(f.ProgressBar1->value(), 100);
    EXPECT_FALSE(f.ProgressBar1->isHidden());
    EXPECT_EQ(launcher.started.size(), 1u);
}

TEST_F(RenovexFormTest, WithoutATotalTheBarStaysPut)
{
    ServeOffer();
    server.Serve(kInstallerUrlPath, Answer(kInstallerBody, TestResponse::Length::None));
    server.Serve(kSignatureUrlPath, Answer(key.Sign(kInstallerBody)));
    TrvRenovexForm& f = MakeForm(MakeSetup());
    f.FormShow();
    f.Button1Click();
    // Without a Content-Length there is no total, so the bar never moves from 0, yet the installer
    // still starts.
    EXPECT_EQ(f.ProgressBar1->value(), 0);
    EXPECT_EQ(launcher.started.size(), 1u);
}

// Each case takes the name of a main window whose presence lock blocks the update.
class RenovexPresence : public RenovexFormTest,
                        public ::testing::WithParamInterface<const char*> {};

TEST_P(RenovexPresence, RefusesWhileTheBuilderOrScannerRuns)
{
    ServeOffer();
    ServeInstaller(kInstallerBody);
    platform::PresenceLock mainWindow;
    // Holds the presence lock in run under that name, as a running main window would.
    ASSERT_TRUE(mainWindow.Acquire(dir / "run", GetParam()).ok);
    TrvRenovexForm& f = MakeForm(MakeSetup());
    f.FormShow();
    f.Button1Click();

    EXPECT_EQ(messages.Texts(), Texts{"Please Close Pelmora Before Updating"});
    // A refusal leaves the window open and the button enabled, with nothing downloaded, so the
    // user can close the other program and try again.
    EXPECT_FALSE(f.Closed());
    EXPECT_TRUE(f.Button1->isEnabled());
    EXPECT_TRUE(f.ProgressBar1->isHidden());
    EXPECT_EQ(server.Requests(kInstallerUrlPath), 0);
    EXPECT_TRUE(launcher.started.empty());

    // Once the main window is gone the same button goes ahead.
    mainWindow.Release();
    f.Button1Click();
    EXPECT_EQ(launcher.started.size(), 1u);
}

// CaseNameFromValue names each case after its parameter.
INSTANTIATE_TEST_SUITE_P(Table, RenovexPresence, ::testing::Values("TgtMainForm", "TmsrMainForm"),
                         CaseNameFromValue());

TEST_F(RenovexFormTest, RefusesWhenPresenceCannotBeKnown)
{
    ServeOffer();
    ServeInstaller(kInstallerBody);
    RenovexSetup setup = MakeSetup();
    // An empty presence folder means presence cannot be checked, and the form refuses to download
    // at all.
    setup.presenceFolder.clear();
    TrvRenovexForm& f = MakeForm(setup);
    f.FormShow();
    f.Button1Click();
    EXPECT_EQ(messages.Texts(), Texts{"Update Failed"});
    EXPECT_EQ(server.Requests(kInstallerUrlPath), 0);
    EXPECT_TRUE(launcher.started.empty());
}

TEST_F(RenovexFormTest, AnInstallerThatCannotStartIsReported)
{
    ServeOffer();
    ServeInstaller(kInstallerBody);
    // The launcher's own message is shown as it is, in a single box without an icon, and the
    // window then closes.
    launcher.answer = Status::Fail("Cannot start PelmoraV2Setup.exe: Exec format error.");
    TrvRenovexForm& f = MakeForm(MakeSetup());
    f.FormShow();
    f.Button1Click();
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, "Cannot start PelmoraV2Setup.exe: Exec format error.");
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::None);
    EXPECT_TRUE(f.Closed());
}

TEST_F(RenovexFormTest, UpdateIsDisabledAndDeafWhileTheDownloadRuns)
{
    ServeOffer();
    TestResponse stalled = Answer(kInstallerBody);
    // A stalled answer holds the transfer, so the download ends only through the one-second
    // low-speed limit.
    stalled.stall = true;
    server.Serve(kInstallerUrlPath, stalled);
    TrvRenovexForm& f = MakeForm(MakeSetup());
    f.FormShow();
    ASSERT_TRUE(f.Button1->isEnabled());

    bool enabledDuringDownload = true;
    bool checked = false;
    // Runs from the download's event pumping, while the transfer stalls.
    QTimer::singleShot(0, [&] {
        // Read while the download is in progress; the button must already be disabled.
        enabledDuringDownload = f.Button1->isEnabled();
        f.Button1Click(); // a second click must not start a second download
        checked = true;
    });
    const auto start = std::chrono::steady_clock::now();
    f.Button1Click();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kSlowCaseLimit);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(enabledDuringDownload);
    // Only the first click reached the server.
    EXPECT_EQ(server.Requests(kInstallerUrlPath), 1);
    // The stall ends through the low-speed limit, and the form reports it as a failed download.
    EXPECT_EQ(messages.Texts(), (Texts{"Failed To Download Update", "Install File Not Found"}));
    EXPECT_TRUE(launcher.started.empty());
}

TEST_F(RenovexFormTest, ClosingTheWindowStopsTheDownloadQuietly)
{
    ServeOffer();
    TestResponse stalled = Answer(kInstallerBody);
    stalled.stall = true;
    server.Serve(kInstallerUrlPath, stalled);
    RenovexSetup setup = MakeSetup();
    setup.download.lowSpeedTimeSeconds = 60; // only the close can end it in time
    TrvRenovexForm& f = MakeForm(setup);
    f.FormShow();
    // Closes the window from within the download's event pumping. The close must end the transfer
    // with no box and leave the update folder empty, stale files included.
    QTimer::singleShot(0, [&] { f.close(); });
    const auto start = std::chrono::steady_clock::now();
    f.Button1Click();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kSlowCaseLimit);
    EXPECT_TRUE(f.Closed());
    EXPECT_TRUE(messages.Texts().empty()) << ::testing::PrintToString(messages.Texts());
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_EQ(UpdateFiles(), Texts{});
}

} // namespace
