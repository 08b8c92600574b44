#include "platform/http/HttpDownloader.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include <curl/curl.h>

#include "common/AtomicFile.h"

using namespace common;

namespace platform {

namespace {

// How often the waiting thread wakes to report progress and run the caller's idle callback:
// often enough that a window repaints smoothly, rarely enough to cost nothing.
constexpr auto kIdleInterval = std::chrono::milliseconds(20);

// A reason phrase longer than this is cut: it comes from the server and ends up in a box.
constexpr std::size_t kMaxReasonLength = 80;

// libcurl's global set-up is not safe to race with other threads, so it runs once, on the first
// caller's thread, before any transfer thread exists.
void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State shared between the transfer thread (writer) and the waiting thread (reader).
struct Transfer {
    AtomicFile file;
    std::int64_t maxBytes = 0;
    std::atomic<std::int64_t> received{0};
    std::atomic<std::int64_t> total{0};
    std::atomic<bool> cancel{false};
    std::atomic<bool> tooLarge{false};
    std::string reason; // written by the header callback, read after the thread ended

    std::mutex mutex;
    std::condition_variable doneSignal;
    bool done = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    const std::int64_t after = t->received.load() + static_cast<std::int64_t>(bytes);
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
    return t->cancel ? 1 : 0; // non-zero aborts the transfer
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
    // The transfer runs on its own thread; libcurl must not use signals for its timeouts there.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);

    CURLcode code = CURLE_OK;
    std::thread worker([&] {
        code = curl_easy_perform(h);
        std::lock_guard<std::mutex> lock(transfer.mutex);
        transfer.done = true;
        transfer.doneSignal.notify_one();
    });

    // The caller's callbacks run here, on the caller's thread, never on the worker.
    std::int64_t reported = -1;
    auto report = [&] {
        const std::int64_t received = transfer.received;
        if (received != reported && events.progress) {
            reported = received;
            events.progress(received, transfer.total);
        }
    };
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(transfer.mutex);
            if (transfer.doneSignal.wait_for(lock, kIdleInterval, [&] { return transfer.done; }))
                break;
        }
        report();
        if (events.idle)
            events.idle();
        if (events.cancelled && events.cancelled())
            transfer.cancel = true;
    }
    worker.join();
    report();

    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t announced = -1;
    curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    result.httpStatus = status;
    result.reason = transfer.reason;
    result.bytes = transfer.received;

    const std::string detail = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
    if (code != CURLE_OK) {
        if (transfer.cancel)
            return fail(HttpDownloadOutcome::Cancelled, "the download was cancelled");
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
                        std::to_string(transfer.received.load()));
    if (Status committed = transfer.file.Commit(); !committed.ok) {
        result.outcome = HttpDownloadOutcome::TransferFailed;
        result.message = committed.message;
        return result;
    }
    result.outcome = HttpDownloadOutcome::Completed;
    return result;
}

} // namespace platform
