#pragma once
// The template preloader: once per run (per helper) it asks the asset store for the template of
// every catalog item that names one, keeps them by address, and gives each a pool warmed to
// what a battle uses, one frame yielded after every fifth template. Later battles preload
// nothing and find the pools as they left them. The spawners look templates up by address.
// The catalog comes from the app (the data manager's run-time catalog) as a TemplateCatalog.
// Main thread only.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Scene.h"
#include "game/core/Singletons.h"
#include "game/core/UnlockType.h"

namespace game {

// One catalog item that names a template.
struct TemplateRequest {
    ItemCategory category = ItemCategory::Enemy;
    std::string name;
    std::string templatePath;
};

// The run-time catalog's items, in catalog order.
class TemplateCatalog {
public:
    virtual ~TemplateCatalog() = default;
    virtual std::vector<TemplateRequest> Items() const = 0;
};

class AddressableHelper : public Singleton<AddressableHelper> {
public:
    // A frame is yielded after this many templates, loading or making pools.
    static constexpr int kTemplatesPerFrame = 5;

    // Per helper: a helper made again (a new core scene) loads again. One flag for the class
    // would leave the new helper's table empty, and every spawn would find nothing.
    bool isLoaded = false;
    // Address -> template, in the order they were loaded.
    std::vector<std::pair<std::string, engine::TemplatePtr>> dicOfTemplates;
    std::shared_ptr<const TemplateCatalog> catalog;
    // Instances made ready in each template's pool, by the item's category: what a battle of
    // a few dozen figures spawns without making a new one. Vehicles are few; tools spawn
    // nothing. At least one per template.
    std::array<int, 5> poolSizes{24, 16, 16, 2, 1};

    // Loads the catalog's templates (first time only) and makes the pools. Without a helper or
    // a catalog it logs why and ends.
    static engine::Task<> Preload();
    // Every spawned instance of every template back to its pool; nothing is destroyed.
    static engine::Task<> UnloadButDontDestroy();
    // The preloaded template at `path`; false (and `prefab` null) when there is none.
    static bool TryGetPrefab(std::string_view path, engine::TemplatePtr& prefab);
    // Instances of the preloaded templates handed out by their pools and not yet back.
    static int CountSpawned();

    const engine::TemplatePtr* Find(std::string_view path) const;

private:
    engine::Task<> LoadTemplates();
    engine::Task<> MakePools();
    int PoolSizeOf(std::string_view path) const;

    // The category of each address, for the pool sizes.
    std::vector<std::pair<std::string, ItemCategory>> categories_;
};

}  // namespace game
