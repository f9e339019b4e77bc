#pragma once
// What the renderer hears from the game, once a frame before it draws: the graphics quality
// level the settings hold (until a quality manager has started, the renderer keeps its own
// default, High), and, while the debug overlay shows, the counts it lists from modules the
// renderer does not know (physics bodies, live figures, pooled objects, agents), read twice a
// second. Headless it does nothing.

#include "engine/core/Engine.h"

namespace app {

class RenderFeedModule final : public engine::EngineModule {
public:
    static constexpr int kOrder = 1450;  // after the UI is laid out, before the GL renderer
    static constexpr engine::HookMask kHooks = engine::Hooks(engine::EngineHook::Render);

    void OnRender() override;

private:
    int framesSinceCount_ = 1000;
};

}  // namespace app
