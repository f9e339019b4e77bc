/*
 * Brings up analytics, remote config and messaging in turn, then sends events and reads remote
 * values. DoCheckStatus comes first: it waits for the dependency check, then sets analyticStatus_
 * and messageStatus_, and also remoteStatus_ when it is given defaults. DoFetchRemoteData moves
 * remoteStatus_ through Fetching to an answer or TimeOut, with FetchAsync and HandleFetchResult
 * reporting back through a callback. LogEvent normalizes names and text values, whereas direct
 * calls such as LogLevelUp hand theirs to Send as given. The statuses of the three parts are
 * static, while the overall status belongs to the manager instance.
 */
#include "game/analytics/FirebaseManager.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>

#include "engine/async/MainThreadQueue.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/services/AnalyticsSink.h"
#include "engine/services/LocalServices.h"
#include "engine/services/Network.h"
#include "game/analytics/ProfileLink.h"

namespace game {

using engine::AnalyticsParameter;
using engine::AnalyticsSink;
using engine::Debug;
using engine::RemoteConfig;
using engine::RemoteFetchFailure;
using engine::RemoteFetchResult;
using engine::RemoteFetchStatus;

namespace {

// The two UTF-8 bytes of the dotless i. Lowering only touches A to Z, so this letter has to be
// folded to a plain i in a step of its own.
constexpr std::string_view kDotlessI = "\xC4\xB1";

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: an empty match is found at every
// position and the loop would not end.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
        text.replace(pos, from.size(), to);
    return text;
}

// Bytes from 0x80 up belong to non-ASCII characters and count as word characters, so a capital
// after an accented letter is still split off. The parameter is unsigned because isalnum is
// undefined for negative values.
bool IsWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

// The first `count` characters of UTF-8 text, never splitting one.
std::string FirstCharacters(std::string_view text, size_t count) {
    size_t i = 0, chars = 0;
    while (i < text.size() && chars < count) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length: 0xC3 starts two bytes, 0xE2 three, 0xF0 four. A stray
        // continuation byte counts as one character of one byte, so the loop still advances on
        // malformed text.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        // A sequence cut short at the end of the text would step past it, so the position is held
        // at the size.
        i = std::min(text.size(), i + len);
        ++chars;
    }
    return std::string(text.substr(0, i));
}

// Counts every byte that is not a continuation byte (binary 10xxxxxx). The two bytes C3 A9
// therefore count as one character.
size_t CharacterCount(std::string_view text) {
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Sends one event straight to the analytics backend.
void Send(std::string_view name, const std::vector<AnalyticsParameter>& params) { AnalyticsSink::LogEvent(name, params); }

// The whole text must be one integer: "-12" is accepted, while "12a", " 12", "+12", empty text and
// values outside 64 bits give nullopt. from_chars skips no spaces and takes no plus sign.
std::optional<int64_t> ParseInteger(std::string_view text) {
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

// DoFetchRemoteData builds event names from these texts, so a changed spelling also changes the
// event that is sent. A value without a case gives its number.
std::string NameOf(FirebaseStatus status) {
    switch (status) {
        case FirebaseStatus::UnAvailable: return "UnAvailable";
        case FirebaseStatus::Checking: return "Checking";
        case FirebaseStatus::Available: return "Available";
        case FirebaseStatus::Initialing: return "Initialing";
        case FirebaseStatus::Initialized: return "Initialized";
        case FirebaseStatus::Getting: return "Getting";
        case FirebaseStatus::Completed: return "Completed";
        case FirebaseStatus::Faulted: return "Faulted";
        case FirebaseStatus::Canceled: return "Canceled";
        case FirebaseStatus::TimeOut: return "TimeOut";
        case FirebaseStatus::NoInternet: return "NoInternet";
        case FirebaseStatus::UnkownError: return "UnkownError";
        case FirebaseStatus::Success: return "Success";
        case FirebaseStatus::Fetching: return "Fetching";
        case FirebaseStatus::Pending: return "Pending";
    }
    return std::to_string(static_cast<int>(status));
}

// LogIAP appends this text to the product id, which makes it part of the event name.
std::string NameOf(IAPEvent event) {
    switch (event) {
        case IAPEvent::Show: return "Show";
        case IAPEvent::Click: return "Click";
        case IAPEvent::Success: return "Success";
        case IAPEvent::Failed: return "Failed";
    }
    return std::to_string(static_cast<int>(event));
}

// Gives the text form used for remote defaults and user properties. An unset value becomes empty
// text, the same as an empty string, so callers that must tell them apart test for monostate
// first.
std::string TextOf(const FirebaseValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return ""; }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(int32_t v) const { return std::to_string(v); }
        std::string operator()(int64_t v) const { return std::to_string(v); }
        std::string operator()(float v) const {
            char buf[32];
            // Nine significant digits are enough to get the same float back from the text: 0.1f
            // becomes 0.100000001.
            std::snprintf(buf, sizeof buf, "%.9g", v);
            return buf;
        }
        std::string operator()(double v) const {
            char buf[32];
            // A double needs seventeen digits for the same round trip: 0.1 becomes
            // 0.10000000000000001.
            std::snprintf(buf, sizeof buf, "%.17g", v);
            return buf;
        }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
    };
    return std::visit(Visitor{}, value);
}

// Puts an underscore before each ASCII capital that follows a word character: "LevelUp" becomes
// "Level_Up" and "ABTest" becomes "A_B_Test". A capital at the start or after a space gets none.
// The previous byte is read from the input, not from the growing output.
std::string SplitCapitals(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z' && i > 0 && IsWordChar(static_cast<unsigned char>(text[i - 1]))) out += '_';
        out += static_cast<char>(c);
    }
    return out;
}

// Works on ASCII letters alone and ignores the locale, so a name comes out the same on every
// device. Other bytes stay as they are, apart from the dotless i.
std::string LowerInvariant(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ReplaceAll(std::move(out), kDotlessI, "i");
}

// Cuts to 32 characters, not bytes, then lowers the case and turns dots into underscores:
// "Shop.Open" becomes "shop_open". The later replacements swap one character for one, so the
// result cannot grow past 32 characters again.
std::string FirebaseManager::NormalizeEventName(std::string_view eventName) {
    std::string name = CharacterCount(eventName) >= 32 ? FirstCharacters(eventName, 32) : std::string(eventName);
    return ReplaceAll(LowerInvariant(name), ".", "_");
}

// Text that already has an underscore keeps its capitals: "LevelUp" becomes "level_up", but
// "Level_Up" stays as it is. The dotless i is folded in both cases.
std::string FirebaseManager::NormalizeStringValue(std::string_view value) {
    std::string text(value);
    if (text.find('_') == std::string::npos) text = LowerInvariant(SplitCapitals(text));
    return ReplaceAll(std::move(text), kDotlessI, "i");
}

// --- life cycle ---------------------------------------------------------------------------

void FirebaseManager::Awake() {
    // A failure while registering is logged here instead of leaving Awake as an exception.
    try {
        if (!RegisterInstance()) return;  // the first manager stays; this duplicate goes
        DontDestroyOnLoad(gameObject());
    } catch (const std::exception& e) {
        Debug::LogError(std::string("[FirebaseHelper] Exception: ") + e.what());
    }
}

void FirebaseManager::Start() {
    // Only the registered manager starts the check; a duplicate that lost in Awake fails the first
    // test. Passing nullopt means that no remote defaults are set on this path.
    if (instance.Get() == this && initAtStart) StartCoroutine(DoCheckStatus(std::nullopt, 2.5f));
}

// Returns the static state to its starting point. Initialing also closes the sending gate, since
// LogEvent, SetUser and CanSendDirect all require Initialized. The overall status belongs to the
// instance and is not touched here.
void FirebaseManager::ResetStatics() {
    isDebugMode = false;
    FirebaseToken.clear();
    DefaultRemoteConfig.clear();
    FirebaseMessage.clear();
    analyticStatus_ = FirebaseStatus::Initialing;
    remoteStatus_ = FirebaseStatus::Initialing;
    messageStatus_ = FirebaseStatus::Initialing;
}

// Having no manager reads as Faulted, so callers need no separate test for a missing instance.
FirebaseStatus FirebaseManager::Status() {
    if (!instance) return FirebaseStatus::Faulted;
    return instance->status_->load();
}

// Without a manager the new status is dropped.
void FirebaseManager::SetStatus(FirebaseStatus status) {
    if (instance) instance->status_->store(status);
}

// --- status check --------------------------------------------------------------------------

engine::Task<> FirebaseManager::DoCheckStatus(std::optional<RemoteDefaults> remoteDefaultConfig, float timeOut) {
    if (!instance) {
        Debug::LogError("[Firebase] NULL");
        co_return;
    }
    std::shared_ptr<std::atomic<FirebaseStatus>> status = instance->status_;
    // The waits below count real time: an ad may hold the game clock at 0 meanwhile.
    float elapsed = 0;
    // Must be stored before the request is made: the answer comes from another thread, and storing
    // Checking afterwards could overwrite an Available that had already arrived.
    status->store(FirebaseStatus::Checking);
    Debug::Log("[Firebase] CheckDependencies: Checking");
    // The lambda holds its own shared pointer to the status, so an answer that arrives after the
    // manager is gone still writes to live memory.
    engine::LocalServices::CheckAndFixDependencies([status](engine::DependencyStatus result) {
        // On a worker thread: only the status is written.
        const std::string name(engine::NameOf(result));
        // A failed check is logged but leaves the status at Checking, so the waiting loop runs
        // until its time-out.
        if (result != engine::DependencyStatus::Available) {
            Debug::LogError("[Firebase] CheckDependencies: " + name);
            return;
        }
        status->store(FirebaseStatus::Available);
        Debug::Log("[Firebase] CheckDependencies: " + name);
    });

    // The status is atomic because the worker thread writes it while this loop reads it. Waiting a
    // frame at a time keeps the main thread running.
    while (status->load() == FirebaseStatus::Checking && elapsed < timeOut) {
        elapsed += engine::Time::unscaledDeltaTime();
        co_await engine::NextFrame();
    }
    // Ends the routine both on time-out and on any status other than Available, so none of the
    // three parts is set up.
    if (status->load() != FirebaseStatus::Available) co_return;

    // Analytics.
    try {
        analyticStatus_ = FirebaseStatus::Initialing;
        Debug::Log("[Firebase] Analytics Initialing");
        AnalyticsSink::SetCollectionEnabled(true);
        // Opens the gate for sending, and therefore comes after collection has been enabled. If
        // that call throws, the status becomes UnkownError, events stay blocked, and the remaining
        // parts are still set up.
        analyticStatus_ = FirebaseStatus::Initialized;
        Debug::Log("[Firebase] Analytics Initialized");
    } catch (const std::exception& e) {
        Debug::LogError(std::string("[Firebase] Analytics Initialized ") + e.what() + "\n");
        analyticStatus_ = FirebaseStatus::UnkownError;
    }

    // Remote defaults.
    if (remoteDefaultConfig && !remoteDefaultConfig->empty()) {
        try {
            DefaultRemoteConfig = *remoteDefaultConfig;
            remoteStatus_ = FirebaseStatus::Initialing;
            Debug::Log("[Firebase] RemoteConfig Initialing");
            std::map<std::string, std::string> texts;
            // Defaults are handed over as text. A true bool becomes "True", which
            // RemoteGetValueBoolean accepts because it lowers the case before comparing.
            for (const auto& [key, value] : DefaultRemoteConfig) texts[key] = TextOf(value);
            RemoteConfig::SetDefaults(std::move(texts));
            ServiceTask done;
            // SetDefaults gives no task to wait on, so a finished one is made up here.
            // LogTaskCompletion then logs it like any other and returns Completed, the status
            // DoFetchRemoteData waits for.
            done.state = ServiceTask::State::Completed;
            remoteStatus_ = LogTaskCompletion(&done, "[Firebase] RemoteConfig SetDefaultsAsync");
        } catch (const std::exception& e) {
            remoteStatus_ = FirebaseStatus::Faulted;
            Debug::Log(std::string("[Firebase] RemoteConfig Initialized ") + e.what() + "\n");
        }
        elapsed = 0;
        while (remoteStatus_ == FirebaseStatus::Initialing && elapsed < timeOut) {
            elapsed += engine::Time::unscaledDeltaTime();
            co_await engine::NextFrame();
        }
    }

    // Messaging. No push service is attached, so no token or message will arrive; the
    // permission answer still comes from the platform.
    try {
        messageStatus_ = FirebaseStatus::Initialing;
        Debug::Log("[Firebase] Messaging Initialing");
        // The callback captures nothing and writes static state, so the answer may come after this
        // routine has ended.
        engine::LocalServices::RequestMessagingPermission([](engine::ServiceTaskOutcome outcome, std::string error) {
            ServiceTask task;
            task.state = outcome == engine::ServiceTaskOutcome::Completed  ? ServiceTask::State::Completed
                         : outcome == engine::ServiceTaskOutcome::Canceled ? ServiceTask::State::Canceled
                                                                           : ServiceTask::State::Faulted;
            // The error has no code, so LogTaskCompletion prints the message alone, and only when
            // the task is Faulted.
            if (!error.empty()) task.errors.push_back({error, ""});
            messageStatus_ = LogTaskCompletion(&task, "[Firebase] Messaging RequestPermissionAsync");
        });
        Debug::Log("[Firebase] Messaging Initialized");
    } catch (const std::exception& e) {
        messageStatus_ = FirebaseStatus::Faulted;
        Debug::Log(std::string("[Firebase] Messaging Initialized ") + e.what() + "\n");
    }

    // Crash reporting: uncaught exceptions become fatal records.
    engine::LocalServices::InstallCrashReporting();

    elapsed = 0;
    // Gives the permission answer up to timeOut seconds. When none comes, the status stays
    // Initialing and the routine simply ends; a later answer can still set it.
    while (messageStatus_ == FirebaseStatus::Initialing && elapsed < timeOut) {
        elapsed += engine::Time::unscaledDeltaTime();
        co_await engine::NextFrame();
    }
}

// Turns a task's state into the matching status and logs how it ended. A null task counts as
// Faulted and logs nothing.
FirebaseStatus FirebaseManager::LogTaskCompletion(const ServiceTask* task, std::string_view operation) {
    const std::string op(operation);
    if (!task) return FirebaseStatus::Faulted;
    switch (task->state) {
        case ServiceTask::State::Canceled:
            Debug::Log(op + " Canceled");
            return FirebaseStatus::Canceled;
        case ServiceTask::State::Faulted:
            Debug::Log(op + " Encounted an error");
            for (const auto& e : task->errors) {
                if (!e.errorCode.empty())
                    Debug::LogError("Error." + e.errorCode + ": " + e.message);
                else
                    Debug::LogError(e.message);
            }
            return FirebaseStatus::Faulted;
        case ServiceTask::State::Running:
            // A running task maps to Initialing, the value the waiting loops test for, so they go
            // on waiting.
            return FirebaseStatus::Initialing;
        case ServiceTask::State::Completed:
            Debug::Log(op + " Completed");
            return FirebaseStatus::Completed;
    }
    return FirebaseStatus::Faulted;
}

// --- remote fetch ----------------------------------------------------------------------------

engine::Task<> FirebaseManager::DoFetchRemoteData(StatusCallback status, int cacheExpirationHours, float timeOut) {
    Debug::Log("[Firebase] DoFetchRemoteData");
    if (!instance) {
        Debug::LogError("[Firebase] NULL");
        if (status) status(FirebaseStatus::Faulted);
        co_return;
    }
    // Like the other events of this routine, this one is dropped with a warning if analytics is
    // not Initialized yet.
    LogEvent("DoFetchRemoteData_Checking");

    float elapsed = 0;
    // Waits for the defaults to be in place, but a time-out here does not end the routine: the
    // fetch goes ahead without them. When no defaults were ever set, the full timeOut passes
    // first.
    while (remoteStatus_ != FirebaseStatus::Completed && elapsed < timeOut) {
        elapsed += engine::Time::unscaledDeltaTime();
        co_await engine::NextFrame();
    }

    // Without a network the routine reports at once and no fetch is started.
    if (!IsConnected()) {
        Debug::LogError("[Firebase] DoFetchRemoteData NoInternet");
        remoteStatus_ = FirebaseStatus::NoInternet;
        if (status) status(FirebaseStatus::NoInternet);
        LogEvent("DoFetchRemoteData_NoInternet");
        co_return;
    }

    // The second wait gets the full timeOut again, so with 5 seconds the two waits together may
    // last about 10.
    elapsed = 0;
    // Must be set before FetchAsync is called: the callback and HandleFetchResult both take an
    // answer only while the status is Fetching.
    remoteStatus_ = FirebaseStatus::Fetching;
    LogEvent("DoFetchRemoteData_Fetching");
    // The caller's callback is shared with the fetch so a late answer finds it alive; it is
    // only called while the routine still waits for the answer.
    auto callback = std::make_shared<StatusCallback>(std::move(status));
    FetchAsync(
        [callback](FirebaseStatus s) {
            // After a time-out the status is no longer Fetching, so a late answer changes nothing
            // and does not reach the caller.
            if (remoteStatus_ == FirebaseStatus::Fetching) {
                // Stored before the caller is told. If the caller's function throws, FetchAsync
                // catches it and reports again, and this changed status keeps that second report
                // from calling the function twice.
                remoteStatus_ = s;
                if (*callback) (*callback)(s);
            }
            LogEvent("DoFetchRemoteData_" + NameOf(remoteStatus_));
        },
        cacheExpirationHours);

    // The answer comes over the network: its time-out is wall-clock time, not frames (a
    // headless run steps far faster than real time and would give up on a good answer).
    const auto fetchStart = std::chrono::steady_clock::now();
    // Ends as soon as the callback has stored an answer, or after timeOut seconds of real time.
    while (remoteStatus_ == FirebaseStatus::Fetching && elapsed < timeOut) {
        co_await engine::NextFrame();
        elapsed = std::chrono::duration<float>(std::chrono::steady_clock::now() - fetchStart).count();
    }
    // Any other status means the answer came and the caller has already been told, even if the
    // time ran out in the same frame.
    if (remoteStatus_ != FirebaseStatus::Fetching) co_return;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", elapsed);
    Debug::LogError(std::string("[Firebase] DoFetchRemoteData TimeOut ") + seconds);
    // Set before the caller is told, so that an answer arriving from now on is refused.
    remoteStatus_ = FirebaseStatus::TimeOut;
    // The parameter was moved into the shared callback, so the call has to go through that and not
    // through status.
    if (*callback) (*callback)(FirebaseStatus::TimeOut);
    LogEvent("DoFetchRemoteData_TimeOut");
}

void FirebaseManager::FetchAsync(StatusCallback status, int cacheExpirationHours) {
    // Debug mode asks with a cache age of zero whatever the caller passed: 12 hours becomes 0.
    const int hours = isDebugMode ? 0 : cacheExpirationHours;
    RemoteConfig::Fetch(engine::TimeSpan::FromHours(hours),
                        [status = std::move(status)](const RemoteFetchResult& result) {
                            // An exception while handling the answer still leads to a report.
                            // Without it the status would stay Fetching and the caller would hear
                            // nothing until the time-out.
                            try {
                                HandleFetchResult(result, status);
                            } catch (const std::exception& e) {
                                Debug::LogError(std::string("[Firebase] DoFetchRemoteData Exception: ") + e.what());
                                if (status) status(FirebaseStatus::UnkownError);
                            }
                        });
}

// The answer of this fetch decides: a failed fetch is reported as failed, and values of an
// earlier success are not activated again.
void FirebaseManager::HandleFetchResult(const RemoteFetchResult& result, const StatusCallback& status) {
    auto report = [&](FirebaseStatus s) {
        if (status) status(s);
    };
    switch (result.status) {
        case RemoteFetchStatus::Success: {
            Debug::Log("[Firebase] DoFetchRemoteData Fetch completed successfully!");
            // An answer after the time-out is not activated, so the values do not change once the
            // caller has been told that the fetch failed.
            if (remoteStatus_ != FirebaseStatus::Fetching) return;
            // Comes before the dump and the report, so the caller's function runs with activation
            // already done.
            RemoteConfig::Activate();
            Debug::Log("[Firebase] DoFetchRemoteData Remote data loaded and ready (last fetch time " +
                       result.fetchTime.ToString() + ").");
            std::string dump = "[Firebase] DoFetchRemoteData";
            for (const auto& key : RemoteConfig::Keys()) {
                auto value = RemoteConfig::GetValue(key);
                dump += "\n" + RemoteConfig::LogSafe(key, 64) + ": " + RemoteConfig::LogSafe(value ? value->text : "");
            }
            Debug::Log(dump);
            report(FirebaseStatus::Success);
            return;
        }
        case RemoteFetchStatus::Pending:
            Debug::LogError("[Firebase] DoFetchRemoteData Latest Fetch call still pending.");
            // Pending is a final answer for this call: it replaces Fetching and so ends the wait
            // in DoFetchRemoteData.
            report(FirebaseStatus::Pending);
            return;
        case RemoteFetchStatus::Failure:
            switch (result.failure) {
                // These four kinds are reported as UnkownError and the log names the actual one;
                // all other failures are reported as UnAvailable.
                case RemoteFetchFailure::Network:
                case RemoteFetchFailure::TimedOut:
                case RemoteFetchFailure::HttpError:
                case RemoteFetchFailure::Unreadable:
                    Debug::LogError("[Firebase] DoFetchRemoteData LastFetchStatus.Failure:  Error -> Unknown reason");
                    Debug::LogError("[Firebase] DoFetchRemoteData " + std::string(engine::NameOf(result.failure)) +
                                    ": " + RemoteConfig::LogSafe(result.detail));
                    report(FirebaseStatus::UnkownError);
                    return;
                default:
                    Debug::LogError("[Firebase] DoFetchRemoteData LastFetchStatus.Failure: " +
                                    std::string(engine::NameOf(result.failure)));
                    if (!result.detail.empty())
                        Debug::LogError("[Firebase] DoFetchRemoteData " + std::string(engine::NameOf(result.failure)) +
                                        ": " + RemoteConfig::LogSafe(result.detail));
                    report(FirebaseStatus::UnAvailable);
                    return;
            }
        case RemoteFetchStatus::NoFetchYet:
            break;
    }
    // Reached for NoFetchYet and for a status without a case, so that the caller still gets an
    // answer.
    Debug::LogError("[Firebase] DoFetchRemoteData Unkown " + std::string(engine::NameOf(result.status)));
    report(FirebaseStatus::UnAvailable);
}

// --- typed reads ---------------------------------------------------------------------------

namespace {
// nullopt means that there is no value under this key, while a value with empty text gives "". The
// typed reads use this to choose their fallback.
std::optional<std::string> RemoteText(std::string_view title) {
    auto value = RemoteConfig::GetValue(title);
    if (!value) return std::nullopt;
    return value->text;
}
}  // namespace

std::string FirebaseManager::RemoteGetValueString(std::string_view title) { return RemoteText(title).value_or(""); }

// A missing key gives 0 silently; text that is no integer, such as "3.5", gives 0 with a warning.
// Larger numbers wrap: "4294967297" gives 1.
int32_t FirebaseManager::RemoteGetValueInt(std::string_view title) {
    auto text = RemoteText(title);
    if (!text) return 0;
    auto value = ParseInteger(*text);
    if (!value) {
        Debug::LogWarning("[Firebase] RemoteGetValueInt " + RemoteConfig::LogSafe(title, 64) + ": not an integer");
        return 0;
    }
    // The low 32 bits, as a narrowing cast keeps them.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(*value)));
}

// Case does not matter: "Yes" and "ON" are true. Missing or empty text is false without a warning,
// while an unknown word such as "maybe" is false with one.
bool FirebaseManager::RemoteGetValueBoolean(std::string_view title) {
    auto text = RemoteText(title);
    if (!text) return false;
    const std::string t = LowerInvariant(*text);
    if (t == "1" || t == "true" || t == "t" || t == "yes" || t == "y" || t == "on") return true;
    if (t.empty() || t == "0" || t == "false" || t == "f" || t == "no" || t == "n" || t == "off") return false;
    Debug::LogWarning("[Firebase] RemoteGetValueBoolean " + RemoteConfig::LogSafe(title, 64) + ": not a boolean");
    return false;
}

// Returns -1 for a missing or unreadable value. Since a minus sign is refused, no accepted text
// can produce a negative number, and -1 stays unambiguous.
float FirebaseManager::RemoteGetValueFloat(std::string_view title) {
    auto text = RemoteText(title);
    if (!text) return -1;
    // Digits with at most one decimal point: no sign, no exponent, no separators.
    const std::string& t = *text;
    bool point = false, digit = false;
    for (char c : t) {
        // A second point fails this test and ends in the last branch, so "1.2.3" gives -1.
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digit = true;
        } else {
            return -1;
        }
    }
    // Refuses empty text and a lone point, which pass the loop; ".5" has a digit and is accepted.
    if (!digit) return -1;
    float value = -1;
    // from_chars ignores the locale, so the point is the decimal sign everywhere. A number too
    // large for a float sets an error and gives -1.
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || end != t.data() + t.size()) return -1;
    return value;
}

// Returns the raw bytes of the text without decoding them. A missing key gives nullopt, empty text
// an empty array.
std::optional<std::vector<uint8_t>> FirebaseManager::RemoteGetValueArray(std::string_view title) {
    auto text = RemoteText(title);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

// --- analytics -------------------------------------------------------------------------------

void FirebaseManager::SetUserId() {
    if (!LinkedProfile()) return;
    // A random id kept in the data directory, never a device identifier.
    const std::string id = AnalyticsSink::UserId();
    SetUser("user_id", id);
    // The three empty ids are still sent, because LogEvent drops unset values but not empty
    // strings. It also lowers the keys, so "ironSource_id" goes out as "ironsource_id".
    LogEvent("set_user_property", FirebaseParams{{"user_id", id},
                                                 {"appsflyer_id", std::string()},
                                                 {"advertising_id", std::string()},
                                                 {"ironSource_id", std::string()}});
    Debug::Log("SetUserId: user_id: " + id + " appsflyer_id: " + " advertising_id: " + " ironSource_id: ");
}

void FirebaseManager::SetUser(std::string_view title, const FirebaseValue& property) {
    try {
        if (!instance) {
            Debug::LogWarning("[Firebase] NULL");
            return;
        }
        // An unset property is refused with the same warning as analytics that is not ready, so
        // the logged status may well read Initialized.
        if (std::holds_alternative<std::monostate>(property) || analyticStatus_ != FirebaseStatus::Initialized) {
            Debug::LogWarning("[Firebase] AnalyticStatus: " + NameOf(analyticStatus_));
            return;
        }
        const std::string text = TextOf(property);
        AnalyticsSink::SetUserProperty(title, text);
        Debug::Log("[Firebase] SetUser: " + std::string(title) + " property: " + text);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("[Firebase] SetUser: ") + e.what());
    }
}

void FirebaseManager::LogEvent(std::string_view eventName, const std::optional<FirebaseParams>& dictionary) {
    try {
        if (!instance) {
            Debug::LogWarning("[Firebase] NULL");
            return;
        }
        if (analyticStatus_ != FirebaseStatus::Initialized) {
            Debug::LogWarning("[Firebase] AnalyticStatus: " + NameOf(analyticStatus_) + " " + std::string(eventName));
            return;
        }
        if (eventName.empty()) {
            Debug::LogWarning("eventName IsNullOrEmpty");
            return;
        }
        // Comes after the checks, so their warnings still show in debug mode, but nothing is sent.
        if (isDebugMode) return;

        const std::string name = NormalizeEventName(eventName);
        std::vector<AnalyticsParameter> params;
        if (dictionary) {
            for (const auto& [key, value] : *dictionary) {
                // Entries with an empty key or an unset value are left out; the rest of the event
                // is still sent.
                if (key.empty() || std::holds_alternative<std::monostate>(value)) continue;
                // Keys are only lowered; the length cut and the dot replacement apply to the event
                // name alone.
                const std::string k = LowerInvariant(key);
                if (auto* f = std::get_if<float>(&value)) {
                    params.push_back(AnalyticsParameter::Double(k, *f));
                } else if (auto* d = std::get_if<double>(&value)) {
                    params.push_back(AnalyticsParameter::Double(k, *d));
                } else if (auto* l = std::get_if<int64_t>(&value)) {
                    params.push_back(AnalyticsParameter::Integer(k, *l));
                } else if (auto* i = std::get_if<int32_t>(&value)) {
                    params.push_back(AnalyticsParameter::Integer(k, *i));
                } else if (auto* s = std::get_if<std::string>(&value)) {
                    params.push_back(AnalyticsParameter::String(k, NormalizeStringValue(*s)));
                } else {
                    // What is left here is a bool, sent as "True" or "False" with its capital,
                    // because it does not pass through NormalizeStringValue.
                    params.push_back(AnalyticsParameter::String(k, TextOf(value)));
                }
            }
        }
        Send(name, params);
        Debug::Log("[Firebase] LogEvent: " + name);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("[Firebase] LogEvent: ") + e.what());
    }
}

void FirebaseManager::LogIAP(std::string_view productId, IAPEvent status) {
    ProfileView* user = LinkedProfile();
    if (!user) return;
    // LogEvent cuts the joined name to 32 characters, so a long product id can lose its status. An
    // id of 24 characters plus "_Success" just fits. "pack.one" with Success goes out as
    // "pack_one_success".
    LogEvent(std::string(productId) + "_" + NameOf(status),
             FirebaseParams{{"totalPlay", user->TotalPlay()},
                            {"totalComplete", user->TotalWin()},
                            {"totalSoftCurrency", user->totalCoin()},
                            {"totalHardCurrency", user->totalStar()}});
}

// The gate for events that go straight to Send. It tests the instance and the analytics status as
// LogEvent does, but does not look at isDebugMode.
bool FirebaseManager::CanSendDirect() {
    if (!instance) {
        Debug::LogWarning("[Firebase] NULL");
        return false;
    }
    if (analyticStatus_ != FirebaseStatus::Initialized) {
        Debug::LogWarning("[Firebase] AnalyticStatus: " + NameOf(analyticStatus_));
        return false;
    }
    return true;
}

void FirebaseManager::LogEarnVirtualCurrency(int value, std::string_view name) {
    if (!CanSendDirect()) return;
    Send("earn_virtual_currency", {AnalyticsParameter::Integer("value", value),
                                   AnalyticsParameter::String("virtual_currency_name", std::string(name))});
}

void FirebaseManager::LogSpendVirtualCurrency(int value, std::string_view name) {
    if (!CanSendDirect()) return;
    Send("spend_virtual_currency", {AnalyticsParameter::Integer("value", value),
                                    AnalyticsParameter::String("virtual_currency_name", std::string(name))});
}

// The character id is sent unchanged, capitals included, since this path does no normalizing.
void FirebaseManager::LogLevelUp(int level, std::string_view characterId) {
    if (!CanSendDirect()) return;
    Send("level_up", {AnalyticsParameter::String("character", std::string(characterId)),
                      AnalyticsParameter::Integer("level", level)});
}

void FirebaseManager::LogLevelStart(int index, std::string_view name) {
    if (!CanSendDirect()) return;
    Send("level_start",
         {AnalyticsParameter::Integer("level", index), AnalyticsParameter::String("level_name", std::string(name))});
    // A second event carries the index in its name, so each level can be counted by event name
    // alone: index 7 gives level_start_7.
    Send("level_start_" + std::to_string(index), {});
}

void FirebaseManager::LogLevelEnd(int index, std::string_view name) {
    if (!CanSendDirect()) return;
    Send("level_end",
         {AnalyticsParameter::Integer("level", index), AnalyticsParameter::String("level_name", std::string(name))});
    Send("level_end_" + std::to_string(index), {});
}

void FirebaseManager::LogLevelFalse(int index, std::string_view name) {
    if (!CanSendDirect()) return;
    // Goes out with its capitals, because Send does not lower names as LogEvent does.
    Send("EventLevelFalse",
         {AnalyticsParameter::Integer("level", index), AnalyticsParameter::String("level_name", std::string(name))});
    Send("level_false_" + std::to_string(index), {});
}

// Step 0 that is not complete sends tutorial_begin, and any complete step sends tutorial_complete.
// Other steps send just the numbered event below.
void FirebaseManager::LogTutorial(int step, bool complete, int totalStep) {
    if (step == 0 && !complete)
        Send("tutorial_begin", {});
    else if (complete)
        Send("tutorial_complete", {});
    // Sent for every call, after the begin or complete event. Step 3 of 5 gives tutotial_3_5, and
    // the name goes out exactly as spelt here.
    Send("tutotial_" + std::to_string(step) + "_" + std::to_string(totalStep), {});
}

// Keeps the latest token and logs that one arrived, without writing its text to the log.
void FirebaseManager::OnTokenReceived(std::string token) {
    FirebaseToken = std::move(token);
    Debug::Log("[Firebase] OnTokenReceived: a registration token was received");
}

// Holds just the latest message; each new one replaces the last.
void FirebaseManager::OnMessageReceived(std::string message) { FirebaseMessage = std::move(message); }

// Any kind of connection counts. It says nothing about whether the config server answers, so a
// fetch can still time out.
bool FirebaseManager::IsConnected() {
    return engine::Network::Reachability() != engine::NetworkReachability::NotReachable;
}

void FirebaseManager::LogStatus() {
    Debug::Log("------------------");
    Debug::Log("\nFirebase Status: " + NameOf(Status()));
    Debug::Log("\nAnalytic Status: " + NameOf(analyticStatus_));
    Debug::Log("\nRemote Status: " + NameOf(remoteStatus_));
    Debug::Log("\nMessage Status: " + NameOf(messageStatus_));
    // Prints an empty JSON object when there is no manager or no linked profile, so the pointers
    // are not followed when null.
    Debug::Log("\n" + (instance && instance->profileLink ? instance->profileLink->GameConfigJson() : std::string("{}")));
}

}  // namespace game
