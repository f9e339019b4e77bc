#include "app/CoreScene.h"

#include "app/LevelScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/core/GameCoreManager.h"
#include "game/core/GameStateManager.h"
#include "game/core/MainThreadDispatcher.h"
#include "game/core/ObjectPool.h"
#include "game/core/TouchPanelEventScript.h"
#include "game/persistence/DataManager.h"

namespace app {

using engine::GameObject;
using engine::Scene;
using engine::SceneManager;

namespace {

void BuildCoreScene(Scene&) {
    GameObject::Create("GameStateManager")->AddComponent<game::GameStateManager>();

    GameObject* managers = GameObject::Create("GameManagers");
    managers->AddComponent<game::GameCoreManager>();
    managers->AddComponent<game::GamePlayManager>();

    GameObject::Create("DataManager")->AddComponent<game::DataManager>();
    GameObject::Create("MainThreadDispatcher")->AddComponent<game::MainThreadDispatcher>();
    GameObject::Create("ObjectPool")->AddComponent<game::ObjectPool>();
    GameObject::Create("TouchPanel")->AddComponent<game::TouchPanelEventScript>();
}

}  // namespace

void RegisterScenes() {
    SceneManager::RegisterScene(kCoreScene, BuildCoreScene);
    RegisterLevelScenes();
}

}  // namespace app
