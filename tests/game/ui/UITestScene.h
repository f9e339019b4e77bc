#pragma once
// A 1920x1080 UI root with a UIManager, for the game's UI tests.

#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIAnimation.h"
#include "game/ui/Toasts.h"
#include "game/ui/UIManager.h"
#include "tests/game/ui/TestToast.h"
#include "tests/support/EngineTest.h"

namespace game::test {

class UITest : public engine::test::EngineTest {
protected:
    UITest() {
        engine::Screen::SetSize(1920, 1080);
        root = engine::GameObject::Create("UIRoot");
        root->AddComponent<engine::ui::Canvas>();
        manager = root->AddComponent<UIManager>();
        manager->uiRect = engine::Rect(0, 0, 1920, 1080);
    }

    // An element under `parent` (the root by default), centred, w x h, with pivot x px.
    UIAnimation* MakeElement(const char* name, NavigationType nav, engine::Transform* parent = nullptr, float w = 400,
                             float h = 300) {
        auto* go = engine::GameObject::Create(name, parent ? parent : root->transform());
        engine::ui::RectTransform::Of(go)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {w, h});
        auto* a = go->AddComponent<UIAnimation>();
        a->navigation = nav;
        return a;
    }
    // Frames until `done` or `maxFrames`; returns the frames run.
    template <class F>
    int RunUntil(F&& done, int maxFrames = 600, float dt = 1.0f / 60) {
        int n = 0;
        while (!done() && n < maxFrames) {
            Step(dt);
            ++n;
        }
        return n;
    }

    // A toast with every authored part.
    UIToast* MakeToast() {
        UIToast* t = BuildToast(root->transform());
        t->contentStartPos->SetAnchoredPosition({0, 300});
        t->iconError = engine::ui::Sprites::White();
        Step();
        return t;
    }
    engine::GameObject* root = nullptr;
    UIManager* manager = nullptr;
};

}  // namespace game::test
