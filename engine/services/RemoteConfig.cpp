/*
 * Fetches a flat set of text values from a file or web address, holds them until they are
 * activated, and answers lookups from the active values before the defaults. Fetch picks one of
 * four routes: a Pending answer, cached values, a direct file read, or a worker thread for
 * http(s). Each route posts its answer to the main-thread queue, and all but Pending pass through
 * Deliver, which updates the shared ConfigState. New values stay invisible to GetValue until
 * Activate runs. Reset raises the generation number, so answers still queued from before it are
 * ignored.
 */
#include "engine/services/RemoteConfig.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "engine/async/MainThreadQueue.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "engine/services/internal/HttpTransfer.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, std::string>;
using SteadyTime = std::chrono::steady_clock::time_point;

struct Outcome {
    RemoteFetchResult result;
    Values values;
};

struct ConfigState {
    std::string source;
    Values defaults;
    Values active;
    Values fetched;        // last fetched, waiting for Activate
    bool fetchedPending = false;
    // Kept apart from fetched and active so that a later Fetch can answer from it whether or not
    // the values were ever activated.
    Values lastGood;       // values of the last successful fetch, for the cache
    std::string lastGoodSource;
    std::optional<SteadyTime> lastGoodAt;
    RemoteFetchResult last;

    std::thread worker;
    // Atomic because the worker clears it and IsFetching may read it from other threads; the
    // worker changes no other field here except through the cancel flag's shared pointer, which it
    // only reads.
    std::atomic<bool> inFlight{false};
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    // A result posted by a worker of an earlier run is dropped.
    uint64_t generation = 0;
};

ConfigState& State() {
    static ConfigState state;
    return state;
}

// Collects the members of a flat object, keeping the text of numbers as written.
class FlatObjectReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    Values values;
    std::string error;

    bool null() override { return Fail("null value for \"" + key_ + "\""); }
    bool boolean(bool v) override { return Scalar(v ? "true" : "false"); }
    bool number_integer(number_integer_t v) override { return Scalar(std::to_string(v)); }
    bool number_unsigned(number_unsigned_t v) override { return Scalar(std::to_string(v)); }
    // Uses the source text rather than the parsed number, so 1.50 stays "1.50" instead of being
    // reformatted.
    bool number_float(number_float_t, const string_t& text) override { return Scalar(text); }
    bool string(string_t& v) override { return Scalar(v); }
    bool binary(binary_t&) override { return Fail("binary value"); }
    bool start_object(std::size_t) override {
        if (depth_ != 0) return Fail("nested object for \"" + key_ + "\"");
        ++depth_;
        return true;
    }
    bool key(string_t& k) override {
        if (k.empty()) return Fail("empty key");
        key_ = k;
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override {
        // At depth 0 the array is the whole body; deeper down it is the value of the current key,
        // which the message then names.
        return Fail(depth_ == 0 ? std::string("not an object") : "array for \"" + key_ + "\"");
    }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        return Fail("not JSON (at byte " + std::to_string(position) + ")");
    }

private:
    bool Scalar(std::string text) {
        // A bare scalar such as 42 is valid JSON but arrives with no object open, so it is refused
        // here.
        if (depth_ == 0) return Fail("not an object");
        // A key that appears twice keeps its last value: {"a":1,"a":2} gives a = "2".
        values[key_] = std::move(text);
        return true;
    }
    bool Fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }
    int depth_ = 0;
    std::string key_;
};

Outcome Failed(RemoteFetchFailure failure, std::string detail) {
    Outcome o;
    o.result.status = RemoteFetchStatus::Failure;
    o.result.failure = failure;
    o.result.detail = std::move(detail);
    return o;
}

Outcome FromBody(std::string_view body) {
    // Checked ahead of ParseBody, which has the same limit but could only be reported here as
    // Invalid, not TooLarge.
    if (body.size() > RemoteConfig::kMaxBodyBytes)
        return Failed(RemoteFetchFailure::TooLarge, "body of " + std::to_string(body.size()) + " bytes");
    std::string error;
    auto values = RemoteConfig::ParseBody(body, error);
    if (!values) return Failed(RemoteFetchFailure::Invalid, error);
    Outcome o;
    o.result.status = RemoteFetchStatus::Success;
    o.result.fetchTime = Clock::UtcNow();
    o.values = std::move(*values);
    return o;
}

Outcome ReadFile(const fs::path& path, bool missingIsNoSource) {
    std::string body, error;
    switch (Files::Read(path, RemoteConfig::kMaxBodyBytes, body, error)) {
        case Files::ReadResult::Ok: return FromBody(body);
        case Files::ReadResult::Missing:
            // A missing default file just means nothing was configured, while a missing file that
            // the source names is an error of its own.
            if (missingIsNoSource)
                return Failed(RemoteFetchFailure::NoSource, "no remote address and no " + path.filename().string());
            return Failed(RemoteFetchFailure::Unreadable, "no file " + path.string());
        case Files::ReadResult::TooLarge: {
            std::error_code ec;
            // Looks up the size so the detail reads like the one from FromBody; if that fails, the
            // reader's own error text is used.
            const auto size = fs::file_size(path, ec);
            return Failed(RemoteFetchFailure::TooLarge,
                          ec ? error : "body of " + std::to_string(size) + " bytes");
        }
        default: return Failed(RemoteFetchFailure::Unreadable, error);
    }
}

Outcome ReadUrl(const std::string& url, std::atomic<bool>& cancel) {
    detail::HttpLimits limits;
    limits.connectTimeoutMs = RemoteConfig::kConnectTimeoutMs;
    limits.totalTimeoutMs = RemoteConfig::kTotalTimeoutMs;
    limits.maxBodyBytes = RemoteConfig::kMaxBodyBytes;
    detail::HttpResult r = detail::HttpGet(url, limits, cancel);
    switch (r.outcome) {
        case detail::HttpOutcome::Ok: return FromBody(r.body);
        case detail::HttpOutcome::Cancelled: return Failed(RemoteFetchFailure::Cancelled, r.error);
        case detail::HttpOutcome::TooLarge: return Failed(RemoteFetchFailure::TooLarge, r.error);
        case detail::HttpOutcome::TimedOut: return Failed(RemoteFetchFailure::TimedOut, r.error);
        case detail::HttpOutcome::BadAddress: return Failed(RemoteFetchFailure::BadAddress, r.error);
        case detail::HttpOutcome::HttpError: return Failed(RemoteFetchFailure::HttpError, r.error);
        // Leaves the switch for the shared return below, which also covers a value outside the
        // enum.
        case detail::HttpOutcome::Network: break;
    }
    return Failed(RemoteFetchFailure::Network, r.error);
}

// Runs on the worker thread: reads the source named at the start of the fetch.
Outcome ReadSource(const std::string& source, const fs::path& dataFile, std::atomic<bool>& cancel) {
    if (source.empty()) return ReadFile(dataFile, true);
    if (detail::IsHttpAddress(source)) return ReadUrl(source, cancel);
    if (source.find("://") != std::string::npos)
        return Failed(RemoteFetchFailure::BadAddress, "only http and https addresses are fetched");
    return ReadFile(source, false);
}

void JoinWorker(ConfigState& s) {
    if (s.worker.joinable()) s.worker.join();
}

void Deliver(uint64_t generation, Outcome outcome, std::string source,
             std::function<void(const RemoteFetchResult&)> done) {
    auto& s = State();
    // Reset has run since this answer was started; both the values and the callback are dropped.
    if (generation != s.generation) return;
    if (outcome.result.status == RemoteFetchStatus::Success) {
        // A cached answer must not renew lastGoodAt, or frequent fetches would keep the same
        // values fresh forever and the source would never be read again.
        if (!outcome.result.fromCache) {
            s.lastGood = outcome.values;
            s.lastGoodSource = source;
            s.lastGoodAt = std::chrono::steady_clock::now();
        }
        s.fetched = std::move(outcome.values);
        s.fetchedPending = true;
        s.last = outcome.result;
    } else {
        // The failure is what the last fetch did; the time of the last good one stays.
        const DateTime goodTime = s.last.fetchTime;
        s.last = outcome.result;
        s.last.fetchTime = goodTime;
    }
    if (done) done(s.last);
}

const ResetHook resetConfig{[] { RemoteConfig::Reset(); }};

}  // namespace

std::string_view NameOf(RemoteFetchStatus status) {
    switch (status) {
        case RemoteFetchStatus::NoFetchYet: return "NoFetchYet";
        case RemoteFetchStatus::Success: return "Success";
        case RemoteFetchStatus::Failure: return "Failure";
        case RemoteFetchStatus::Pending: return "Pending";
    }
    return "Unknown";
}

std::string_view NameOf(RemoteFetchFailure failure) {
    switch (failure) {
        case RemoteFetchFailure::None: return "None";
        case RemoteFetchFailure::NoSource: return "NoSource";
        case RemoteFetchFailure::BadAddress: return "BadAddress";
        case RemoteFetchFailure::Unreadable: return "Unreadable";
        case RemoteFetchFailure::Network: return "Network";
        case RemoteFetchFailure::TimedOut: return "TimedOut";
        case RemoteFetchFailure::HttpError: return "HttpError";
        case RemoteFetchFailure::TooLarge: return "TooLarge";
        case RemoteFetchFailure::Invalid: return "Invalid";
        case RemoteFetchFailure::Cancelled: return "Cancelled";
    }
    return "Unknown";
}

void RemoteConfig::SetSource(std::string source) { State().source = std::move(source); }
const std::string& RemoteConfig::Source() { return State().source; }

void RemoteConfig::SetDefaults(std::map<std::string, std::string> defaults) { State().defaults = std::move(defaults); }

void RemoteConfig::Fetch(TimeSpan cacheExpiration, std::function<void(const RemoteFetchResult&)> done) {
    auto& s = State();
    const uint64_t generation = s.generation;
    if (s.inFlight) {
        // A copy, so LastFetch keeps reporting the last finished fetch and the running one is left
        // alone.
        RemoteFetchResult pending = s.last;
        pending.status = RemoteFetchStatus::Pending;
        pending.failure = RemoteFetchFailure::None;
        pending.detail = "a fetch is already running";
        MainThreadQueue::Post([generation, pending, done = std::move(done)] {
            if (generation == State().generation && done) done(pending);
        });
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // The cache answers only for an unchanged source and a positive expiration; zero or less goes
    // to the source. Ticks are tenths of a microsecond here, so 10,000,000 ticks become 1,000,000
    // microseconds, one second. The steady clock keeps the age right when the system time is
    // changed.
    if (s.lastGoodAt && s.lastGoodSource == s.source && cacheExpiration > TimeSpan::Zero &&
        now - *s.lastGoodAt < std::chrono::microseconds(cacheExpiration.Ticks() / 10)) {
        Outcome cached;
        cached.result.status = RemoteFetchStatus::Success;
        // Repeats the time of the real fetch; failures in between preserve it in last.
        cached.result.fetchTime = s.last.fetchTime;
        cached.result.fromCache = true;
        cached.values = s.lastGood;
        MainThreadQueue::Post([generation, cached = std::move(cached), source = s.source, done = std::move(done)]() mutable {
            Deliver(generation, std::move(cached), std::move(source), std::move(done));
        });
        return;
    }
    JoinWorker(s);  // the last worker has finished: inFlight is false
    if (!detail::IsHttpAddress(s.source)) {
        // A file is read at once and answered on the next frame, so runs on a fixed step see the
        // answer on the same frame every time; only network fetches take a worker.
        Outcome outcome = ReadSource(s.source, Paths::DataDirectory() / kDataFileName, *s.cancel);
        MainThreadQueue::Post([generation, outcome = std::move(outcome), source = s.source,
                               done = std::move(done)]() mutable {
            Deliver(generation, std::move(outcome), std::move(source), std::move(done));
        });
        return;
    }
    // Set before the thread starts: a fast worker could otherwise clear the flag first and leave
    // it stuck at true.
    s.inFlight = true;
    // Reset leaves the flag raised, so it must be lowered or the new transfer would start out
    // cancelled.
    s.cancel->store(false);
    // The captures are evaluated on the calling thread, so the worker gets its own source and path
    // and never reads those fields of the state.
    s.worker = std::thread([generation, source = s.source, dataFile = Paths::DataDirectory() / kDataFileName,
                            cancel = s.cancel, done = std::move(done)]() mutable {
        Outcome outcome = ReadSource(source, dataFile, *cancel);
        // Cleared before posting, so a callback that starts another Fetch finds the slot free
        // instead of getting Pending.
        State().inFlight = false;
        MainThreadQueue::Post([generation, outcome = std::move(outcome), source = std::move(source),
                               done = std::move(done)]() mutable {
            Deliver(generation, std::move(outcome), std::move(source), std::move(done));
        });
    });
}

bool RemoteConfig::Activate() {
    auto& s = State();
    if (!s.fetchedPending) return false;
    s.fetchedPending = false;
    // Fetching the same values again uses up the pending set but returns false, as nothing changed
    // for the game.
    const bool changed = s.active != s.fetched;
    // Replaces the whole map, so a key missing from the new body falls back to its default.
    s.active = s.fetched;
    return changed;
}

std::vector<std::string> RemoteConfig::Keys() {
    auto& s = State();
    // The set both sorts the keys and merges those present in both maps.
    std::set<std::string> keys;
    for (auto& [k, v] : s.defaults) keys.insert(k);
    for (auto& [k, v] : s.active) keys.insert(k);
    return {keys.begin(), keys.end()};
}

std::optional<RemoteValue> RemoteConfig::GetValue(std::string_view key) {
    auto& s = State();
    const std::string k(key);
    if (auto it = s.active.find(k); it != s.active.end()) return RemoteValue{it->second, RemoteValueSource::Remote};
    if (auto it = s.defaults.find(k); it != s.defaults.end()) return RemoteValue{it->second, RemoteValueSource::Default};
    return std::nullopt;
}

const RemoteFetchResult& RemoteConfig::LastFetch() { return State().last; }

bool RemoteConfig::IsFetching() { return State().inFlight; }

std::optional<std::map<std::string, std::string>> RemoteConfig::ParseBody(std::string_view body, std::string& error) {
    error.clear();
    if (body.size() > kMaxBodyBytes) {
        error = "body of " + std::to_string(body.size()) + " bytes";
        return std::nullopt;
    }
    FlatObjectReader reader;
    // The parser also rejects text after the closing brace, so a body is taken whole or not at
    // all; values collected before an error are discarded.
    const bool ok = nlohmann::json::sax_parse(body.begin(), body.end(), &reader);
    if (!ok || !reader.error.empty()) {
        error = reader.error.empty() ? "not a JSON object" : reader.error;
        return std::nullopt;
    }
    return std::move(reader.values);
}

std::string RemoteConfig::LogSafe(std::string_view text, std::size_t maxLength) {
    std::string out;
    // maxLength counts input bytes, not output: "a", newline, "b" with a limit of 2 gives a\n...
    // because the escape adds to the length.
    for (size_t i = 0; i < text.size() && i < maxLength; ++i) {
        // Unsigned, since on platforms with signed char the bytes from 0x80 up would be negative,
        // pass the c < 0x20 test and be escaped as control characters.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            // Doubled so that a backslash followed by n in the text can be told from an escaped
            // newline.
            case '\\': out += "\\\\"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02X", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    if (text.size() > maxLength) out += "...";
    return out;
}

void RemoteConfig::Reset() {
    auto& s = State();
    // Raised before the join so a running transfer can end early rather than hold up the main
    // thread until its timeout.
    s.cancel->store(true);
    // The worker writes inFlight and posts its answer, so it has to be finished before the fields
    // below are cleared.
    JoinWorker(s);
    s.inFlight = false;
    // The joined worker may already have queued its answer; the new number makes Deliver drop it.
    ++s.generation;
    s.source.clear();
    s.defaults.clear();
    s.active.clear();
    s.fetched.clear();
    s.fetchedPending = false;
    s.lastGood.clear();
    s.lastGoodSource.clear();
    s.lastGoodAt.reset();
    s.last = RemoteFetchResult{};
}

}  // namespace engine
