#pragma once
// Tells the player, once per run and as a toast, that a data file could not be read and was
// kept aside: the save file (a new game started) or the preference file (settings reset). It
// waits until the profile is loaded and a toast exists; until then it only looks, each frame.

#include <string>

#include "engine/core/Component.h"

namespace app {

class DataNotice : public engine::Behaviour {
public:
    static constexpr const char* kSettingsNotice = "Your settings could not be read and were reset.";

    // The text to show once the profile is loaded, or empty; takes the data manager's notice.
    static std::string Take();

    void Update() override;
};

}  // namespace app
