// AddressableHelper: loading the catalog's templates once and warming their pools.
#include "game/core/AddressableHelper.h"

#include <algorithm>

#include "engine/assets/Addressables.h"
#include "game/core/Logger.h"
#include "game/core/ObjectPool.h"
#include "game/core/StringExtend.h"

namespace game {

namespace {

std::string Label(const TemplateRequest& item) {
    return "[AddressableHelper] Load '" + StringExtend::EnumName(item.category) + "'-'" + item.name + "'";
}

}  // namespace

const engine::TemplatePtr* AddressableHelper::Find(std::string_view path) const {
    for (const auto& [address, prefab] : dicOfTemplates)
        if (address == path) return &prefab;
    return nullptr;
}

bool AddressableHelper::TryGetPrefab(std::string_view path, engine::TemplatePtr& prefab) {
    prefab = nullptr;
    AddressableHelper* self = instance.Get();
    if (!self) return false;
    if (const engine::TemplatePtr* found = self->Find(path)) prefab = *found;
    return prefab != nullptr;
}

int AddressableHelper::CountSpawned() {
    AddressableHelper* self = instance.Get();
    if (!self || !ObjectPool::_instance) return 0;
    int n = 0;
    for (const auto& entry : self->dicOfTemplates) n += ObjectPool::CountSpawned(entry.second);
    return n;
}

int AddressableHelper::PoolSizeOf(std::string_view path) const {
    for (const auto& [address, category] : categories_)
        if (address == path) {
            const auto i = static_cast<size_t>(category);
            return i < poolSizes.size() ? std::max(1, poolSizes[i]) : 1;
        }
    return 1;
}

engine::Task<> AddressableHelper::Preload() {
    AddressableHelper* self = Require("AddressableHelper.Preload");
    if (!self) co_return;
    if (!self->isLoaded) co_await self->LoadTemplates();
    co_await self->MakePools();
}

engine::Task<> AddressableHelper::LoadTemplates() {
    if (!catalog) {
        Logger::e("[AddressableHelper] no catalog to preload");
        co_return;
    }
    const std::vector<TemplateRequest> items = catalog->Items();
    // Every request goes out at once and the answers are taken in catalog order: the same
    // table and log lines as one request after another, in a frame or two instead of a dozen.
    std::vector<std::pair<const TemplateRequest*, engine::AsyncOperationHandle<engine::TemplatePtr>>> asked;
    std::vector<const TemplateRequest*> order;  // every item with an address, asked or not
    for (const TemplateRequest& item : items) {
        if (item.templatePath.empty()) continue;
        order.push_back(&item);
        const bool already = Find(item.templatePath) ||
                             std::any_of(asked.begin(), asked.end(),
                                         [&](const auto& a) { return a.first->templatePath == item.templatePath; });
        if (!already) asked.emplace_back(&item, engine::Addressables::LoadAssetAsync(item.templatePath));
    }
    for (const TemplateRequest* item : order) {
        auto it = std::find_if(asked.begin(), asked.end(), [&](const auto& a) { return a.first == item; });
        if (Find(item->templatePath)) {
            Logger::d(Label(*item) + " -> Existed.");
            continue;
        }
        if (it == asked.end()) {
            // The same address failed for an earlier item: asking again would fail again.
            Logger::e(Label(*item) + " has been failed");
            continue;
        }
        const auto& handle = it->second;
        auto done = [&handle] { return handle.isDone(); };
        co_await engine::WaitUntil(done);
        if (handle.Status() == engine::AsyncOperationStatus::Succeeded && handle.Result()) {
            if (!Find(item->templatePath)) {
                dicOfTemplates.emplace_back(item->templatePath, handle.Result());
                categories_.emplace_back(item->templatePath, item->category);
            }
            Logger::d(Label(*item) + " -> DONE!!!!!");
        } else {
            Logger::e(Label(*item) + " has been failed");
        }
    }
    isLoaded = true;
}

engine::Task<> AddressableHelper::MakePools() {
    int made = 0;
    // A copy: the table may not change under the waits, but a template added meanwhile waits
    // for the next battle.
    const auto templates = dicOfTemplates;
    for (const auto& [address, prefab] : templates) {
        ObjectPool::CreatePool(prefab, PoolSizeOf(address));
        if (++made % kTemplatesPerFrame == 0) co_await engine::NextFrame{};
    }
}

engine::Task<> AddressableHelper::UnloadButDontDestroy() {
    AddressableHelper* self = instance.Get();
    if (!self) co_return;
    int done = 0;
    const auto templates = self->dicOfTemplates;
    for (const auto& entry : templates) {
        ObjectPool::RecycleAll(entry.second);
        if (++done % kTemplatesPerFrame == 0) co_await engine::NextFrame{};
    }
}

}  // namespace game
