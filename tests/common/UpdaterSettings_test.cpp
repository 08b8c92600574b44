/*
 * Tests LoadUpdaterSettings, which reads the server address from settings/updateserver and a
 * public key from settings/updatekey under a root folder into an UpdaterSettings. It also tests
 * CheckServerUrl, which judges a server address. Each fixture test writes the files into a fresh
 * temporary folder, loads them with a key check (AcceptStandInKey, or nullptr for none), then
 * checks the returned Status and both fields. A setting that is missing or refused leaves its
 * field as it was: kDefaultUpdateServer for the server, and an empty key.
 */
#include "common/UpdaterSettings.h"

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"
#include "tests/support/TempDir.h"

using namespace common;

namespace {

// Real key checks need a cryptography library that common does not link; the updater's tests
// run the reader with its real check. This one accepts exactly kStandInKey.
constexpr const char* kStandInKey =
    "-----BEGIN PUBLIC KEY-----\nstand-in\n-----END PUBLIC KEY-----\n";

// Given to the loader as its key check; when it refuses, its message comes back inside the
// loader's message, after the file's name.
Status AcceptStandInKey(const std::string& publicKeyPem)
{
    // The comparison is exact, byte for byte, so the key file must keep its final newline for the
    // check to pass.
    if (publicKeyPem == kStandInKey)
        return Status::Ok();
    return Status::Fail("The file does not hold the stand-in key.");
}

class UpdaterSettingsTest : public ::testing::Test {
protected:
    // The settings subfolder must exist before any test writes a file into it.
    void SetUp() override { std::filesystem::create_directories(dir / "settings"); }
    std::string Root() const { return dir.Path().string() + "/"; }

    TempDir dir;
};

TEST_F(UpdaterSettingsTest, MissingFilesKeepThePlaceholderServerAndNoKey)
{
    UpdaterSettings settings;
    EXPECT_TRUE(LoadUpdaterSettings(Root(), settings, AcceptStandInKey).ok);
    EXPECT_EQ(settings.serverUrl, "https://www.pelmora.example");
    EXPECT_TRUE(settings.publicKeyPem.empty());
}

TEST_F(UpdaterSettingsTest, ReadsTheServerAndTheKeyTheCheckAccepts)
{
    // The trailing carriage return, the newline and the final slash are all dropped from the
    // address that is read.
    WriteFileBytes(dir / "settings/updateserver", "https://mirror.example:8443/pelmora/\r\n");
    WriteFileBytes(dir / "settings/updatekey", kStandInKey);
    UpdaterSettings settings;
    const Status loaded = LoadUpdaterSettings(Root(), settings, AcceptStandInKey);
    EXPECT_TRUE(loaded.ok) << loaded.message;
    EXPECT_EQ(settings.serverUrl, "https://mirror.example:8443/pelmora");
    // Unlike the address, the key is kept with its final newline, since kStandInKey ends in one.
    EXPECT_EQ(settings.publicKeyPem, kStandInKey);
}

TEST_F(UpdaterSettingsTest, ARefusedKeyIsNamedAndTheServerIsStillRead)
{
    WriteFileBytes(dir / "settings/updateserver", "https://host.example\n");
    WriteFileBytes(dir / "settings/updatekey", "not a key\n");
    UpdaterSettings settings;
    const Status loaded = LoadUpdaterSettings(Root(), settings, AcceptStandInKey);
    EXPECT_FALSE(loaded.ok);
    // The file is named by its path under the root, followed by the check's own message.
    EXPECT_NE(loaded.message.find("settings/updatekey: The file does not hold the stand-in key."),
              std::string::npos)
        << loaded.message;
    // A refused key fails the load, yet the server address is still set and the key stays empty.
    EXPECT_EQ(settings.serverUrl, "https://host.example");
    EXPECT_TRUE(settings.publicKeyPem.empty());
}

TEST_F(UpdaterSettingsTest, WithoutAKeyCheckOnlyTheServerIsRead)
{
    WriteFileBytes(dir / "settings/updateserver", "https://host.example/\n");
    WriteFileBytes(dir / "settings/updatekey", "not a key\n");
    UpdaterSettings settings;
    // With no check the key file is not taken at all, so a file holding no key neither fails the
    // load nor fills publicKeyPem.
    const Status loaded = LoadUpdaterSettings(Root(), settings, nullptr);
    EXPECT_TRUE(loaded.ok) << loaded.message;
    EXPECT_EQ(settings.serverUrl, "https://host.example");
    EXPECT_TRUE(settings.publicKeyPem.empty());
}

TEST_F(UpdaterSettingsTest, AFileTooLargeForASettingIsRefused)
{
    WriteFileBytes(dir / "settings/updateserver", "https://host.example" + std::string(20000, ' '));
    UpdaterSettings settings;
    const Status loaded = LoadUpdaterSettings(Root(), settings, AcceptStandInKey);
    EXPECT_FALSE(loaded.ok);
    // The spaces alone would make the address invalid, so the message must say "too large" to tell
    // the two refusals apart.
    EXPECT_NE(loaded.message.find("too large"), std::string::npos) << loaded.message;
    EXPECT_EQ(settings.serverUrl, kDefaultUpdateServer);
}

// An address without a host is refused when the file is read, not at the first download: the
// reason names the file and what is missing, and the placeholder server stays.
TEST_F(UpdaterSettingsTest, AnAddressWithoutAHostIsRefusedWithTheReason)
{
    for (const char* url : {"https:///pelmora", "https://:443"}) {
        WriteFileBytes(dir / "settings/updateserver", std::string(url) + "\n");
        UpdaterSettings settings;
        const Status loaded = LoadUpdaterSettings(Root(), settings, nullptr);
        EXPECT_FALSE(loaded.ok) << url;
        // Here the message holds the file's full path.
        EXPECT_NE(loaded.message.find((dir / "settings/updateserver").string()), std::string::npos)
            << loaded.message;
        EXPECT_NE(loaded.message.find("names no host"), std::string::npos) << loaded.message;
        EXPECT_EQ(settings.serverUrl, kDefaultUpdateServer);
    }
}

struct UrlCase {
    const char* url;
    bool ok;
};

class ServerUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(ServerUrlTest, AcceptsOnlyPlainHttpsAddresses)
{
    std::string url = GetParam().url;
    EXPECT_EQ(CheckServerUrl(url).ok, GetParam().ok) << GetParam().url;
}

// Accepted: https only, a host, an optional port from 1 to 65535 and an optional path. Refused:
// other schemes, no scheme, user info, a query, a fragment, a space, an empty host or empty
// brackets, an unclosed bracket, and an empty, non-numeric, zero or too-large port.
INSTANTIATE_TEST_SUITE_P(
    Table, ServerUrlTest,
    ::testing::Values(
        UrlCase{"https://www.pelmora.example", true}, UrlCase{"https://127.0.0.1:8443", true},
        UrlCase{"https://host.example/base/", true}, UrlCase{"http://www.pelmora.example", false},
        UrlCase{"ftp://www.pelmora.example", false}, UrlCase{"https://", false},
        UrlCase{"www.pelmora.example", false}, UrlCase{"https://user:pw@host.example", false},
        UrlCase{"https://host.example/?q=1", false}, UrlCase{"https://host.example/#x", false},
        UrlCase{"https://host example", false}, UrlCase{"", false},
        // A host is needed, and a port after a colon must be one.
        UrlCase{"https:///x", false}, UrlCase{"https://:443", false},
        UrlCase{"https://:443/pelmora", false}, UrlCase{"https://[]/base", false},
        UrlCase{"https://[::1:8443", false}, UrlCase{"https://host.example:/pelmora", false},
        UrlCase{"https://host.example:0", false}, UrlCase{"https://host.example:65536", false},
        UrlCase{"https://host.example:84a3", false}, UrlCase{"https://[::1]:8443/base", true},
        UrlCase{"https://host.example:65535", true}),
    CaseNameFrom<&UrlCase::url>());

} // namespace
