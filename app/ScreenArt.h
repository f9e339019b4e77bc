#pragma once
// The pictures of the screens, drawn in code when the core scene is built: rounded panels and
// buttons, rings and dots, and the icons (pause, play, home, gear, restart, arrows, coin, gem,
// video, heart, skull, star, sound, music, vibration, controller, power, check, close, the
// crosshair emblem). Shapes are signed distances sampled with a smooth edge, white so an image's
// colour tints them (coin, gem and the emblem carry their own colours). Each is made once per
// size and kept. Main thread only.

#include "engine/render/Texture.h"

namespace app::art {

enum class Icon {
    Pause, Play, Back, Home, Gear, Restart, Next, Close, Check, Video, Heart, Skull, Star, Music, Sound, Vibrate, Controller,
    Power, Skip, Globe
};

// A white rounded rectangle of w x h pixels; border > 0 draws only an outline that wide.
engine::SpritePtr RoundedRect(int w, int h, float radius, float border = 0);
engine::SpritePtr Circle(int diameter);
// One quarter of Circle(2 x radius): 0 bottom-left, 1 bottom-right, 2 top-left, 3 top-right (the
// corners of a rounded card too large to draw whole).
engine::SpritePtr Quadrant(int radius, int corner);
engine::SpritePtr Ring(int diameter, float thickness);
// A white icon on a transparent square of `size` pixels.
engine::SpritePtr IconSprite(Icon icon, int size);
// In their own colours.
engine::SpritePtr Coin(int size);
engine::SpritePtr Gem(int size);
engine::SpritePtr Emblem(int size);
// White fading from `topAlpha` to `bottomAlpha` downwards, tinted by the image (scrims, backgrounds).
engine::SpritePtr VerticalGradient(float topAlpha, float bottomAlpha);

}  // namespace app::art
