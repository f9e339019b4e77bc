/*
 * Holds one process-wide table of layer names, read and written without a lock, and turns names
 * into indices or masks and back. The reset hook refills the table so that names set for one
 * Engine do not carry over to the next.
 */
#include "engine/core/LayerMask.h"

#include <array>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
std::array<std::string, LayerMask::kLayerCount> DefaultNames() {
    std::array<std::string, LayerMask::kLayerCount> names;
    names[0] = "Default";
    return names;
}
std::array<std::string, LayerMask::kLayerCount> g_names = DefaultNames();
ResetHook g_reset{[] { g_names = DefaultNames(); }};
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers hold an empty string, so an empty name would otherwise match the first of
    // them.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (g_names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return g_names[static_cast<size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (auto n : names)
        if (int layer = NameToLayer(n); layer >= 0) mask |= 1 << layer;
    return mask;
}

void LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= kLayerCount) {
        Debug::LogError("Layer " + std::to_string(layer) + " is outside 0..31");
        return;
    }
    g_names[static_cast<size_t>(layer)] = std::move(name);
}

}  // namespace engine
