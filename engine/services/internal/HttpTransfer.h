#pragma once
// One blocking HTTP(S) GET with libcurl, shared by the remote configuration and web requests.
// Runs on a worker thread; the caller's flags stop it and its counters report progress.

#include <atomic>
#include <cstdint>
#include <string>

namespace engine::detail {

struct HttpLimits {
    long connectTimeoutMs = 2000;
    long totalTimeoutMs = 10000;  // 0: no limit on the whole transfer (a stall is judged by the caller)
    uint64_t maxBodyBytes = 64 * 1024;
};

enum class HttpOutcome { Ok, Cancelled, TooLarge, TimedOut, BadAddress, Network, HttpError };

struct HttpResult {
    HttpOutcome outcome = HttpOutcome::Network;
    long httpStatus = 0;
    std::string body;
    std::string error;  // curl's text, "HTTP 404", ... (empty on Ok)
};

// Progress counters the worker updates while the body arrives; `expected` is -1 until known.
struct HttpProgress {
    std::atomic<uint64_t> received{0};
    std::atomic<int64_t> expected{-1};
};

// Only http and https (redirects included), TLS verified, at most 3 redirects.
HttpResult HttpGet(const std::string& url, const HttpLimits& limits, const std::atomic<bool>& cancel,
                   HttpProgress* progress = nullptr);

bool IsHttpAddress(std::string_view url);

}  // namespace engine::detail
