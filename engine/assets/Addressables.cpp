// The asynchronous template store.
#include "engine/assets/Addressables.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace detail {
void LogCallbackException(const char* where, const std::exception& e) { Debug::LogException(where, e); }
}  // namespace detail

namespace {
// Looked up on every call, so the templates and requests belong to whichever engine is current.
AddressablesModule& Store() { return Engine::Current().Module<AddressablesModule>(); }
}  // namespace

// Registering an address again replaces its template, and requests still pending there will
// receive the new one.
void Addressables::RegisterTemplate(std::string address, TemplatePtr tmpl) {
    if (address.empty() || !tmpl) {
        Debug::LogWarning("[Addressables] Refused to register " + std::string(tmpl ? "a template" : "no template") +
                          " at address '" + address + "'");
        return;
    }
    Store().templates_.insert_or_assign(std::move(address), std::move(tmpl));
}

bool Addressables::UnregisterTemplate(std::string_view address) {
    auto& t = Store().templates_;
    auto it = t.find(address);
    if (it == t.end()) return false;
    t.erase(it);
    return true;
}

bool Addressables::HasTemplate(std::string_view address) {
    const auto& t = Store().templates_;
    return t.find(address) != t.end();
}

// The address is not checked here but on completion, so a template registered in the meantime is
// still found.
AsyncOperationHandle<TemplatePtr> Addressables::LoadAssetAsync(std::string_view address) {
    auto handle = AsyncOperationHandle<TemplatePtr>::Make();
    Store().pending_.push_back({std::string(address), Time::frameCount(), handle});
    return handle;
}

// Gives 0 when there is no engine or no module. Requests being completed have already left the
// list and are not counted.
int Addressables::PendingCount() {
    Engine* e = Engine::TryCurrent();
    AddressablesModule* m = e ? e->FindModule<AddressablesModule>() : nullptr;
    return m ? static_cast<int>(m->pending_.size()) : 0;
}

// A request made on frame 10 completes on frame 11 at the earliest.
void AddressablesModule::OnAfterUpdate() {
    if (pending_.empty()) return;
    const int frame = Time::frameCount();
    // Requests made on this frame wait for the next; callbacks may make new ones meanwhile.
    due_.clear();
    // Closes the gaps while keeping request order. On frame 10, entries from frames 9, 10, 9, 10
    // leave the second and fourth in slots 0 and 1, with keep at 2.
    size_t keep = 0;
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (pending_[i].frame < frame)
            due_.push_back(std::move(pending_[i]));
        else if (keep++ != i)
            pending_[keep - 1] = std::move(pending_[i]);
    }
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(keep), pending_.end());
    // Walking due_ matters because a callback that loads something appends to pending_, which may
    // reallocate it.
    for (auto& r : due_) {
        auto it = templates_.find(r.address);
        if (it != templates_.end()) {
            r.handle.Complete(AsyncOperationStatus::Succeeded, it->second, {});
        } else {
            std::string error = "No template is registered at address '" + r.address + "'";
            Debug::LogWarning("[Addressables] " + error);
            r.handle.Complete(AsyncOperationStatus::Failed, nullptr, std::move(error));
        }
    }
    due_.clear();
}

}  // namespace engine
