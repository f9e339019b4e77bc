// Finding the outfit attachment points by bone name.
#include "game/ai/OutfitController.h"

#include <string_view>

namespace game {

void OutfitController::EditorConfig() {
    const auto all = GetComponentsInChildren<engine::Transform>(true);
    auto first = [&all](std::string_view part) -> engine::Transform* {
        for (engine::Transform* t : all)
            if (t->gameObject()->name().find(part) != std::string::npos) return t;
        return nullptr;
    };
    // Each run overwrites all three references, so a bone that no longer matches clears the one
    // found before. The search is case-sensitive: a name like headtop_end does not count.
    tfHead = first("HeadTop_End");
    tfRightHand = first("mixamorig:RightHand");
    tfLeftHand = first("mixamorig:LeftHand");
}

}  // namespace game
