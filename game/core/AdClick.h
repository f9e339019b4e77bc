#pragma once
// Whether an interstitial or rewarded ad was clicked in this run: one flag for the whole game.
// The ads set it when an ad reports a click and their app-open pacing reads it; the data
// manager names the same value for the profile's side. Main thread only.

#include "engine/core/Engine.h"

namespace game {

struct AdClick {
    static inline bool adInterOrRewardClicked = false;

private:
    static inline engine::ResetHook reset_{[] { adInterOrRewardClicked = false; }};
};

}  // namespace game
