/*
 * Tests that LoadUpdaterSettings reads the update server address and public key from
 * settings/updateserver and settings/updatekey under a root directory, and that CheckServerUrl
 * accepts only plain https addresses. Each fixture test gets its own temporary directory, in which
 * SetUp has already made the settings folder. If a file is missing, its default stays and loading
 * still succeeds. If a file is faulty, the status fails, its message names the file, and the field
 * keeps its default.
 */
#include "updater/rvUpdaterSettings.h"

#include <gtest/gtest.h>

#include "tests/platform/TestHttpsServer.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TempDir.h"

namespace {

class UpdaterSettingsTest : public ::testing::Test {
protected:
    // The empty settings folder already exists, so the first test checks the case of absent files
    // rather than an absent folder.
    void SetUp() override { std::filesystem::create_directories(dir / "settings"); }
    // Every test passes the root to LoadUpdaterSettings as this string ending in a slash.
    std::string Root() const { return dir.Path().string() + "/"; }

    TempDir dir;
};

TEST_F(UpdaterSettingsTest, MissingFilesKeepThePlaceholderServerAndNoKey)
{
    UpdaterSettings settings;
    EXPECT_TRUE(LoadUpdaterSettings(Root(), settings).ok);
    EXPECT_EQ(settings.serverUrl, "https://www.pelmora.example");
    EXPECT_TRUE(settings.publicKeyPem.empty());
}

TEST_F(UpdaterSettingsTest, ReadsTheServerAndTheKey)
{
    TestSigningKey key;
    WriteFileBytes(dir / "settings/updateserver", "https://mirror.example:8443/pelmora/\r\n");
    WriteFileBytes(dir / "settings/updatekey", key.PublicKeyPem());
    UpdaterSettings settings;
    const Status loaded = LoadUpdaterSettings(Root(), settings);
    EXPECT_TRUE(loaded.ok) << loaded.message;
    EXPECT_EQ(settings.serverUrl, "https://mirror.example:8443/pelmora");
    EXPECT_EQ(settings.publicKeyPem, key.PublicKeyPem());
}

TEST_F(UpdaterSettingsTest, AFaultyFileIsNamedAndKeepsItsDefault)
{
    // Plain http fails CheckServerUrl, as in the table below, so this server file counts as
    // faulty.
    WriteFileBytes(dir / "settings/updateserver", "http://www.pelmora.example\n");
    WriteFileBytes(dir / "settings/updatekey", "not a key\n");
    UpdaterSettings settings;
    const Status loaded = LoadUpdaterSettings(Root(), settings);
    EXPECT_FALSE(loaded.ok);
    // Both files are bad here, but only the server file's name is required in the message.
    EXPECT_NE(loaded.message.find("settings/updateserver"), std::string::npos) << loaded.message;
    EXPECT_EQ(settings.serverUrl, "https://www.pelmora.example");
    EXPECT_TRUE(settings.publicKeyPem.empty());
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

// A host with a port and a path ending in a slash pass. Other schemes, a missing scheme, an empty
// host, user info, a query, a fragment, a space and the empty string all fail.
INSTANTIATE_TEST_SUITE_P(Table, ServerUrlTest, ::testing::Values(
    UrlCase{"https://www.pelmora.example", true},
    UrlCase{"https://127.0.0.1:8443", true},
    UrlCase{"https://host.example/base/", true},
    UrlCase{"http://www.pelmora.example", false},
    UrlCase{"ftp://www.pelmora.example", false},
    UrlCase{"https://", false},
    UrlCase{"www.pelmora.example", false},
    UrlCase{"https://user:pw@host.example", false},
    UrlCase{"https://host.example/?q=1", false},
    UrlCase{"https://host.example/#x", false},
    UrlCase{"https://host example", false},
    UrlCase{"", false}),
    CaseNameFrom<&UrlCase::url>());

}  // namespace
