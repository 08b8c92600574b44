/*
 * Implements the test HTTPS server and two small helpers. The constructor makes a key and a
 * self-signed certificate, writes the certificate as PEM to the CA file, builds the TLS context
 * and listens on loopback; it starts the thread running Run only if every step worked, and
 * otherwise leaves the reason in m_error. Run polls every 50 ms so it notices m_stop, and hands
 * each accepted connection to Answer. Answer does the handshake, reads the request head, counts
 * the path and copies the scripted response under the mutex it shares with Serve, Remove and
 * Requests, then writes that response without holding the lock. TestSigningKey wraps an Ed25519
 * key; SilentListener listens but never accepts.
 */
#include "tests/platform/http/TestHttpsServer.h"

#include <chrono>
#include <csignal>
#include <cstdio>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

// Every wait of the server is bounded by these, so a test that goes wrong still ends.
constexpr int kPollMilliseconds = 50;
constexpr int kSocketTimeoutSeconds = 5;
constexpr auto kMaxStall = std::chrono::seconds(15);
constexpr std::size_t kMaxRequestBytes = 16 * 1024;
// What an overstated Content-Length promises beyond the body actually sent.
constexpr std::size_t kMissingBytes = 1000;

// Port 0 lets the kernel choose, and getsockname reads the chosen port back. Returns the
// descriptor, or -1 with port left untouched; connections that nobody accepts wait in the backlog
// of 16.
int ListenOnLoopback(int& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0; // the system picks a free port
    socklen_t size = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// A self-signed P-256 certificate for the address 127.0.0.1, valid for a day around now.
bool MakeCertificate(EVP_PKEY*& key, X509*& certificate)
{
    // On failure it still returns whatever was allocated, and the caller frees both, since the
    // OpenSSL free functions accept null.
    key = EVP_EC_gen("P-256");
    certificate = X509_new();
    if (key == nullptr || certificate == nullptr)
        return false;
    // Version values count from zero, so 2 means X.509 v3, which the extensions below require.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer equal to subject makes the certificate self-signed; with CA:TRUE set below, the
    // client can use this same certificate as its trust anchor.
    X509_set_issuer_name(certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        if (extension == nullptr)
            return false;
        // X509_add_ext stores its own copy, so the local extension is freed right after.
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }
    return X509_sign(certificate, key, EVP_sha256()) > 0;
}

// SSL_write may accept only part of the buffer, so this loops until every byte is sent; a return
// of zero or less (error or peer gone) gives false.
bool WriteAll(SSL* ssl, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const int n = SSL_write(ssl, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

TestHttpsServer::TestHttpsServer(const std::filesystem::path& folder)
    : m_caFile(folder / "test-ca.pem")
{
    // A client that hangs up early must not kill the test process with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);

    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    SSL_CTX* context = nullptr;
    // Each step runs only if the one before it worked, and the first failure sets m_error.
    if (!MakeCertificate(key, certificate)) {
        m_error = "cannot make a certificate";
    } else if (FILE* out = std::fopen(m_caFile.c_str(), "w"); out == nullptr) {
        m_error = "cannot write " + m_caFile.string();
    } else {
        PEM_write_X509(out, certificate);
        std::fclose(out);
        context = SSL_CTX_new(TLS_server_method());
        if (context == nullptr || SSL_CTX_use_certificate(context, certificate) != 1 ||
            SSL_CTX_use_PrivateKey(context, key) != 1)
            m_error = "cannot set up TLS";
    }
    // Freed unconditionally: on success the context holds its own references to both.
    X509_free(certificate);
    EVP_PKEY_free(key);
    // Stored even after a partial failure, so the destructor frees a context that was created but
    // could not be set up.
    m_context = context;
    if (m_error.empty()) {
        m_listenFd = ListenOnLoopback(m_port);
        if (m_listenFd < 0)
            m_error = "cannot listen on 127.0.0.1";
    }
    // Started last, once m_listenFd and m_port are set, so Run never sees them half-made.
    if (m_error.empty())
        m_thread = std::thread([this] { Run(); });
}

TestHttpsServer::~TestHttpsServer()
{
    // Run checks the flag between polls, and a stalling Answer checks it every 50 ms, so the join
    // returns quickly; the listening socket is closed only after the thread has stopped using it.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listenFd >= 0)
        close(m_listenFd);
    SSL_CTX_free(static_cast<SSL_CTX*>(m_context));
}

void TestHttpsServer::Serve(const std::string& path, TestResponse response)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replaces any earlier response for the path; safe to call while the thread is serving, thanks
    // to the mutex.
    m_responses[path] = std::move(response);
}

void TestHttpsServer::Remove(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_responses.erase(path);
}

int TestHttpsServer::Requests(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_requests.find(path);
    return found == m_requests.end() ? 0 : found->second;
}

void TestHttpsServer::Run()
{
    while (!m_stop) {
        pollfd waiting{m_listenFd, POLLIN, 0};
        // A timeout or poll error just goes round again, so m_stop is checked at least every 50
        // ms.
        if (poll(&waiting, 1, kPollMilliseconds) <= 0)
            continue;
        const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Five-second send and receive limits bound every blocking SSL read and write on this
        // connection.
        timeval limit{kSocketTimeoutSeconds, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        // Connections are served one at a time, each closed before the next accept.
        Answer(fd);
        close(fd);
    }
}

void TestHttpsServer::Answer(int fd)
{
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(m_context));
    SSL_set_fd(ssl, fd);
    // A failed handshake returns before the path is counted, so such connections never show up in
    // Requests.
    if (SSL_accept(ssl) != 1) {
        SSL_free(ssl);
        ERR_clear_error();
        return;
    }
    std::string request;
    char buffer[4096];
    // Reads until the blank line that ends the head, or until 16 KiB; a request body is never
    // read.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequestBytes) {
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0)
            break;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    // "GET /path HTTP/1.1"
    const std::size_t first = request.find(' ');
    // For "GET /file HTTP/1.1" the path is "/file"; a line without two spaces yields "", which is
    // counted and answered like any other path.
    const std::size_t second = first == std::string::npos ? first : request.find(' ', first + 1);
    const std::string path =
        second == std::string::npos ? "" : request.substr(first + 1, second - first - 1);

    TestResponse response;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Counted before the lookup, so paths with no scripted response, such as /missing, still
        // count.
        ++m_requests[path];
        const auto found = m_responses.find(path);
        if (found != m_responses.end()) {
            // A copy, so the slow writing below runs without holding the lock.
            response = found->second;
        } else {
            response.status = 404;
            response.reason = "Not Found";
            response.body = "not here";
        }
    }

    std::string head =
        "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    // Length::None adds no header, leaving Connection: close to mark the end of the body;
    // Overstated announces 1000 extra bytes, e.g. 1005 for "short".
    if (response.length == TestResponse::Length::Exact)
        head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    else if (response.length == TestResponse::Length::Overstated)
        head += "Content-Length: " + std::to_string(response.body.size() + kMissingBytes) + "\r\n";
    head += "Connection: close\r\n\r\n";

    if (WriteAll(ssl, head)) {
        if (response.stall) {
            // Hold the line without sending until the client hangs up or time runs out.
            const auto end = std::chrono::steady_clock::now() + kMaxStall;
            while (!m_stop && std::chrono::steady_clock::now() < end) {
                pollfd peer{fd, POLLIN, 0};
                // While the peer stays silent, poll times out and the loop goes on; once data or a
                // close arrives, an SSL_read result of zero or less means the client has hung up.
                if (poll(&peer, 1, kPollMilliseconds) > 0 &&
                    SSL_read(ssl, buffer, sizeof buffer) <= 0)
                    break;
            }
        } else if (WriteAll(ssl, response.body)) {
            // close_notify is sent only after a whole body, so an Overstated answer just drops the
            // connection short of what it promised.
            SSL_shutdown(ssl);
        }
    }
    SSL_free(ssl);
    ERR_clear_error();
}

// Returns null on failure, and the destructor frees it either way.
TestSigningKey::TestSigningKey() : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {}

TestSigningKey::~TestSigningKey()
{
    EVP_PKEY_free(static_cast<EVP_PKEY*>(m_key));
}

std::string TestSigningKey::PublicKeyPem() const
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, static_cast<EVP_PKEY*>(m_key));
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // Copied before BIO_free, since data points into memory the BIO owns.
    std::string pem(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return pem;
}

std::string TestSigningKey::Sign(const std::string& data) const
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    std::string signature(64, '\0');
    std::size_t size = signature.size();
    // Ed25519 takes no separate digest, so the digest argument is null and the one-shot
    // EVP_DigestSign does the whole signature.
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(m_key));
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &size,
                   reinterpret_cast<const unsigned char*>(data.data()), data.size());
    EVP_MD_CTX_free(context);
    // Shrinks the string to the length the signing call reported.
    signature.resize(size);
    return signature;
}

// Leaves m_fd at -1 and the port at 0 if listening fails.
SilentListener::SilentListener() : m_fd(ListenOnLoopback(m_port)) {}

SilentListener::~SilentListener()
{
    if (m_fd >= 0)
        close(m_fd);
}
