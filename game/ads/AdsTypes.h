#pragma once
// The enumerations of advertising, with their names as the logs and analytics spell them.

#include <cstdint>
#include <functional>
#include <string>

namespace game {

enum class AdType : int32_t { Inter = 0, Reward = 1, Banner = 2, AppOpen = 3, Rectangle = 4 };

enum class AdEvent : int32_t {
    Load = 0,
    LoadAvaiable = 1,
    LoadNotAvaiable = 2,
    LoadNoInternet = 3,
    Offer = 4,
    Show = 5,
    ShowStart = 6,
    ShowFailed = 7,
    ShowSuccess = 8,
    Click = 9,
    Close = 10,
    Cancel = 11,
    ShowNoInternet = 12,
    ShowNotAvailable = 13,
    ShowNotTime = 14,
    Exception = 15,
};

enum class AdMediation : int32_t { NONE = 0, IRON = 1, MAX = 2, ADMOD = 3, APPOPEN = 4 };

enum class BannerPos : int32_t { NONE = 0, TOP = 1, BOTTOM = 2 };

std::string NameOf(AdType type);
std::string NameOf(AdEvent event);
std::string NameOf(AdMediation mediation);
std::string NameOf(BannerPos pos);

// Every show request answers through one of these: the outcome and the type actually shown.
using AdCallback = std::function<void(AdEvent, AdType)>;

// What an adapter may log instead of a key or an ad unit id.
inline std::string KeyPlaceholder(const std::string& key) { return key.empty() ? "<not set>" : "<configured>"; }

}  // namespace game
