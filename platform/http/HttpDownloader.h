#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

namespace platform {

// How a download may run. The defaults suit a small file from the maker's server; callers set
// `maxBytes` to what they expect to receive.
struct HttpDownloadOptions {
    std::string userAgent = "WebCopy";
    // PEM file of the certificates to trust; empty: the system's trusted certificates.
    std::filesystem::path caFile;
    // Seconds to reach the server and finish the TLS handshake.
    long connectTimeoutSeconds = 20;
    // A transfer slower than `lowSpeedLimitBytesPerSecond` for `lowSpeedTimeSeconds` seconds in a
    // row is abandoned, so a stalled server cannot hold the program forever.
    long lowSpeedLimitBytesPerSecond = 1;
    long lowSpeedTimeSeconds = 30;
    // Largest body accepted, in bytes; a larger one fails the download.
    std::int64_t maxBytes = 1 << 20;
    // Redirects followed, each only to another https address.
    long maxRedirects = 5;
};

enum class HttpDownloadOutcome {
    Completed,      // HTTP 200 and the whole body: the file is in place
    ConnectFailed,  // no server reached: name lookup, connection, TLS handshake or certificate
    HttpError,      // the server answered with a status other than 200
    TransferFailed, // broken, truncated, oversized or refused (non-https redirect) transfer
    Cancelled,      // the caller's cancel callback asked to stop
};

struct HttpDownloadResult {
    HttpDownloadOutcome outcome = HttpDownloadOutcome::TransferFailed;
    long httpStatus = 0;    // status of the last response, 0 when none arrived
    std::string reason;     // that response's reason phrase ("Not Found"), as the server sent it
    std::string message;    // one sentence naming the address and what failed; empty on success
    std::int64_t bytes = 0; // body bytes received

    bool Ok() const { return outcome == HttpDownloadOutcome::Completed; }
};

// What the caller hears while a download runs. Every callback runs on the thread that called
// Download(), so a window may update itself from them.
struct HttpDownloadEvents {
    // Bytes received so far and the total the server announced (0 when it announced none).
    // Called when the count changes.
    std::function<void(std::int64_t received, std::int64_t total)> progress;
    // Called while the transfer runs, between waits for the connection of 20 ms at the most: the
    // place to keep a window responsive.
    std::function<void()> idle;
    // Asked after each `idle`; returning true ends the transfer at once, and Download() returns.
    std::function<bool()> cancelled;
};

// Downloads one https address into a file. The transfer runs on the calling thread, which waits
// for the connection in short spells and hears `events` between them; Download() returns when
// the transfer has ended.
//
// Safety: only https is spoken, also after redirects; the server's certificate and host name are
// verified; connection and stall time are bounded, and so is the body size. The body goes to a
// temporary file beside `target` that is renamed onto `target` only when the response was HTTP 200
// and the body arrived whole (as long as announced, when a length was announced). An existing
// `target` is deleted before the transfer starts, so after a failure no file of that name is left
// to be mistaken for a fresh one.
class HttpDownloader {
public:
    HttpDownloader() = default;
    explicit HttpDownloader(HttpDownloadOptions options) : m_options(std::move(options)) {}

    HttpDownloadOptions& Options() { return m_options; }
    const HttpDownloadOptions& Options() const { return m_options; }

    HttpDownloadResult Download(const std::string& url, const std::filesystem::path& target,
                                const HttpDownloadEvents& events = {}) const;

private:
    HttpDownloadOptions m_options;
};

} // namespace platform
