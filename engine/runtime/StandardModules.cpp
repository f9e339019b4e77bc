// Installs the standard engine modules.
#include "engine/runtime/StandardModules.h"

#include "engine/assets/Addressables.h"
#include "engine/async/MainThreadQueue.h"
#include "engine/async/Task.h"
#include "engine/core/Engine.h"
#include "engine/platform/Preferences.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Renderer.h"
#include "engine/render/VirtualCamera.h"
#include "engine/tween/Tween.h"

namespace engine {

void InstallStandardModules(Engine& engine) {
    engine.Module<CoroutineScheduler>();
    engine.Module<TweenManager>();
    engine.Module<MainThreadQueue>();
    engine.Module<PreferencesModule>();
    engine.Module<AddressablesModule>();
    engine.Module<RenderWorld>();
    engine.Module<CameraBrain>();
    engine.Module<RendererModule>();
}

}  // namespace engine
