#pragma once
// The asynchronous template store: scene object templates registered under an address (by the
// app's template builders, or tests) and handed out by address on a later frame, with a
// Succeeded or Failed status, as a packaged asset store would. An unknown address fails (and
// is logged); a template is never built here, only handed out. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace engine {

enum class AsyncOperationStatus { None, Succeeded, Failed };

// A request in flight. Copies share one state; a default-made handle is not valid.
template <class T>
class AsyncOperationHandle {
public:
    using Callback = std::function<void(const AsyncOperationHandle&)>;

    AsyncOperationHandle() = default;

    bool IsValid() const { return state_ != nullptr; }
    bool isDone() const { return state_ && state_->status != AsyncOperationStatus::None; }
    // None while in flight.
    AsyncOperationStatus Status() const { return state_ ? state_->status : AsyncOperationStatus::None; }
    // The asset once Succeeded; empty otherwise.
    const T& Result() const {
        static const T empty{};
        return state_ ? state_->result : empty;
    }
    // Why it failed; empty otherwise.
    const std::string& OperationException() const {
        static const std::string none;
        return state_ ? state_->error : none;
    }
    float PercentComplete() const { return isDone() ? 1.0f : 0.0f; }

    // Runs when the request completes, or at once when it already has. An exception from a
    // callback is logged and does not stop the others.
    void OnCompleted(Callback fn) const;

private:
    friend class Addressables;
    friend class AddressablesModule;
    struct State {
        AsyncOperationStatus status = AsyncOperationStatus::None;
        T result{};
        std::string error;
        std::vector<Callback> completed;
    };
    static AsyncOperationHandle Make() {
        AsyncOperationHandle h;
        h.state_ = std::make_shared<State>();
        return h;
    }
    void Complete(AsyncOperationStatus status, T result, std::string error) const;
    std::shared_ptr<State> state_;
};

namespace detail {
void LogCallbackException(const char* where, const std::exception& e);
}

template <class T>
void AsyncOperationHandle<T>::OnCompleted(Callback fn) const {
    if (!state_ || !fn) return;
    if (!isDone()) {
        state_->completed.push_back(std::move(fn));
        return;
    }
    try {
        fn(*this);
    } catch (const std::exception& e) {
        detail::LogCallbackException("AsyncOperationHandle.Completed", e);
    }
}

template <class T>
void AsyncOperationHandle<T>::Complete(AsyncOperationStatus status, T result, std::string error) const {
    state_->status = status;
    state_->result = std::move(result);
    state_->error = std::move(error);
    // Taken out first: a callback may add more (they run at once) or drop the last handle.
    auto callbacks = std::move(state_->completed);
    state_->completed.clear();
    AsyncOperationHandle keep = *this;
    for (auto& fn : callbacks) {
        try {
            fn(keep);
        } catch (const std::exception& e) {
            detail::LogCallbackException("AsyncOperationHandle.Completed", e);
        }
    }
}

class Addressables {
public:
    // Registers (or replaces) the template at `address` for the running engine's life.
    // An empty address or a null template is refused with a warning.
    static void RegisterTemplate(std::string address, TemplatePtr tmpl);
    static bool UnregisterTemplate(std::string_view address);
    static bool HasTemplate(std::string_view address);

    // Delivers the template on a later frame (before that frame's coroutines run):
    // Succeeded with the registered template, or Failed for an address nothing is registered
    // under (checked at delivery, so a template registered meanwhile is found).
    static AsyncOperationHandle<TemplatePtr> LoadAssetAsync(std::string_view address);
    // Requests not yet delivered.
    static int PendingCount();
};

// Holds the registered templates and delivers the requests of earlier frames.
class AddressablesModule final : public EngineModule {
public:
    // Before the coroutines (100), so a routine waiting for a load resumes on the delivery frame.
    static constexpr int kOrder = 90;
    static constexpr HookMask kHooks = Hooks(EngineHook::AfterUpdate);

    void OnAfterUpdate() override;

private:
    friend class Addressables;
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    struct Request {
        std::string address;
        int frame;
        AsyncOperationHandle<TemplatePtr> handle;
    };
    std::unordered_map<std::string, TemplatePtr, StringHash, std::equal_to<>> templates_;
    std::vector<Request> pending_;
    std::vector<Request> due_;
};

}  // namespace engine
