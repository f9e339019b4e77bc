#pragma once
// The game's door to analytics, remote configuration, messaging and crash reporting. Keeps a
// status per service so callers never use one that is not ready, normalises event names and
// parameter values, and turns the services' asynchronous answers into statuses and callbacks.
// The services behind it are the local ones of engine/services.
// Main thread only; the dependency and permission answers arrive on a worker thread and only
// store a status that the routines poll.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/services/RemoteConfig.h"
#include "game/analytics/ProfileLink.h"
#include "game/core/Singletons.h"

namespace game {

enum class FirebaseStatus : int32_t {
    UnAvailable = 0,
    Checking = 1,
    Available = 2,
    Initialing = 3,
    Initialized = 4,
    Getting = 5,
    Completed = 6,
    Faulted = 7,
    Canceled = 8,
    TimeOut = 9,
    NoInternet = 10,
    UnkownError = 11,
    Success = 12,
    Fetching = 13,
    Pending = 14,
};
std::string NameOf(FirebaseStatus status);

enum class IAPEvent : int32_t { Show = 0, Click = 1, Success = 2, Failed = 3 };
std::string NameOf(IAPEvent event);

// An event parameter or user property value. Monostate is "none".
using FirebaseValue = std::variant<std::monostate, std::string, int32_t, int64_t, float, double, bool>;
// Parameters in the order they are sent. An empty key counts as none and is left out.
using FirebaseParams = std::vector<std::pair<std::string, FirebaseValue>>;
// The text form of a value: numbers in plain decimal, booleans "True"/"False".
std::string TextOf(const FirebaseValue& value);

// The state of an asynchronous service operation, as LogTaskCompletion reads it.
struct ServiceTask {
    enum class State { Running, Completed, Faulted, Canceled };
    struct Error {
        std::string message;
        std::string errorCode;  // the service's error code name; empty when not a service error
    };
    State state = State::Running;
    std::vector<Error> errors;
};

class FirebaseManager : public Singleton<FirebaseManager, Duplicate::DestroysItself> {
public:
    using StatusCallback = std::function<void(FirebaseStatus)>;
    using RemoteDefaults = std::map<std::string, FirebaseValue>;

    bool initAtStart = true;
    // The profile's owner, handed over when the core scene is built; unset: no profile.
    std::shared_ptr<ProfileLink> profileLink;

    static inline bool isDebugMode = false;
    static inline std::string FirebaseToken;
    static inline RemoteDefaults DefaultRemoteConfig;
    static inline std::string FirebaseMessage;

    static FirebaseStatus AnalyticStatus() { return analyticStatus_; }
    static FirebaseStatus RemoteStatus() { return remoteStatus_; }
    static FirebaseStatus MessageStatus() { return messageStatus_; }
    static void SetAnalyticStatus(FirebaseStatus s) { analyticStatus_ = s; }
    static void SetRemoteStatus(FirebaseStatus s) { remoteStatus_ = s; }
    static void SetMessageStatus(FirebaseStatus s) { messageStatus_ = s; }

    // The instance's dependency status; Faulted without an instance.
    static FirebaseStatus Status();
    static void SetStatus(FirebaseStatus status);

    static engine::Task<> DoCheckStatus(std::optional<RemoteDefaults> remoteDefaultConfig = std::nullopt,
                                        float timeOut = 2.5f);
    static engine::Task<> DoFetchRemoteData(StatusCallback status, int cacheExpirationHours = 12, float timeOut = 2.5f);
    static void FetchAsync(StatusCallback status, int cacheExpirationHours = 6);
    static FirebaseStatus LogTaskCompletion(const ServiceTask* task, std::string_view operation);

    static std::string RemoteGetValueString(std::string_view title);
    static int32_t RemoteGetValueInt(std::string_view title);
    static bool RemoteGetValueBoolean(std::string_view title);
    static float RemoteGetValueFloat(std::string_view title);
    static std::optional<std::vector<uint8_t>> RemoteGetValueArray(std::string_view title);

    static void SetUserId();
    static void SetUser(std::string_view title, const FirebaseValue& property);
    // No parameters (nullopt) sends the event without any.
    static void LogEvent(std::string_view eventName, const std::optional<FirebaseParams>& dictionary = std::nullopt);
    static void LogIAP(std::string_view productId, IAPEvent status);
    static void LogEarnVirtualCurrency(int value, std::string_view name);
    static void LogSpendVirtualCurrency(int value, std::string_view name);
    static void LogTutorial(int step, bool complete, int totalStep = 10);
    static void LogLevelUp(int level, std::string_view characterId);
    static void LogLevelStart(int index, std::string_view name);
    static void LogLevelEnd(int index, std::string_view name);
    static void LogLevelFalse(int index, std::string_view name);
    static void LogATTrackingStatus() {}

    static void OnTokenReceived(std::string token);
    static void OnMessageReceived(std::string message);

    static bool IsConnected();
    static void LogStatus();

    // The name and value rules of LogEvent, on their own.
    static std::string NormalizeEventName(std::string_view eventName);
    static std::string NormalizeStringValue(std::string_view value);

    void Awake() override;
    void Start() override;

private:
    static bool CanSendDirect();
    // The linked live profile; null without a manager, a link or a profile.
    static ProfileView* LinkedProfile() { return instance && instance->profileLink ? instance->profileLink->UserData() : nullptr; }
    static void HandleFetchResult(const engine::RemoteFetchResult& result, const StatusCallback& status);

    // Shared with the worker thread of the dependency check, which may outlive the component.
    std::shared_ptr<std::atomic<FirebaseStatus>> status_ =
        std::make_shared<std::atomic<FirebaseStatus>>(FirebaseStatus::UnAvailable);

    static inline std::atomic<FirebaseStatus> analyticStatus_{FirebaseStatus::Initialing};
    static inline std::atomic<FirebaseStatus> remoteStatus_{FirebaseStatus::Initialing};
    static inline std::atomic<FirebaseStatus> messageStatus_{FirebaseStatus::Initialing};
    static void ResetStatics();
    static inline engine::ResetHook reset_{[] { ResetStatics(); }};
};

// "_" before every capital that follows a letter, digit or "_" (the regular expression
// "\B[A-Z]"), the rest untouched.
std::string SplitCapitals(std::string_view text);
// ASCII lower case, then the dotless "ı" as "i".
std::string LowerInvariant(std::string_view text);

}  // namespace game
