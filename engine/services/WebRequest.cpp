// Downloads on a worker thread over the shared HTTP transfer.
#include "engine/services/WebRequest.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/services/internal/HttpTransfer.h"

namespace engine {

// Shared by the request and its worker, so either may go first.
struct WebRequest::State {
    std::string url;
    detail::HttpProgress progress;
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    // Written by the worker before `done`, read after it.
    Result result = Result::InProgress;
    std::string error, data;
    long httpStatus = 0;
};

WebRequest::WebRequest(std::shared_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<WebRequest> WebRequest::Get(std::string url, uint64_t maxBytes) {
    auto state = std::make_shared<State>();
    state->url = std::move(url);
    // A refused address starts no thread. The request comes back already done, so callers poll it
    // like any other.
    if (!detail::IsHttpAddress(state->url)) {
        state->result = Result::ConnectionError;
        state->error = "only http and https addresses are fetched";
        state->done.store(true, std::memory_order_release);
    } else {
        // The detached thread owns a share of the state, so it can go on writing after the request
        // is destroyed.
        std::thread([state, maxBytes] {
            detail::HttpLimits limits;
            limits.totalTimeoutMs = 0;
            limits.maxBodyBytes = maxBytes;
            detail::HttpResult h = detail::HttpGet(state->url, limits, state->cancel, &state->progress);
            state->httpStatus = h.httpStatus;
            switch (h.outcome) {
                case detail::HttpOutcome::Ok: state->result = Result::Success; break;
                case detail::HttpOutcome::HttpError: state->result = Result::ProtocolError; break;
                case detail::HttpOutcome::TooLarge: state->result = Result::DataProcessingError; break;
                // Cancelled, timed-out, badly addressed and broken transfers all end here; the
                // error text tells them apart.
                default: state->result = Result::ConnectionError; break;
            }
            state->data = std::move(h.body);
            state->error = std::move(h.error);
            // Must stay the last write. The release store pairs with the acquire load in isDone,
            // which makes the result, status, body and error visible to the reader.
            state->done.store(true, std::memory_order_release);
        }).detach();
    }
    // The constructor is private, so make_unique cannot call it.
    return std::unique_ptr<WebRequest>(new WebRequest(std::move(state)));
}

WebRequest::~WebRequest() { Abort(); }

// Only raises the flag; isDone turns true later, when HttpGet has returned.
void WebRequest::Abort() { state_->cancel.store(true); }

const std::string& WebRequest::url() const { return state_->url; }
bool WebRequest::isDone() const { return state_->done.load(std::memory_order_acquire); }

float WebRequest::downloadProgress() const {
    // Also 1 after a failure, so result() has to tell success from error.
    if (isDone()) return 1.0f;
    const int64_t expected = state_->progress.expected.load(std::memory_order_relaxed);
    // Covers -1 for an unknown size and avoids dividing by zero. Past this, 512 of 2048 bytes give
    // 0.25, and the cap holds at 1 if more arrives than expected.
    if (expected <= 0) return 0.0f;
    const double got = static_cast<double>(state_->progress.received.load(std::memory_order_relaxed));
    return static_cast<float>(std::min(1.0, got / static_cast<double>(expected)));
}

uint64_t WebRequest::downloadedBytes() const { return state_->progress.received.load(std::memory_order_relaxed); }

WebRequest::Result WebRequest::result() const { return isDone() ? state_->result : Result::InProgress; }
long WebRequest::responseCode() const { return isDone() ? state_->httpStatus : 0; }

const std::string& WebRequest::error() const {
    // Gives the returned reference something lasting to point at while the worker may still be
    // writing the real string.
    static const std::string none;
    return isDone() ? state_->error : none;
}

const std::string& WebRequest::data() const {
    static const std::string none;
    return isDone() ? state_->data : none;
}

}  // namespace engine
