/*
 * Turns the ad enumerations into text, with one NameOf overload for each enum. Each name repeats
 * its enumerator letter for letter, LoadAvaiable and ADMOD included, so editing a string changes
 * what logs and analytics receive.
 */
#include "game/ads/AdsTypes.h"

namespace game {

std::string NameOf(AdType type) {
    // There is no default label, which lets compilers that check switches over enums warn when a
    // new enumerator has no name here.
    switch (type) {
        case AdType::Inter: return "Inter";
        case AdType::Reward: return "Reward";
        case AdType::Banner: return "Banner";
        case AdType::AppOpen: return "AppOpen";
        case AdType::Rectangle: return "Rectangle";
    }
    // Reached when the integer behind the enum matches no enumerator, for example after a cast:
    // static_cast<AdType>(9) gives "9" instead of failing.
    return std::to_string(static_cast<int>(type));
}

// These strings and the AdEvent enumerators must be kept in step by hand; an event added without a
// case is reported as its number, such as "16".
std::string NameOf(AdEvent event) {
    switch (event) {
        case AdEvent::Load: return "Load";
        case AdEvent::LoadAvaiable: return "LoadAvaiable";
        case AdEvent::LoadNotAvaiable: return "LoadNotAvaiable";
        case AdEvent::LoadNoInternet: return "LoadNoInternet";
        case AdEvent::Offer: return "Offer";
        case AdEvent::Show: return "Show";
        case AdEvent::ShowStart: return "ShowStart";
        case AdEvent::ShowFailed: return "ShowFailed";
        case AdEvent::ShowSuccess: return "ShowSuccess";
        case AdEvent::Click: return "Click";
        case AdEvent::Close: return "Close";
        case AdEvent::Cancel: return "Cancel";
        case AdEvent::ShowNoInternet: return "ShowNoInternet";
        case AdEvent::ShowNotAvailable: return "ShowNotAvailable";
        case AdEvent::ShowNotTime: return "ShowNotTime";
        case AdEvent::Exception: return "Exception";
    }
    return std::to_string(static_cast<int>(event));
}

std::string NameOf(AdMediation mediation) {
    switch (mediation) {
        case AdMediation::NONE: return "NONE";
        case AdMediation::IRON: return "IRON";
        case AdMediation::MAX: return "MAX";
        case AdMediation::ADMOD: return "ADMOD";
        case AdMediation::APPOPEN: return "APPOPEN";
    }
    return std::to_string(static_cast<int>(mediation));
}

std::string NameOf(BannerPos pos) {
    switch (pos) {
        case BannerPos::NONE: return "NONE";
        case BannerPos::TOP: return "TOP";
        case BannerPos::BOTTOM: return "BOTTOM";
    }
    return std::to_string(static_cast<int>(pos));
}

}  // namespace game
