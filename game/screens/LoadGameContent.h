#pragma once
// The battle's load, started on LoadGame and ending in Ready: Init, the loading screen shown
// from 0, the music stopped, every pooled instance back in its pool, the content scene swapped
// to the battle, the catalog's templates preloaded while the progress fills towards 0.95, then
// Ready (inside which Play is requested) while the progress fills to the end, and the catalog's
// first item made current. Main thread only.

#include <string>
#include <vector>

#include "engine/async/Task.h"
#include "game/core/Singletons.h"
#include "game/persistence/FileStatus.h"

namespace game {

class LoadGameContent : public Singleton<LoadGameContent> {
public:
    static constexpr const char* kBattleScene = "3_Battle_Sandbox";
    // The progress the filler runs to while the templates load, and its step a frame.
    static constexpr float kFillerEnd = 0.95f;
    static constexpr float kMusicStopFade = 0.25f;

    std::vector<std::string> tips{"[TIP] Sneaky Sneaky!!!", "[TIP] Be careful, you're mine!!!",
                                  "[TIP] Impostor is coming!!!"};
    // One of the tips, each as likely.
    std::string randomTip() const;

    // Starts the load without waiting for it; logs "[LoadGameContent] PrepairDataToPlay Done"
    // when it completes. Without an instance it logs that and does nothing.
    static void PrepairDataToPlay();
    // The message popup for a content download that failed.
    static void ShowError(FileStatus status);
    // A load is running.
    static bool Loading() { return instance && instance->loading_; }

private:
    engine::Task<> Load();
    engine::Task<> Run();
    static engine::Task<> FillTo(float end);
    bool loading_ = false;
};

}  // namespace game
