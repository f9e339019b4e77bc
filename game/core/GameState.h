#pragma once

#include <cstdint>
#include <string_view>

namespace game {

enum class GameState : int32_t {
    None = 0,
    LoadMain = 1,
    Login = 2,
    Idle = 3,
    LoadGame = 4,
    Init = 5,
    Ready = 6,
    Play = 7,
    Pause = 8,
    RebornContinue = 9,
    RebornCheckPoint = 10,
    WaitGameOver = 11,
    GameOver = 12,
    WaitComplete = 13,
    Complete = 14,
    Restart = 15,
    Next = 16,
    InShop = 17,
    LuckySpin = 18,
    DailyReward = 19,
};

// The state's name as the game prints it ("Play"); "Unknown" for values outside the range.
std::string_view ToString(GameState state);

}  // namespace game
