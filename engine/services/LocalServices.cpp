#include "engine/services/LocalServices.h"


#include <atomic>
#include <exception>
#include <filesystem>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "engine/services/CrashLog.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::atomic<bool> g_notificationsAllowed{true};
std::atomic<bool> g_crashInstalled{false};
// Written by InstallCrashReporting and read by OnTerminate, which passes control on to it.
std::terminate_handler g_previousTerminate = nullptr;

// The answer comes from a worker thread, as the platform's does, but the check is local and takes
// microseconds, so the caller waits for it: the answer is in place before the call returns and a
// headless run sees it on the same frame whatever the machine's load.
void RunOnWorker(std::function<void()> job) { std::thread(std::move(job)).join(); }

DependencyStatus CheckDataDirectory(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return DependencyStatus::UnavailableMissing;
    // A new file of a name nobody can have planted: an existing one (a FIFO, a link) is never opened.
    std::string error;
    const fs::path probe = Files::CreateUnique(dir, ".services-check-", error);
    if (probe.empty()) return DependencyStatus::UnavailablePermission;
    fs::remove(probe, ec);
    return DependencyStatus::Available;
}

[[noreturn]] void OnTerminate() {
    std::string what = "uncaught exception";
    // Null when terminate was called without an exception, for example by destroying a joinable
    // thread; the default text is kept then, as it is for types not derived from std::exception.
    if (auto e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            what = ex.what();
        } catch (...) {
        }
    }
    // Recorded first, because the earlier handler normally ends the program and doesn't return.
    LocalServices::ReportFatal(what);
    if (g_previousTerminate) g_previousTerminate();
    std::abort();
}

// The crash handler's flag is left out on purpose of the reset: the handler stays installed, and
// installing it again would make it its own predecessor.
const ResetHook resetSwitches{[] { g_notificationsAllowed = true; }};

}  // namespace

std::string_view NameOf(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached for a value outside the enum, such as one cast from a number.
    return "UnavailableOther";
}

// The caller blocks until `done` returns, so `done` must not wait for the calling thread. An
// exception leaving `done` would end the program, since it runs at the top of a thread. An empty
// `done` is allowed.
void LocalServices::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
    // Resolved here: Paths creates the directory on first use.
    fs::path dir = Paths::DataDirectory();
    RunOnWorker([dir = std::move(dir), done = std::move(done)] {
        const DependencyStatus status = CheckDataDirectory(dir);
        if (done) done(status);
    });
}

void LocalServices::RequestMessagingPermission(std::function<void(ServiceTaskOutcome, std::string)> done) {
    // Read before the worker starts, so the answer reflects the switch at the time of the call.
    const bool allowed = g_notificationsAllowed;
    RunOnWorker([allowed, done = std::move(done)] {
        if (!done) return;
        if (allowed)
            done(ServiceTaskOutcome::Completed, "");
        else
            done(ServiceTaskOutcome::Faulted, "notifications are switched off");
    });
}

void LocalServices::SetNotificationsAllowed(bool allowed) { g_notificationsAllowed = allowed; }

void LocalServices::InstallCrashReporting() {
    // Only the first call installs. A second set_terminate would return OnTerminate as the
    // previous handler, and it would then call itself without end.
    if (g_crashInstalled.exchange(true)) return;
    g_previousTerminate = std::set_terminate(OnTerminate);
}

bool LocalServices::CrashReportingInstalled() { return g_crashInstalled; }

// The flush forces the record to disk before the process goes down.
void LocalServices::ReportFatal(std::string_view text) {
    CrashLog::Breadcrumb("fatal: " + std::string(text));
    CrashLog::Flush();
}


}  // namespace engine
