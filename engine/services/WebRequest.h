#pragma once
// A download from an http(s) address on a worker thread, polled from the main thread once per
// frame: isDone(), downloadProgress(), then the bytes or the error. Abort() or dropping the
// request stops the transfer without waiting for it: the worker owns what it writes into and
// finishes on its own. Main thread only, except where a function says otherwise.

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class WebRequest {
public:
    enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

    // Connect within 2 s; the whole transfer has no limit of its own (callers judge stalls
    // from the progress); bodies above `maxBytes` are refused.
    static std::unique_ptr<WebRequest> Get(std::string url, uint64_t maxBytes = 16u * 1024 * 1024);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& url() const;
    // Safe from any thread.
    bool isDone() const;
    // 0..1 of the expected size, 0 until the size is known, 1 once done.
    float downloadProgress() const;
    uint64_t downloadedBytes() const;
    // Valid once isDone().
    Result result() const;
    const std::string& error() const;
    const std::string& data() const;
    long responseCode() const;

    void Abort();

private:
    struct State;
    explicit WebRequest(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

}  // namespace engine
