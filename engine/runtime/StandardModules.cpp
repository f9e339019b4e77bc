// Installs the standard engine modules.
#include "engine/runtime/StandardModules.h"

#include "engine/anim/AnimatorModule.h"
#include "engine/assets/Addressables.h"
#include "engine/async/MainThreadQueue.h"
#include "engine/async/Task.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/input/InputModule.h"
#include "engine/nav/NavModule.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/Preferences.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Renderer.h"
#include "engine/render/VirtualCamera.h"
#include "engine/tween/Tween.h"

namespace engine {

void InstallStandardModules(Engine& engine) {
    engine.Module<PhysicsModule>();
    engine.Module<CoroutineScheduler>();
    engine.Module<TweenManager>();
    engine.Module<MainThreadQueue>();
    engine.Module<AnimatorModule>();
    engine.Module<PreferencesModule>();
    engine.Module<AddressablesModule>();
    engine.Module<RenderWorld>();
    engine.Module<CameraBrain>();
    engine.Module<RendererModule>();
    engine.Module<InputModule>();
    engine.Module<AudioModule>();
    engine.Module<NavModule>();
}

}  // namespace engine
