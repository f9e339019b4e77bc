#pragma once
// Texts of the screens by localisation key: the current language's text, or the English text
// the screen was written with while no language is loaded (tests, the first frames before the
// language loads). A key missing from a loaded language is reported as LocalizedManager::Key
// reports it.

#include <string>

namespace game {

std::string ScreenText(const std::string& key, const std::string& english);
// The key's text with every "{0}" replaced by `value`.
std::string ScreenText(const std::string& key, const std::string& english, double value);

}  // namespace game
