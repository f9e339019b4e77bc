#pragma once
// What the generator makes: every sound effect and music track the game ships, each with the
// loudness of its category.

#include <functional>
#include <string>
#include <vector>

#include "Dsp.h"

namespace sounds {

struct Category {
    const char* name;
    float loudness;  // LUFS-like, over the loudest 200 ms (music: the whole)
};

struct Sound {
    std::string name;     // the file name without extension
    std::string folder;   // "Sounds" or "tracks"
    Category category;
    std::function<Buffer()> make;
    float fadeIn = 0.002f, fadeOut = 0.02f;
    bool loop = false;    // a music loop: measured whole, no fades (its ends meet)
};

std::vector<Sound> Effects();
std::vector<Sound> Tracks();

}  // namespace sounds
