#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// What the test server answers for one path.
struct TestResponse {
    enum class Length {
        Exact,      // Content-Length matches the body
        None,       // no Content-Length; the body ends when the connection closes
        Overstated, // Content-Length promises more than is sent, then the connection closes
    };

    int status = 200;
    std::string reason = "OK";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers; // extra headers, e.g. Location
    Length length = Length::Exact;
    // Sends the headers and then nothing, holding the connection until the client gives up or
    // the server stops: a stalled transfer.
    bool stall = false;
};

// A small HTTPS server for tests, on 127.0.0.1 and a port the system picks. It makes a fresh
// self-signed certificate for 127.0.0.1 at start, which the client trusts through CaFile(), and
// answers one connection at a time from its own thread. Paths it has no response for get 404.
// The destructor stops the thread; every wait inside is bounded, so a confused client cannot
// hang a test.
class TestHttpsServer {
public:
    // `folder` receives the certificate file; the test's own temporary folder.
    explicit TestHttpsServer(const std::filesystem::path& folder);
    ~TestHttpsServer();
    TestHttpsServer(const TestHttpsServer&) = delete;
    TestHttpsServer& operator=(const TestHttpsServer&) = delete;

    // Empty when the server runs; otherwise what went wrong at start.
    const std::string& Error() const { return m_error; }

    std::string BaseUrl() const { return "https://127.0.0.1:" + std::to_string(m_port); }
    int Port() const { return m_port; }
    const std::filesystem::path& CaFile() const { return m_caFile; }

    void Serve(const std::string& path, TestResponse response);
    void Remove(const std::string& path);
    // How many requests reached `path`.
    int Requests(const std::string& path) const;

private:
    void Run();
    void Answer(int fd);

    std::filesystem::path m_caFile;
    std::string m_error;
    int m_listenFd = -1;
    int m_port = 0;
    void* m_context = nullptr; // SSL_CTX, kept opaque so tests need no OpenSSL header
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::map<std::string, TestResponse> m_responses;
    std::map<std::string, int> m_requests;
    std::thread m_thread;
};

// An Ed25519 key pair made for one test, to sign test installers.
class TestSigningKey {
public:
    TestSigningKey();
    ~TestSigningKey();
    TestSigningKey(const TestSigningKey&) = delete;
    TestSigningKey& operator=(const TestSigningKey&) = delete;

    // The public half as PEM ("-----BEGIN PUBLIC KEY-----").
    std::string PublicKeyPem() const;
    // The 64-byte detached signature of `data`.
    std::string Sign(const std::string& data) const;

private:
    void* m_key = nullptr; // EVP_PKEY
};

// A socket on 127.0.0.1 that listens but never accepts: connections queue and the TLS handshake
// never gets an answer, so only a client's connect timeout ends the wait.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    std::string BaseUrl() const { return "https://127.0.0.1:" + std::to_string(m_port); }

private:
    int m_fd = -1;
    int m_port = 0;
};
