/*
 * Checks a downloaded installer against a detached Ed25519 signature with OpenSSL. The PEM key is
 * loaded into an owned EVP_PKEY and must be Ed25519. The signature file is read whole and must be
 * 64 bytes, and the installer is mapped read-only and verified in a single EVP_DigestVerify call.
 * CheckPublicKey runs only the key step, so a bad key can be rejected before any download. Keys,
 * contexts and mappings are held by owning objects, so every early return releases them.
 */
#include "updater/rvInstallerSignature.h"

#include "common/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

using namespace common;

namespace updater {

namespace {

// Raw Ed25519 signatures are exactly this long; any other size is rejected before the installer is
// opened.
constexpr std::size_t kEd25519SignatureBytes = 64;

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;

struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Reads the key through a memory BIO over the string. The BIO is freed whether or not reading
// succeeded, and a missing key is reported before a key of the wrong type.
Result<KeyPtr> LoadPublicKey(const std::string& pem)
{
    Result<KeyPtr> result;
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (bio == nullptr) {
        result.status = Status::Fail("Not enough memory to read the update key.");
        return result;
    }
    result.value.reset(PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    if (!result.value)
        result.status = Status::Fail("The update key is not a public key in PEM form.");
    else if (EVP_PKEY_is_a(result.value.get(), "ED25519") != 1)
        result.status = Status::Fail("The update key is not an Ed25519 key.");
    return result;
}

// The whole file, mapped read-only: pure Ed25519 signs the message in one piece, and mapping
// spares a copy of a large installer.
class MappedFile {
public:
    // Copying is deleted because the destructor unmaps and closes; two copies would release the
    // same mapping and descriptor.
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile() = default;
    ~MappedFile()
    {
        if (m_data != nullptr)
            munmap(m_data, m_size);
        if (m_fd >= 0)
            close(m_fd);
    }

    // Anything acquired before a failing step stays in the members and is released by the
    // destructor, so Open needs no cleanup of its own.
    Status Open(const std::filesystem::path& path)
    {
        m_fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            return Fail(path, errno);
        struct stat info {};
        if (fstat(m_fd, &info) != 0)
            return Fail(path, errno);
        if (!S_ISREG(info.st_mode))
            return Status::Fail(path.string() + " is not a file.");
        m_size = static_cast<std::size_t>(info.st_size);
        // mmap refuses a zero length, so an empty file ends here with no mapping and Size 0.
        if (m_size == 0)
            return Status::Ok(); // nothing to map; an empty message still has a signature
        void* data = mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, m_fd, 0);
        if (data == MAP_FAILED)
            return Fail(path, errno);
        m_data = data;
        return Status::Ok();
    }

    // Never returns null: without a mapping it points at a static zero byte, which with Size 0 is
    // not part of the message.
    const unsigned char* Data() const
    {
        static const unsigned char kEmpty = 0;
        return m_data != nullptr ? static_cast<const unsigned char*>(m_data) : &kEmpty;
    }
    std::size_t Size() const { return m_size; }

private:
    static Status Fail(const std::filesystem::path& path, int error)
    {
        return Status::Fail("Cannot read " + path.string() + ": " + std::strerror(error) + ".");
    }

    int m_fd = -1;
    void* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace

Status CheckPublicKey(const std::string& publicKeyPem)
{
    return LoadPublicKey(publicKeyPem).status;
}

Status VerifyInstallerSignature(const std::filesystem::path& file,
                                const std::filesystem::path& signatureFile,
                                const std::string& publicKeyPem)
{
    Result<KeyPtr> key = LoadPublicKey(publicKeyPem);
    if (!key.status.ok)
        return key.status;

    const Result<std::string> read = ReadWholeFile(signatureFile);
    if (!read.status.ok)
        return Status::Fail("Cannot read " + signatureFile.string() + ".");
    const std::string& signature = read.value;
    if (signature.size() != kEd25519SignatureBytes)
        return Status::Fail(signatureFile.string() + " is not an Ed25519 signature.");

    MappedFile message;
    if (Status opened = message.Open(file); !opened.ok)
        return opened;

    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    if (!context)
        return Status::Fail("Not enough memory to check " + file.string() + ".");
    // Ed25519 hashes internally, so no digest is named.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.value.get()) != 1)
        return Status::Fail("Cannot check " + file.string() + " with the update key.");
    // Any result other than 1, whether a mismatch or an error inside OpenSSL, is reported as not
    // matching.
    const int verified =
        EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                         signature.size(), message.Data(), message.Size());
    if (verified != 1)
        return Status::Fail(file.string() + " does not match its signature.");
    return Status::Ok();
}

} // namespace updater
