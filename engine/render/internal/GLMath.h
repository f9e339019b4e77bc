/*
 * Turns a view-projection matrix into six inward-facing planes and tests bounding spheres against
 * them; the free functions measure a matrix's largest axis scale and unpack colours into vectors.
 */
#pragma once
// Small helpers the GL backend's files share: view-frustum tests and colour conversions.

#include <algorithm>

#include "engine/core/Math.h"

namespace engine::gl {

inline float MaxScale(const Matrix4x4& m) {
    return std::max({glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))});
}

struct Frustum {
    Vector4 planes[6];
    explicit Frustum(const Matrix4x4& vp) {
        Matrix4x4 t = glm::transpose(vp);  // rows of vp
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        // Unit normals make each dot product in Visible a true distance, which can be compared
        // with the radius.
        for (Vector4& p : planes) p /= glm::length(Vector3(p));
    }
    bool Visible(const Vector3& c, float r) const {
        for (const Vector4& p : planes)
            if (glm::dot(Vector3(p), c) + p.w < -r) return false;
        return true;
    }
};

inline Vector3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }
inline Vector4 Rgba(const Color& c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace engine::gl
