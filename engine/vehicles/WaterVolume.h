#pragma once
// A box of water that boats float on: `size` in the object's local units, centred on the
// object, its top the surface. It is not a collider: what is not a boat sinks through it to
// whatever lies beneath. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class WaterVolume final : public Behaviour {
public:
    Vector3 size{1, 1, 1};

    // Whether `point` is inside the box, and the surface's height above it.
    bool Contains(const Vector3& point, float& surfaceHeight) const;

    // The enabled volume holding `point` with the highest surface, or null. Volumes are few
    // (a pond or two); this walks them all.
    static const WaterVolume* Find(const Vector3& point, float& surfaceHeight);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
