// Installs the standard engine modules.
#include "engine/runtime/StandardModules.h"

#include "engine/async/MainThreadQueue.h"
#include "engine/async/Task.h"
#include "engine/core/Engine.h"
#include "engine/platform/Preferences.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"

namespace engine {

void InstallStandardModules(Engine& engine) {
    engine.Module<ui::EventSystem>();
    engine.Module<CoroutineScheduler>();
    engine.Module<TweenManager>();
    engine.Module<MainThreadQueue>();
    engine.Module<PreferencesModule>();
}

}  // namespace engine
