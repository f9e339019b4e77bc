// Installs the standard engine modules.
#include "engine/runtime/StandardModules.h"

#include "engine/async/MainThreadQueue.h"
#include "engine/async/Task.h"
#include "engine/core/Engine.h"
#include "engine/nav/NavModule.h"
#include "engine/platform/Preferences.h"
#include "engine/tween/Tween.h"

namespace engine {

void InstallStandardModules(Engine& engine) {
    engine.Module<CoroutineScheduler>();
    engine.Module<TweenManager>();
    engine.Module<MainThreadQueue>();
    engine.Module<PreferencesModule>();
    engine.Module<NavModule>();
}

}  // namespace engine
