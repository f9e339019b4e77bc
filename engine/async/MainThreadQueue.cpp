#include "engine/async/MainThreadQueue.h"

#include <mutex>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {
std::mutex g_mutex;
std::vector<std::function<void()>> g_queue;

ResetHook g_reset{[] {
    std::lock_guard lock(g_mutex);
    g_queue.clear();
}};
}  // namespace

void MainThreadQueue::Post(std::function<void()> action) {
    if (!action) return;
    std::lock_guard lock(g_mutex);
    g_queue.push_back(std::move(action));
}

int MainThreadQueue::PendingCount() {
    std::lock_guard lock(g_mutex);
    return static_cast<int>(g_queue.size());
}

void MainThreadQueue::OnAfterUpdate() {
    // Actions queued by these actions run in this same pass. The batch buffer is kept, so a
    // steady stream of posts allocates nothing.
    for (;;) {
        {
            std::lock_guard lock(g_mutex);
            if (g_queue.empty()) return;
            batch_.swap(g_queue);
        }
        for (auto& action : batch_) {
            try {
                action();
            } catch (const std::exception& e) {
                Debug::LogException("Main-thread action", e);
            }
        }
        batch_.clear();
    }
}

}  // namespace engine
