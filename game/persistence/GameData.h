#pragma once
// The root of the saved graph: the profile and the saved item records. Either may be absent
// in a file read from disk; a new GameData has a fresh profile and an empty list.

#include <memory>
#include <optional>
#include <vector>

#include "game/content/SaveData.h"
#include "game/persistence/UserData.h"

namespace game {

class GameData {
public:
    std::shared_ptr<UserData> user = std::make_shared<UserData>();
    // Slots may be null, as a list in the file may hold nulls.
    std::optional<std::vector<std::shared_ptr<SaveData>>> itemsIngame = std::vector<std::shared_ptr<SaveData>>();
};

}  // namespace game
