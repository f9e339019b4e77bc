#pragma once
// The platform services the game checks before it uses analytics and messaging, kept local:
//  - the dependency check confirms the data directory can be written (the analytics file, the
//    user id and the remote-config file live there);
//  - the messaging permission is granted unless the player switched notifications off; no
//    push service is attached, so no token or message ever arrives;
//  - crash reporting writes uncaught exceptions to the breadcrumb log as fatal records.
// The answers arrive on a worker thread, as the platform's do (callers only store them), and
// are in place when the call returns, so runs on a fixed step see them on the same frame every
// time. Safe from any thread.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled = 1,
    UnavailableInvalid = 2,
    UnavailableMissing = 3,
    UnavailablePermission = 4,
    UnavailableUpdating = 5,
    UnavailableUpdaterequired = 6,
    UnavailableOther = 7,
};
std::string_view NameOf(DependencyStatus status);

enum class ServiceTaskOutcome { Completed = 0, Faulted = 1, Canceled = 2 };

class LocalServices {
public:
    // `done` runs once, on a worker thread.
    static void CheckAndFixDependencies(std::function<void(DependencyStatus)> done);
    // `done` runs once, on a worker thread; Faulted carries the reason.
    static void RequestMessagingPermission(std::function<void(ServiceTaskOutcome, std::string error)> done);
    // The player's notification switch (on by default).
    static void SetNotificationsAllowed(bool allowed);

    // Records uncaught exceptions as fatal breadcrumbs before the program ends.
    static void InstallCrashReporting();
    static bool CrashReportingInstalled();
    // "fatal: " + text in the breadcrumb log, pushed to the disk.
    static void ReportFatal(std::string_view text);
};

}  // namespace engine
