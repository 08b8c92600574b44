/*
 * Checks installer signature verification with keys made by the test's signing key. The signed
 * bytes pass; a changed or added byte, a foreign key, a malformed signature, a key of the wrong
 * type or a missing file each fail. It also checks the public key test on its own, and as the key
 * check handed to the settings reader, which must name a faulty settings file and keep its
 * defaults.
 */
#include "updater/rvInstallerSignature.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <gtest/gtest.h>

#include "common/UpdaterSettings.h"
#include "tests/platform/http/TestHttpsServer.h"
#include "tests/support/TempDir.h"

using namespace common;

using namespace updater;

namespace {

// A public key of another kind (P-256), which must not pass for an update key.
std::string EcPublicKeyPem()
{
    // Makes a fresh key and writes its public half as PEM into a memory BIO; the BIO's buffer is
    // copied into a string before the BIO and the key are freed.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    EVP_PKEY_free(key);
    return pem;
}

class InstallerSignatureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFileBytes(installer, content);
        WriteFileBytes(signature, key.Sign(content));
    }

    TempDir dir;
    TestSigningKey key;
    // The explicit length of 20 keeps the three bytes from the embedded zero onward, which a plain
    // C string would cut off; 5000 filler bytes follow.
    std::string content = std::string("MZ installer body\0\x01\x02", 20) + std::string(5000, 'p');
    std::filesystem::path installer = dir / "PelmoraV2Setup.exe";
    std::filesystem::path signature = dir / "PelmoraV2Setup.exe.sig";
};

TEST_F(InstallerSignatureTest, AcceptsTheSignedFile)
{
    const Status verified = VerifyInstallerSignature(installer, signature, key.PublicKeyPem());
    EXPECT_TRUE(verified.ok) << verified.message;
}

TEST_F(InstallerSignatureTest, AcceptsASignedEmptyFile)
{
    WriteFileBytes(installer, "");
    WriteFileBytes(signature, key.Sign(""));
    EXPECT_TRUE(VerifyInstallerSignature(installer, signature, key.PublicKeyPem()).ok);
}

TEST_F(InstallerSignatureTest, RefusesAChangedFile)
{
    std::string changed = content;
    // Flipping the lowest bit of the middle byte changes a single bit; the second half then
    // appends one byte, so both a change and a growth are refused.
    changed[changed.size() / 2] ^= 1;
    WriteFileBytes(installer, changed);
    const Status verified = VerifyInstallerSignature(installer, signature, key.PublicKeyPem());
    EXPECT_FALSE(verified.ok);
    EXPECT_NE(verified.message.find(installer.string()), std::string::npos) << verified.message;
    WriteFileBytes(installer, content + "x");
    EXPECT_FALSE(VerifyInstallerSignature(installer, signature, key.PublicKeyPem()).ok);
}

TEST_F(InstallerSignatureTest, RefusesAnotherKeysSignature)
{
    TestSigningKey other;
    WriteFileBytes(signature, other.Sign(content));
    EXPECT_FALSE(VerifyInstallerSignature(installer, signature, key.PublicKeyPem()).ok);
    // The same signature passes with the key that made it, so the failure above comes from the key
    // and not from the signature file.
    EXPECT_TRUE(VerifyInstallerSignature(installer, signature, other.PublicKeyPem()).ok);
}

TEST_F(InstallerSignatureTest, RefusesBrokenSignaturesAndKeys)
{
    const std::string good = key.Sign(content);
    // One byte short, one byte long, empty, and 64 zero bytes that have the right size but are no
    // signature.
    for (const std::string& bad :
         {good.substr(0, 63), good + "x", std::string(), std::string(64, '\0')}) {
        WriteFileBytes(signature, bad);
        EXPECT_FALSE(VerifyInstallerSignature(installer, signature, key.PublicKeyPem()).ok)
            << bad.size() << " bytes";
    }
    WriteFileBytes(signature, good);
    // With the good signature back in place, each remaining failure comes from the key or from a
    // missing file alone.
    EXPECT_FALSE(VerifyInstallerSignature(installer, signature, "").ok);
    EXPECT_FALSE(VerifyInstallerSignature(installer, signature, EcPublicKeyPem()).ok);
    EXPECT_FALSE(VerifyInstallerSignature(installer, dir / "missing.sig", key.PublicKeyPem()).ok);
    EXPECT_FALSE(VerifyInstallerSignature(dir / "missing.exe", signature, key.PublicKeyPem()).ok);
}

TEST(CheckPublicKey, AcceptsOnlyEd25519PublicKeys)
{
    TestSigningKey key;
    EXPECT_TRUE(CheckPublicKey(key.PublicKeyPem()).ok);
    EXPECT_FALSE(CheckPublicKey(EcPublicKeyPem()).ok);
    // A PEM frame whose body holds no usable key.
    EXPECT_FALSE(CheckPublicKey("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n").ok);
    EXPECT_FALSE(CheckPublicKey("").ok);
}

// The settings reader with the check the update checker passes it.
class UpdaterSettingsWithKeyCheck : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(dir / "settings"); }
    std::string Root() const { return dir.Path().string() + "/"; }

    TempDir dir;
};

TEST_F(UpdaterSettingsWithKeyCheck, ReadsTheServerAndTheKey)
{
    TestSigningKey key;
    // The trailing slash and the CRLF are dropped from the server address when it is read.
    WriteFileBytes(dir / "settings/updateserver", "https://mirror.example:8443/pelmora/\r\n");
    WriteFileBytes(dir / "settings/updatekey", key.PublicKeyPem());
    UpdaterSettings settings;
    const Status loaded = LoadUpdaterSettings(Root(), settings, CheckPublicKey);
    EXPECT_TRUE(loaded.ok) << loaded.message;
    EXPECT_EQ(settings.serverUrl, "https://mirror.example:8443/pelmora");
    EXPECT_EQ(settings.publicKeyPem, key.PublicKeyPem());
}

TEST_F(UpdaterSettingsWithKeyCheck, AFaultyFileIsNamedAndKeepsItsDefault)
{
    // A plain http address is refused and its settings file is named in the message; the address
    // keeps its https default, and the bad key leaves the key empty.
    WriteFileBytes(dir / "settings/updateserver", "http://www.pelmora.example\n");
    WriteFileBytes(dir / "settings/updatekey", "not a key\n");
    UpdaterSettings settings;
    const Status loaded = LoadUpdaterSettings(Root(), settings, CheckPublicKey);
    EXPECT_FALSE(loaded.ok);
    EXPECT_NE(loaded.message.find("settings/updateserver"), std::string::npos) << loaded.message;
    EXPECT_EQ(settings.serverUrl, "https://www.pelmora.example");
    EXPECT_TRUE(settings.publicKeyPem.empty());
}

} // namespace
