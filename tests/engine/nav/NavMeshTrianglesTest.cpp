// The navigation mesh's polygons as triangles (what the debug overlay draws).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/nav/NavMesh.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

using NavMeshTrianglesTest = test::EngineTest;

TEST_F(NavMeshTrianglesTest, TrianglesCoverTheFloorAndLeaveTheWallOut) {
    std::vector<Vector3> tris;
    NavMesh::GetTriangles(tris);
    EXPECT_TRUE(tris.empty()) << "no mesh yet";
    // A 20 x 20 m floor with a wall 10 m wide across it at z = 0.
    ASSERT_TRUE(NavMesh::Build({NavMeshBuildSource::Box({0, -0.5f, 0}, {20, 1, 20}),
                                NavMeshBuildSource::Box({0, 1.5f, 0}, {10, 3, 1}, true)}));
    tris.push_back({99, 99, 99});  // replaced, not appended to
    NavMesh::GetTriangles(tris);
    ASSERT_FALSE(tris.empty());
    ASSERT_EQ(tris.size() % 3, 0u);
    float area = 0;
    for (size_t i = 0; i < tris.size(); i += 3) {
        const Vector3 a = tris[i], b = tris[i + 1], c = tris[i + 2];
        area += 0.5f * glm::length(glm::cross(b - a, c - a));
        const Vector3 centre = (a + b + c) / 3.0f;
        EXPECT_NEAR(centre.y, 0.0f, 0.3f);
        EXPECT_FALSE(std::fabs(centre.x) < 4.8f && std::fabs(centre.z) < 0.4f) << "inside the wall at " << centre.x << "," << centre.z;
        EXPECT_LE(std::fabs(centre.x), 10.0f);
        EXPECT_LE(std::fabs(centre.z), 10.0f);
    }
    // The floor less a border of the agent's radius and the wall's footprint.
    EXPECT_GT(area, 300.0f);
    EXPECT_LT(area, 400.0f);
    NavMesh::Clear();
    NavMesh::GetTriangles(tris);
    EXPECT_TRUE(tris.empty());
}

}  // namespace
}  // namespace engine
