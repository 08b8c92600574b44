#include "platform/http/HttpDownloader.h"

#include <mutex>
#include <string_view>
#include <system_error>

#include <curl/curl.h>

#include "common/AtomicFile.h"

using namespace common;

namespace platform {

namespace {

// The longest the loop waits for the connection between two rounds of the caller's callbacks:
// short enough that a window repaints smoothly, long enough to cost nothing.
constexpr int kIdleIntervalMs = 20;

// A reason phrase longer than this is cut: it comes from the server and ends up in a box.
constexpr std::size_t kMaxReasonLength = 80;

// libcurl's global set-up is not safe to race with other threads, so it runs once, on the first
// caller's thread.
void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What libcurl's callbacks write while the transfer runs, on the caller's thread.
struct Transfer {
    AtomicFile file;
    std::int64_t maxBytes = 0;
    std::int64_t received = 0;
    std::int64_t total = 0;
    bool tooLarge = false;
    std::string reason; // of the latest status line
};

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    const std::int64_t after = t->received + static_cast<std::int64_t>(bytes);
    if (t->maxBytes > 0 && after > t->maxBytes) {
        t->tooLarge = true;
        return 0; // anything but `bytes` makes libcurl stop with a write error
    }
    t->file.Write(data, bytes);
    t->received = after;
    return bytes;
}

// Keeps the reason phrase of the latest status line; redirects bring several.
size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    std::string_view line(data, bytes);
    if (line.substr(0, 5) == "HTTP/") {
        t->reason.clear();
        // "HTTP/1.1 404 Not Found": the phrase follows the second blank.
        const size_t first = line.find(' ');
        const size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
        if (second != std::string_view::npos) {
            std::string_view phrase = line.substr(second + 1);
            while (!phrase.empty() && (phrase.back() == '\r' || phrase.back() == '\n'))
                phrase.remove_suffix(1);
            for (char c : phrase.substr(0, kMaxReasonLength))
                t->reason += (c >= 0x20 && c < 0x7F) ? c : '?';
        }
    }
    return bytes;
}

int OnProgress(void* user, curl_off_t downloadTotal, curl_off_t, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    if (downloadTotal > 0)
        t->total = downloadTotal;
    return 0; // go on: a cancel leaves the transfer loop instead
}

bool IsConnectFailure(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
        return true;
    default:
        return false;
    }
}

struct CurlHandle {
    CURL* handle = curl_easy_init();
    ~CurlHandle()
    {
        if (handle != nullptr)
            curl_easy_cleanup(handle);
    }
};

// A multi handle that drives one easy handle; the easy handle must outlive it.
struct CurlMulti {
    CURLM* multi = curl_multi_init();
    CURL* easy = nullptr;
    ~CurlMulti()
    {
        if (multi == nullptr)
            return;
        if (easy != nullptr)
            curl_multi_remove_handle(multi, easy);
        curl_multi_cleanup(multi);
    }
};

// How a transfer driven by RunTransfer ended.
struct TransferEnd {
    bool cancelled = false;
    CURLcode code = CURLE_OK;
    std::string failure; // the multi interface's own failure, when it had one
};

// Drives the transfer on the calling thread until it ends or the caller cancels: lets libcurl do
// what the connection allows, reports progress, runs the caller's idle and cancel callbacks, then
// waits at most kIdleIntervalMs for the connection to have more.
TransferEnd RunTransfer(const CurlMulti& curl, const Transfer& transfer,
                        const HttpDownloadEvents& events)
{
    TransferEnd end;
    auto failed = [&](CURLMcode code) {
        end.code = CURLE_FAILED_INIT;
        end.failure = curl_multi_strerror(code);
        return end;
    };
    std::int64_t reported = -1;
    for (;;) {
        int running = 0;
        const CURLMcode performed = curl_multi_perform(curl.multi, &running);
        if (transfer.received != reported && events.progress) {
            reported = transfer.received;
            events.progress(transfer.received, transfer.total);
        }
        if (performed != CURLM_OK)
            return failed(performed);
        if (running == 0)
            break;
        if (events.idle)
            events.idle();
        if (events.cancelled && events.cancelled()) {
            end.cancelled = true;
            return end;
        }
        if (const CURLMcode polled =
                curl_multi_poll(curl.multi, nullptr, 0, kIdleIntervalMs, nullptr);
            polled != CURLM_OK)
            return failed(polled);
    }
    int queued = 0;
    const CURLMsg* message = curl_multi_info_read(curl.multi, &queued);
    end.code = message != nullptr && message->msg == CURLMSG_DONE ? message->data.result
                                                                  : CURLE_FAILED_INIT;
    return end;
}

} // namespace

HttpDownloadResult HttpDownloader::Download(const std::string& url,
                                            const std::filesystem::path& target,
                                            const HttpDownloadEvents& events) const
{
    HttpDownloadResult result;
    auto fail = [&](HttpDownloadOutcome outcome, const std::string& why) {
        result.outcome = outcome;
        result.message = "Cannot download " + url + ": " + why + ".";
        return result;
    };

    // The old file goes first: whatever happens next, a file under this name is a fresh one.
    std::error_code removeError;
    std::filesystem::remove(target, removeError);
    if (removeError)
        return fail(HttpDownloadOutcome::TransferFailed, "cannot delete the old " +
                                                             target.string() + " (" +
                                                             removeError.message() + ")");

    InitCurlOnce();
    CurlHandle curl;
    if (curl.handle == nullptr)
        return fail(HttpDownloadOutcome::TransferFailed, "the download library cannot start");

    Transfer transfer;
    transfer.maxBytes = m_options.maxBytes;
    if (Status opened = transfer.file.Open(target); !opened.ok) {
        result.outcome = HttpDownloadOutcome::TransferFailed;
        result.message = opened.message;
        return result;
    }

    char errorText[CURL_ERROR_SIZE] = {};
    CURL* h = curl.handle;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, m_options.maxRedirects);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!m_options.caFile.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, m_options.caFile.c_str());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, m_options.connectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, m_options.lowSpeedLimitBytesPerSecond);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, m_options.lowSpeedTimeSeconds);
    if (m_options.maxBytes > 0)
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_options.maxBytes));
    curl_easy_setopt(h, CURLOPT_USERAGENT, m_options.userAgent.c_str());
    // The transfer runs inside the caller's program; libcurl must not use signals for its
    // timeouts there.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);

    CurlMulti driver;
    if (driver.multi == nullptr || curl_multi_add_handle(driver.multi, h) != CURLM_OK)
        return fail(HttpDownloadOutcome::TransferFailed, "the download library cannot start");
    driver.easy = h;
    const TransferEnd end = RunTransfer(driver, transfer, events);
    const CURLcode code = end.code;

    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t announced = -1;
    curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    result.httpStatus = status;
    result.reason = transfer.reason;
    result.bytes = transfer.received;
    if (end.cancelled)
        return fail(HttpDownloadOutcome::Cancelled, "the download was cancelled");

    const std::string detail = !end.failure.empty()   ? end.failure
                               : errorText[0] != '\0' ? errorText
                                                      : curl_easy_strerror(code);
    if (code != CURLE_OK) {
        if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            return fail(HttpDownloadOutcome::TransferFailed,
                        "the file is larger than " + std::to_string(m_options.maxBytes) + " bytes");
        // A timeout before any response means the server was never really reached.
        if (IsConnectFailure(code) || (code == CURLE_OPERATION_TIMEDOUT && status == 0))
            return fail(HttpDownloadOutcome::ConnectFailed, detail);
        return fail(HttpDownloadOutcome::TransferFailed, detail);
    }
    if (status != 200) {
        result.outcome = HttpDownloadOutcome::HttpError;
        result.message = "Cannot download " + url + ": the server answered " +
                         std::to_string(status) +
                         (result.reason.empty() ? "" : " " + result.reason) + ".";
        return result;
    }
    // libcurl notices most short bodies itself; this also catches a body that ended early but
    // cleanly, which only the announced length can reveal.
    if (announced >= 0 && announced != transfer.received)
        return fail(HttpDownloadOutcome::TransferFailed,
                    "the server announced " + std::to_string(announced) + " bytes but sent " +
                        std::to_string(transfer.received));
    if (Status committed = transfer.file.Commit(); !committed.ok) {
        result.outcome = HttpDownloadOutcome::TransferFailed;
        result.message = committed.message;
        return result;
    }
    result.outcome = HttpDownloadOutcome::Completed;
    return result;
}

} // namespace platform
