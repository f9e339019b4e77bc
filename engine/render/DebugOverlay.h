#pragma once
// The F3 debug overlay (Dear ImGui), drawn over the world when a window is open: frame rate and
// a frame-time graph, draw calls and triangles, counts of objects (and of whatever other modules
// report, such as agents and bodies), the last lines of the game log, and a panel with the time
// scale, a free-fly camera, a wireframe view and a navigation-mesh view. Off by default; headless runs have no window,
// so it never shows there. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class DebugOverlay {
public:
    static bool visible();
    static void SetVisible(bool on);
    static void Toggle() { SetVisible(!visible()); }

    // A named count for the overlay ("agents", "bodies"), read while it shows. The app wires the
    // modules it has; an empty function removes the line.
    static void SetCounter(const std::string& name, std::function<int()> counter);

    // The navigation-mesh view: a source filling world-space triangles (three points each),
    // drawn as green edges over the world while the view is on (also with the panel hidden). The
    // app wires the navigation module's mesh here; without a source the panel has no toggle.
    using TriangleSource = std::function<void(std::vector<Vector3>& triangles)>;
    static void SetNavMeshSource(TriangleSource source);
    static const TriangleSource& navMeshSource();
    static bool navMeshView();
    static void SetNavMeshView(bool on);
};

}  // namespace engine
