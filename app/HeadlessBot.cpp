/*
 * Plays battles unattended from a single coroutine, launched by Start, that requests one game
 * state after another on GameStateManager. Each pass of its loop is one battle, from loading to
 * the return to idle, and the waits between requests let the engine run on.
 */
#include "app/HeadlessBot.h"

#include <memory>

#include "app/StartupFlow.h"
#include "engine/core/Log.h"
#include "game/core/AddressableHelper.h"
#include "game/core/GameCoreManager.h"
#include "game/core/GameStateManager.h"
#include "game/core/MessageGSReady.h"
#include "game/persistence/DataManager.h"

namespace app {

using engine::WaitForSeconds;
using engine::WaitForSecondsRealtime;
using engine::WaitUntil;
using game::GameState;
using game::GameStateManager;

void HeadlessBot::Start() { StartCoroutine(Play()); }

engine::Task<> HeadlessBot::Play() {
    // The home state comes once start-up has loaded the profile and reached the services.
    auto startedUp = [] { return StartupFlow::Done() || !Object::FindObjectOfType<StartupFlow>(); };
    // Also true when the scene holds no StartupFlow, so the bot does not wait forever for a
    // start-up that cannot finish.
    co_await WaitUntil(startedUp);
    if (!game::DataManager::UserData()) co_await game::DataManager::DoLoad();  // no start-up step ran
    GameStateManager::LoadMain();
    GameStateManager::Idle();
    // With battles at 2 the loop ends once battlesPlayed reaches 2; at 0 the first test keeps it
    // going.
    while (battles == 0 || battlesPlayed < battles) {
        co_await WaitForSeconds(1.0f);
        GameStateManager::LoadGame();
        GameStateManager::Init();
        co_await game::AddressableHelper::UnloadButDontDestroy();
        co_await game::AddressableHelper::Preload();
        // Requested only after the unload and then the preload have finished.
        GameStateManager::Ready(std::make_shared<game::MessageGSReady>());

        co_await WaitForSeconds(2.0f);
        GameStateManager::Pause();
        co_await WaitForSecondsRealtime(0.5f);  // the game clock stands still while paused
        GameStateManager::Play();

        co_await WaitForSeconds(2.0f);
        if (auto* binding = Object::FindObjectOfType<game::GamePlayManager>()) binding->WaitComplete();
        // Any state other than WaitComplete counts as the result, and the log names it.
        auto resultIn = [] { return GameStateManager::CurrentState() != GameState::WaitComplete; };
        co_await WaitUntil(resultIn);

        ++battlesPlayed;
        engine::Debug::Log("[HeadlessBot] battle " + std::to_string(battlesPlayed) + " ended in " +
                           std::string(game::ToString(GameStateManager::CurrentState())));
        co_await WaitForSeconds(1.0f);
        GameStateManager::Idle();
    }
}

}  // namespace app
