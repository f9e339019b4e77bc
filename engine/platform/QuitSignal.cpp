// The quit signals' handler: a flag for the first, the default action for the second.

#include "engine/platform/QuitSignal.h"

#include <signal.h>

#include <atomic>

namespace engine {

namespace {

std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

struct sigaction g_previousTerm {};
struct sigaction g_previousInt {};
bool g_installed = false;

extern "C" void OnQuitSignal(int signal) {
    if (g_requested.exchange(true)) {
        // The second one: whatever the game is doing, it ends now, as the signal would end it.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
}

}  // namespace

void QuitSignal::Install() {
    g_requested = false;
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // Calls the signal interrupts go on: no wait in the game blocks for long (data files are
    // opened without blocking), and output written meanwhile is not lost.
    action.sa_flags = SA_RESTART;
    if (!g_installed) {
        ::sigaction(SIGTERM, &action, &g_previousTerm);
        ::sigaction(SIGINT, &action, &g_previousInt);
        g_installed = true;
    }
}

void QuitSignal::Uninstall() {
    if (!g_installed) return;
    ::sigaction(SIGTERM, &g_previousTerm, nullptr);
    ::sigaction(SIGINT, &g_previousInt, nullptr);
    g_installed = false;
}

bool QuitSignal::Requested() { return g_requested.load(); }

}  // namespace engine
