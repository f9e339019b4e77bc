// libcurl behind the engine's HTTP(S) GET.
#include "engine/services/internal/HttpTransfer.h"

#include <curl/curl.h>

#include <cctype>
#include <mutex>

namespace engine::detail {
namespace {

// Shared between HttpGet and the two curl callbacks, which get it as their user pointer. It lives
// on HttpGet's stack. `cancel` must be set because OnProgress reads it unchecked; `progress` may
// be null.
struct Transfer {
    std::string body;
    uint64_t maxBytes = 0;
    bool tooLarge = false;
    const std::atomic<bool>* cancel = nullptr;
    HttpProgress* progress = nullptr;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // The limit itself is allowed: with 1000 as the limit and 900 bytes held, a chunk of 100 is
    // kept and one of 101 is refused. Curl reports the refusal as a plain write error, so
    // `tooLarge` is what lets HttpGet name the real cause.
    if (t->body.size() + bytes > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // stops the transfer
    }
    t->body.append(data, bytes);
    if (t->progress) t->progress->received.store(t->body.size(), std::memory_order_relaxed);
    return bytes;
}

int OnProgress(void* user, curl_off_t total, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // Curl passes 0 while the size is unknown, so `expected` is left untouched until a real total
    // arrives.
    if (t->progress && total > 0) t->progress->expected.store(static_cast<int64_t>(total), std::memory_order_relaxed);
    // A nonzero return makes curl abort. Curl also calls this while no data flows, so a stalled
    // transfer can be cancelled too.
    return t->cancel->load() ? 1 : 0;
}

}  // namespace

bool IsHttpAddress(std::string_view url) {
    auto startsNoCase = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    return startsNoCase("http://") || startsNoCase("https://");
}

// Blocks the calling thread until the transfer ends, a timeout strikes or `cancel` is seen.
// `cancel` and `progress` must outlive the call.
HttpResult HttpGet(const std::string& url, const HttpLimits& limits, const std::atomic<bool>& cancel,
                   HttpProgress* progress) {
    static std::once_flag init;
    // Global setup must happen once before any handle is used, and call_once makes concurrent
    // first calls wait for it.
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    HttpResult r;
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.error = "cannot start a transfer";
        return r;
    }
    Transfer t;
    t.maxBytes = limits.maxBodyBytes;
    t.cancel = &cancel;
    t.progress = progress;
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps curl from using signals for timeouts, which would be unsafe with transfers on several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are limited as well, so a server can't send the transfer on to another scheme such
    // as file.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Stops early when the server announces too large a body; OnData catches the ones that come
    // without a size.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // Progress calls are off by default. Without this line OnProgress would not run and cancelling
    // would have no effect.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "grimfield");
    // The loopback never goes through a proxy.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");

    const CURLcode code = curl_easy_perform(curl);
    // Must come before the cleanup, which frees the handle. The status stays 0 if no response
    // arrived.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.httpStatus);
    curl_easy_cleanup(curl);

    // Curl doesn't fill the buffer for each error, so the general text for the code stands in when
    // it is empty.
    const std::string why = errorText[0] ? errorText : curl_easy_strerror(code);
    // The order matters. Cancelling and an oversized body both surface as curl errors and would
    // otherwise be reported as Network. A cancel that arrives just as the transfer succeeds still
    // wins, and the body is dropped.
    if (cancel) {
        r.outcome = HttpOutcome::Cancelled;
        r.error = "cancelled";
    } else if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        r.outcome = HttpOutcome::TooLarge;
        r.error = "body above " + std::to_string(limits.maxBodyBytes) + " bytes";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        r.outcome = HttpOutcome::TimedOut;
        r.error = why;
    } else if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_URL_MALFORMAT) {
        r.outcome = HttpOutcome::BadAddress;
        r.error = why;
    } else if (code != CURLE_OK) {
        r.outcome = HttpOutcome::Network;
        r.error = why;
    } else if (r.httpStatus < 200 || r.httpStatus > 299) {
        r.outcome = HttpOutcome::HttpError;
        r.error = "HTTP " + std::to_string(r.httpStatus);
    } else {
        r.outcome = HttpOutcome::Ok;
        r.body = std::move(t.body);
    }
    return r;
}

}  // namespace engine::detail
