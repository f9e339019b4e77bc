#pragma once
// Remote configuration: defaults registered by the game, values fetched from a source and
// activated on request. The source is a file path or an http(s) address (--remote-config);
// without one, the file remote_config.json in the data directory is read, and no network is
// touched. A fetch runs on a worker thread and its result reaches the main thread through the
// main-thread queue. A body must be a JSON object whose values are strings, numbers or
// booleans, at most kMaxBodyBytes long; anything else is refused as invalid.
// Main thread only, unless a function says otherwise.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DateTime.h"

namespace engine {

enum class RemoteFetchStatus { NoFetchYet = 0, Success = 1, Failure = 2, Pending = 3 };

enum class RemoteFetchFailure {
    None = 0,
    NoSource,     // no address set and no file in the data directory
    BadAddress,   // not a path, http:// or https://
    Unreadable,   // the file could not be read
    Network,      // could not connect, TLS refused, or the transfer broke off
    TimedOut,     // connect (2 s) or whole transfer (10 s) took too long
    HttpError,    // answered with a status other than 2xx
    TooLarge,     // body above kMaxBodyBytes
    Invalid,      // body is not a JSON object of scalars
    Cancelled,    // the run ended while fetching
};

std::string_view NameOf(RemoteFetchStatus status);
std::string_view NameOf(RemoteFetchFailure failure);

struct RemoteFetchResult {
    RemoteFetchStatus status = RemoteFetchStatus::NoFetchYet;
    RemoteFetchFailure failure = RemoteFetchFailure::None;
    std::string detail;           // why it failed, for the log; never holds values
    DateTime fetchTime;           // UTC time of the last successful fetch
    bool fromCache = false;       // answered from the values of an earlier fetch
};

enum class RemoteValueSource { Static = 0, Default = 1, Remote = 2 };

struct RemoteValue {
    std::string text;  // numbers and booleans as their JSON text
    RemoteValueSource source = RemoteValueSource::Static;
};

class RemoteConfig {
public:
    static constexpr std::size_t kMaxBodyBytes = 64 * 1024;
    static constexpr long kConnectTimeoutMs = 2000;
    static constexpr long kTotalTimeoutMs = 10000;
    static constexpr const char* kDataFileName = "remote_config.json";

    // A path, an http:// or an https:// address; empty means the data-directory file.
    static void SetSource(std::string source);
    static const std::string& Source();

    // Replaces the defaults. Values are texts as a fetched body would give them.
    static void SetDefaults(std::map<std::string, std::string> defaults);

    // Starts a fetch. When the last successful fetch from the same source is younger than
    // `cacheExpiration`, its values answer without reading the source again. `done` runs on
    // the main thread in a later frame; a fetch started while one runs answers Pending.
    static void Fetch(TimeSpan cacheExpiration, std::function<void(const RemoteFetchResult&)> done);
    // Makes the fetched values the active ones; false when there was nothing new.
    static bool Activate();

    // Keys of the defaults and the active values, sorted.
    static std::vector<std::string> Keys();
    // Active value, else default, else nothing.
    static std::optional<RemoteValue> GetValue(std::string_view key);
    static const RemoteFetchResult& LastFetch();
    // Safe from any thread.
    static bool IsFetching();

    // Parses and checks a body. Safe from any thread.
    static std::optional<std::map<std::string, std::string>> ParseBody(std::string_view body, std::string& error);
    // A value made safe for the log: control characters escaped, cut to `maxLength` with "...".
    static std::string LogSafe(std::string_view text, std::size_t maxLength = 120);

    // Cancels a running fetch (waits for its thread) and forgets everything; also run by the
    // engine's reset.
    static void Reset();
};

}  // namespace engine
