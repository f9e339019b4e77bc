#pragma once
// The figure templates behind the catalog's addresses: zombies and allied soldiers as
// articulated figures with an animator, nextbots as flat faces, and the player's own nextbots
// from the data directory. How each looks (bones, parts and colours, or the face picture and
// its size) comes from the looks file (assets/figures/looks.json); a figure without a look
// gets plain parts or a drawn face. Each is registered with the template store (engine::Addressables)
// under its item's address, for the preloader to ask for. Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Scene.h"

namespace app {

// Reads the player's nextbots into the catalog and registers every figure template, once per
// engine (the template store lives as long as the engine).
void RegisterFigureTemplates();

// The addresses registered, in catalog order (the player's nextbots last).
std::vector<std::string> FigureTemplateAddresses();

// The template of one catalog figure by its item id ("enemy_walker"), built afresh; null for an
// id without a figure.
engine::TemplatePtr BuildFigureTemplate(std::string_view itemId);

}  // namespace app
