// Installs the standard engine modules.
#include "engine/runtime/StandardModules.h"

#include "engine/anim/AnimatorModule.h"
#include "engine/assets/Addressables.h"
#include "engine/async/MainThreadQueue.h"
#include "engine/async/Task.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/nav/NavModule.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/Preferences.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Renderer.h"
#include "engine/render/VirtualCamera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"

namespace engine {

// The input module runs first in the Input hook, so the snapshot is this frame's.
void FeedUIPointers(std::vector<ui::PointerInput>& out, bool withMouse) {
    // Touches are appended to out, which is never cleared here, so whatever the caller already put
    // in it stays.
    for (int i = 0; i < Input::touchCount(); ++i) {
        Touch t = Input::GetTouch(i);
        ui::PointerPhase phase;
        switch (t.phase) {
            case TouchPhase::Began: phase = ui::PointerPhase::Began; break;
            case TouchPhase::Moved: phase = ui::PointerPhase::Moved; break;
            case TouchPhase::Ended: phase = ui::PointerPhase::Ended; break;
            case TouchPhase::Canceled: phase = ui::PointerPhase::Canceled; break;
            // This continue belongs to the for loop: it skips the push_back below, so phase is
            // never read unset.
            default: continue;  // stationary or empty: nothing to route
        }
        out.push_back({t.fingerId, t.position, phase});
    }
    if (!withMouse) return;
    const int mouse = ui::PointerInput::kMouseLeft;
    // At most one of these three is sent per call. A held button counts as moved only if the mouse
    // did move, and moving without the button sends nothing.
    if (Input::GetMouseButtonDown(0))
        out.push_back({mouse, Input::mousePosition(), ui::PointerPhase::Began});
    else if (Input::GetMouseButtonUp(0))
        out.push_back({mouse, Input::mousePosition(), ui::PointerPhase::Ended});
    else if (Input::GetMouseButton(0) && (Input::mouseDelta().x != 0 || Input::mouseDelta().y != 0))
        out.push_back({mouse, Input::mousePosition(), ui::PointerPhase::Moved});
    // The wheel is tested apart from the button chain, so a scroll can go out in the same frame as
    // a press or drag. Only this entry carries the wheel amount.
    if (const Vector2 wheel = Input::mouseScrollDelta(); wheel.x != 0 || wheel.y != 0)
        out.push_back({mouse, Input::mousePosition(), ui::PointerPhase::Scroll, wheel});
}

// The order of these calls is the order the modules are installed in, so moving a line can change
// which module runs first within a frame.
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
    // The lambda is needed because a default argument is not part of a function's type: it fixes
    // withMouse at true and leaves the one-parameter form.
    engine.Module<ui::EventSystem>().SetPointerSource([](std::vector<ui::PointerInput>& out) { FeedUIPointers(out); });
}

}  // namespace engine
