// Water volumes and the list boats look them up in.
#include "engine/vehicles/WaterVolume.h"

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

std::vector<WaterVolume*>& Volumes() {
    static std::vector<WaterVolume*> volumes;
    return volumes;
}

// A volume left over from a torn-down engine must not be found by the next one.
ResetHook resetVolumes{[] { Volumes().clear(); }};

}  // namespace

bool WaterVolume::Contains(const Vector3& point, float& surfaceHeight) const {
    const Vector3 local = transform()->InverseTransformPoint(point);
    const Vector3 half = glm::abs(size) * 0.5f;
    if (std::fabs(local.x) > half.x || std::fabs(local.z) > half.z || std::fabs(local.y) > half.y) return false;
    surfaceHeight = transform()->TransformPoint({local.x, half.y, local.z}).y;
    return true;
}

const WaterVolume* WaterVolume::Find(const Vector3& point, float& surfaceHeight) {
    const WaterVolume* best = nullptr;
    for (const WaterVolume* v : Volumes()) {
        float h = 0;
        if (v->Contains(point, h) && (!best || h > surfaceHeight)) {
            best = v;
            surfaceHeight = h;
        }
    }
    return best;
}

void WaterVolume::OnEnable() {
    auto& v = Volumes();
    if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void WaterVolume::OnDisable() {
    auto& v = Volumes();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

}  // namespace engine
