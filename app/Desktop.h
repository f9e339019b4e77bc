#pragma once
// How desktops know the game: the id its desktop entry, icon and window class share (the same
// as in packaging/), and the shipped picture its window shows as icon.

namespace app {

inline constexpr const char* kAppId = "org.grimfield.Grimfield";
inline constexpr const char* kWindowIcon = "icons/grimfield-128.png";

}  // namespace app
