#pragma once
// The single owner of the live profile graph. DoLoad (run by the start-up routine) loads the
// save file or starts a fresh profile, counts sessions and the first run, and announces the
// graph through OnLoaded; Save writes it back, also when the application is paused (unless
// the state machine is busy) and when it quits. Everything is reached through class-wide
// accessors. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/Engine.h"
#include "game/content/GameConfig.h"
#include "game/content/ItemsInGameAsset.h"
#include "game/core/AdClick.h"
#include "game/core/BuildInfo.h"
#include "game/core/Singletons.h"
#include "game/persistence/GameData.h"

namespace game {

using LoadedDelegate = engine::Delegate<const std::shared_ptr<GameData>&>;

class DataManager : public Singleton<DataManager> {
public:
    // The build number recorded in the profile without a BuildInfo; the value the UI manager
    // is authored with.
    static constexpr int32_t kDefaultBuildNumber = 100000;
    // Reopening the game at least this long after the last save starts a new session.
    static constexpr double kSessionGapSeconds = 900;

    // The live graph: set by Load, never cleared.
    static inline std::shared_ptr<GameData> gameData;
    // Level chosen for a replay; -1 plays the current level.
    static inline int32_t selectedLevel = -1;
    // True when the loaded profile had never been played.
    static inline bool IsFirstTime = false;
    // An ad was clicked in this run: the same flag the ads set and their pacing reads.
    static inline bool& adInterOrRewardClicked = AdClick::adInterOrRewardClicked;
    static inline engine::Event<const std::shared_ptr<GameData>&> OnLoaded;
    // The run-time item catalog used by the whole game, built by Load from the authored one.
    static inline std::shared_ptr<game::ItemsInGameAsset> ItemsInGameAsset;

    // Authored on the scene object; when left empty, the shipped assets (GameContent) are used.
    std::shared_ptr<ConfigAsset> configAsset;
    std::shared_ptr<game::ItemsInGameAsset> itemsInGameAsset;
    bool saveOnPause = true;
    bool saveOnQuit = true;
    // Where the running build number comes from (the UI manager's BundleVersion, handed over by
    // the app); unset: kDefaultBuildNumber.
    std::shared_ptr<const BuildInfo> buildInfo;

    // gameData's profile; null while there is none.
    static game::UserData* UserData();
    // The instance's configuration; null without an instance.
    static game::GameConfig* GameConfig();
    // The run-time catalog's current item; null without a catalog. Setting needs a catalog.
    static std::shared_ptr<ItemIngameData> CurrentItem();
    static void SetCurrentItem(const std::shared_ptr<ItemIngameData>& item);

    // Builds or loads the graph now; throws std::runtime_error without a live instance.
    static void Load();
    // For the start-up routine: ends at once without an instance, else loads unless the graph
    // exists ("GameData not NULL"), and completes once the graph is there.
    static engine::Task<> DoLoad();
    // Writes the graph (nothing without an instance or a profile). `saveCloud` only logs:
    // there is no cloud storage.
    static void Save(bool saveCloud = true);
    // The notice for the player that the save file could not be read (and was moved aside to
    // GameData.gd.unreadable-<UTC time>), once: empty when there is none or it was taken.
    // The app shows it when its UI is up.
    static std::string TakeNotice();
    // Development operations: delete the save file and every preference. The graph in memory
    // is not touched.
    static void Reset();
    static void ResetAndUpdateData();

    void OnApplicationPause(bool pause) override;
    void OnApplicationQuit() override;

private:
    // The running build number: buildInfo's, else kDefaultBuildNumber.
    static int32_t BuildNumber();
    // Moves an unreadable save file aside; when it cannot be moved, this run saves nothing.
    static void SetAsideUnreadable();

    static inline std::string pendingNotice_;
    static inline bool keepUnreadable_ = false;

    static inline engine::ResetHook reset_{[] {
        gameData.reset();
        selectedLevel = -1;
        IsFirstTime = false;
        OnLoaded.Clear();
        ItemsInGameAsset.reset();
        pendingNotice_.clear();
        keepUnreadable_ = false;
    }};
};

}  // namespace game
