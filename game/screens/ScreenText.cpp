// Screen texts by key, with the English text while no language is loaded.
#include "game/screens/ScreenText.h"

#include "game/ui/Localization.h"
#include "game/ui/TextFormat.h"

namespace game {

std::string ScreenText(const std::string& key, const std::string& english) {
    if (!LocalizedManager::instance() || LocalizedManager::localizedData.empty()) return english;
    return LocalizedManager::Key(key);
}

std::string ScreenText(const std::string& key, const std::string& english, double value) {
    return FormatComposite(ScreenText(key, english), value);
}

}  // namespace game
