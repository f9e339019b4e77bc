#pragma once
// The F3 debug overlay (Dear ImGui), drawn over the world when a window is open: frame rate and
// a frame-time graph, draw calls and triangles (the shadow pass's share), figures by level of
// detail with the quality's distances, counts of objects and of what other modules report
// (physics bodies, live figures, pooled objects, agents), the last lines of the game log, and a
// panel with the time scale, a free-fly camera, a wireframe view and a navigation-mesh view.
// Off by default; headless runs have no window, so it never shows there. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// Counts from outside the renderer, filled by the app (a frame or a few apart); -1 is not known.
struct DebugStats {
    int physicsBodies = -1;  // rigid bodies and static colliders
    int liveFigures = -1;    // enabled characters
    int pooledObjects = -1;  // waiting in the object pool
    int navAgents = -1;      // enabled navigation agents
};

class DebugOverlay {
public:
    static bool visible();
    static void SetVisible(bool on);
    static void Toggle() { SetVisible(!visible()); }

    // What the overlay shows besides the renderer's own counts; the app writes it.
    static DebugStats& stats();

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
