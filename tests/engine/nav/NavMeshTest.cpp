// Navigation on small real scenes: a Recast mesh over a floor with a wall, agents walking it
// through real frames, the nearest-point query the spawners use, and the inert cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavModule.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

using test::EngineTest;

// A 20 x 20 m floor (top at y = 0) centred on the origin, and a wall 10 m wide and 3 m high
// across it at z = 0, so a walk from z = -5 to z = +5 has to go round one of its ends.
std::vector<NavMeshBuildSource> FloorWithWall() {
    return {NavMeshBuildSource::Box({0, -0.5f, 0}, {20, 1, 20}), NavMeshBuildSource::Box({0, 1.5f, 0}, {10, 3, 1}, true)};
}

class NavTest : public EngineTest {
protected:
    NavMeshAgent* MakeAgent(const Vector3& at, const char* name = "Walker") {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        return go->AddComponent<NavMeshAgent>();
    }
    // Steps frames until pred holds or the time runs out; returns whether it held.
    template <class P>
    bool RunUntil(P pred, float seconds = 15) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (pred()) return true;
            Step();
        }
        return pred();
    }
};

TEST_F(NavTest, AgentWalksAroundTheWallToADestinationBehindIt) {
    ASSERT_TRUE(NavMesh::Build(FloorWithWall()));
    NavMeshAgent* agent = MakeAgent({0, 0, -5});
    ASSERT_TRUE(agent->isOnNavMesh());
    ASSERT_TRUE(agent->SetDestination({0, 0, 5}));
    Transform* tr = agent->transform();

    float widest = 0;
    bool facedMotion = false;
    bool ok = RunUntil([&] {
        Vector3 p = tr->position();
        // Never through the wall (half-width 5, half-depth 0.5) nor closer than the agent radius.
        EXPECT_FALSE(std::fabs(p.x) < 5.2f && std::fabs(p.z) < 0.7f) << p.x << "," << p.z;
        widest = std::max(widest, std::fabs(p.x));
        Vector3 v = agent->velocity();
        v.y = 0;
        if (glm::length(v) > 1.0f && glm::dot(tr->forward(), glm::normalize(v)) > 0.95f) facedMotion = true;
        return agent->hasPath() && agent->remainingDistance() < 0.05f && glm::length(agent->velocity()) < 0.05f;
    });
    ASSERT_TRUE(ok) << "ended at " << tr->position().x << "," << tr->position().z;
    EXPECT_GT(widest, 5.0f);
    EXPECT_TRUE(facedMotion);
    EXPECT_LT(Vector::Distance(tr->position(), {0, 0, 5}), 0.2f);
    EXPECT_NEAR(tr->position().y, 0.0f, 0.25f);
}

TEST_F(NavTest, PathGoesRoundTheWallAndEndsAtTheTarget) {
    ASSERT_TRUE(NavMesh::Build(FloorWithWall()));
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_LT(Vector::Distance(path.corners.front(), {0, 0, -5}), 0.2f);
    EXPECT_LT(Vector::Distance(path.corners.back(), {0, 0, 5}), 0.2f);
    float length = 0, widest = 0;
    for (size_t i = 1; i < path.corners.size(); ++i) length += Vector::Distance(path.corners[i - 1], path.corners[i]);
    for (auto& c : path.corners) widest = std::max(widest, std::fabs(c.x));
    EXPECT_GT(length, 12.0f);
    EXPECT_GT(widest, 5.0f);

    // A target on an island out of reach gives a partial path to the nearest point of the floor,
    // and an agent sent there comes to rest at the end of that path: at the edge, not short of it.
    auto sources = FloorWithWall();
    sources.push_back(NavMeshBuildSource::Box({14, -0.5f, 0}, {4, 1, 4}));
    ASSERT_TRUE(NavMesh::Build(sources));
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {14, 0, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    EXPECT_NEAR(path.corners.back().x, 9.5f, 0.3f);
    NavMeshAgent* agent = MakeAgent({6, 0, -5});
    ASSERT_TRUE(agent->SetDestination({14, 0, 0}));
    ASSERT_TRUE(RunUntil([&] { return !agent->pathPending() && glm::length(agent->velocity()) < 0.01f && Time::time() > 1; }));
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathPartial);
    EXPECT_NEAR(agent->transform()->position().x, path.corners.back().x, 0.1f);
    EXPECT_LT(agent->remainingDistance(), 0.1f);
    Vector3 rest = agent->transform()->position();
    for (int i = 0; i < 30; ++i) {  // a chaser that keeps asking for the same target stays put
        EXPECT_TRUE(agent->SetDestination({14, 0, 0.1f * static_cast<float>(i % 3)}));
        Step();
    }
    EXPECT_LT(Vector::Distance(agent->transform()->position(), rest), 0.01f);

    // An end off the mesh gives no path.
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 60}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners.empty());
}

// The mesh is built in tiles of 16 m; paths must cross their seams as if there were none.
TEST_F(NavTest, LargeLevelIsTiledAndItsTilesJoin) {
    ASSERT_TRUE(NavMesh::Build({NavMeshBuildSource::Box({0, -0.5f, 0}, {100, 1, 100})}));
    EXPECT_EQ(NavMesh::tileCount(), 49);
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-45, 0, -40}, {45, 0, 40}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    float length = 0;
    for (size_t i = 1; i < path.corners.size(); ++i) length += Vector::Distance(path.corners[i - 1], path.corners[i]);
    EXPECT_NEAR(length, Vector::Distance(Vector3(-45, 0, -40), Vector3(45, 0, 40)), 0.5f);
    for (auto& c : path.corners) EXPECT_NEAR(c.y, 0.0f, 0.05f);
}

TEST_F(NavTest, NearestPointWithinTheDistanceAndNoneBeyond) {
    auto sources = FloorWithWall();
    sources.push_back(NavMeshBuildSource::Box({40, -0.5f, 0}, {6, 1, 6}));
    sources.back().area = 3;  // a separate pad in its own area
    ASSERT_TRUE(NavMesh::Build(sources));
    struct Case {
        const char* what;
        Vector3 from;
        float maxDistance;
        int mask;
        bool found;
        Vector3 at;
    };
    const Case cases[] = {
        {"on the floor", {3, 0, -4}, 10, NavMesh::AllAreas, true, {3, 0, -4}},
        {"8 above the floor", {3, 8, -4}, 10, NavMesh::AllAreas, true, {3, 0, -4}},
        {"exactly 10 above", {3, 10, -4}, 10, NavMesh::AllAreas, true, {3, 0, -4}},
        {"12 above the floor", {3, 12, -4}, 10, NavMesh::AllAreas, false, {}},
        // The walkable edge sits one agent radius in from the floor's edge at x = 10.
        {"beside the floor, in reach", {17, 0, 2}, 10, NavMesh::AllAreas, true, {9.5f, 0, 2}},
        {"beside the floor, too far", {21, 0, 2}, 10, NavMesh::AllAreas, false, {}},
        {"the pad by its area", {40, 2, 1}, 10, 1 << 3, true, {40, 0, 1}},
        {"the pad with its area masked out", {40, 2, 1}, 10, 1 << 0, false, {}},
        {"the floor with only the pad's area", {3, 1, -4}, 10, 1 << 3, false, {}},
        {"a negative distance", {3, 0, -4}, -1, NavMesh::AllAreas, false, {}},
    };
    for (const Case& c : cases) {
        NavMeshHit hit;
        bool found = NavMesh::SamplePosition(c.from, hit, c.maxDistance, c.mask);
        EXPECT_EQ(found, c.found) << c.what;
        EXPECT_EQ(hit.hit, c.found) << c.what;
        if (!found || !c.found) continue;
        EXPECT_LT(Vector::Distance(hit.position, c.at), 0.3f) << c.what;
        EXPECT_NEAR(hit.distance, Vector::Distance(c.from, hit.position), 1e-4f) << c.what;
        EXPECT_LE(hit.distance, c.maxDistance) << c.what;
    }
}

// Detour is right-handed: a floor that lies only at +Z must be found at +Z, a mesh wound the
// engine's way (clockwise from above) must be walkable, and a move toward +Z must go +Z.
TEST_F(NavTest, EngineCoordinatesSurviveTheTripThroughDetour) {
    // Clockwise seen from above: +Z is up the page, +X to the right.
    std::vector<Vector3> quad = {{-10, 0, 0}, {-10, 0, 20}, {10, 0, 20}, {10, 0, 0}};
    ASSERT_TRUE(NavMesh::Build({NavMeshBuildSource::Mesh(quad, {0, 1, 2, 0, 2, 3})}));
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({2, 0.5f, 5}, hit, 1, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.z, 5.0f, 0.05f);
    EXPECT_NEAR(hit.position.x, 2.0f, 0.05f);
    EXPECT_FALSE(NavMesh::SamplePosition({2, 0.5f, -5}, hit, 1, NavMesh::AllAreas));

    NavMeshAgent* agent = MakeAgent({0, 0, 3});
    ASSERT_TRUE(agent->SetDestination({0, 0, 12}));
    Run(30);
    EXPECT_GT(agent->velocity().z, 0.5f);
    EXPECT_NEAR(agent->velocity().x, 0.0f, 0.05f);
    EXPECT_GT(agent->transform()->position().z, 3.2f);
    EXPECT_GT(agent->transform()->forward().z, 0.95f);
    ASSERT_TRUE(RunUntil([&] { return Vector::Distance(agent->transform()->position(), {0, 0, 12}) < 0.1f; }));

    // Sent back the way it came, it turns no faster than its angular speed.
    agent->SetAngularSpeed(90);
    Vector3 facing = agent->transform()->forward();
    ASSERT_TRUE(agent->SetDestination({0, 0, 3}));
    Run(30);
    EXPECT_LT(agent->velocity().z, -0.5f);
    float turned = Vector::Angle(agent->transform()->forward(), facing);
    EXPECT_GT(turned, 40.0f);
    EXPECT_LT(turned, 45.5f);

    // The same quad wound the other way faces down: nothing to walk on.
    log.Clear();
    EXPECT_FALSE(NavMesh::Build({NavMeshBuildSource::Mesh(quad, {0, 2, 1, 0, 3, 2})}));
    EXPECT_TRUE(log.Contains("[NavMesh] The level has no walkable geometry; no navigation mesh."));
}

TEST_F(NavTest, AChaserReplansAsItsTargetMoves) {
    ASSERT_TRUE(NavMesh::Build(FloorWithWall()));
    struct Chaser : Behaviour {
        NavMeshAgent* agent = nullptr;
        Transform* target = nullptr;
        void Update() override { agent->SetDestination(target->position()); }
    };
    struct Runner : Behaviour {
        // Round the wall's far side: from behind it at (-8, 0, 6) to the near side at (8, 0, -6).
        void Update() override {
            float t = std::min(Time::time() / 6.0f, 1.0f);
            transform()->SetPosition({-8 + 16 * t, 0, 6 - 12 * t});
        }
    };
    GameObject* target = GameObject::Create("Player");
    target->AddComponent<Runner>();
    NavMeshAgent* agent = MakeAgent({-3, 0, -6}, "Zombie");
    agent->SetSpeed(5);
    auto* chaser = agent->gameObject()->AddComponent<Chaser>();
    chaser->agent = agent;
    chaser->target = target->transform();
    bool reachedFarSide = false;
    for (int i = 0; i < 60 * 10; ++i) {
        Step();
        if (agent->transform()->position().z > 1.0f) reachedFarSide = true;
    }
    EXPECT_TRUE(reachedFarSide);  // went round after the target while it was behind the wall
    EXPECT_LT(Vector::Distance(agent->transform()->position(), {8, 0, -6}), 0.6f);
}

TEST_F(NavTest, AgentOffTheMeshIsLoggedOnceAndStaysInert) {
    ASSERT_TRUE(NavMesh::Build(FloorWithWall()));
    NavMeshAgent* agent = MakeAgent({0, 0, 50}, "Zombie");
    const char* line = "[NavMeshAgent] Zombie is not on the navigation mesh; it stays where it is.";
    EXPECT_EQ(log.Count(line), 1);
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->SetDestination({0, 0, -5}));
    agent->SetVelocity({3, 0, 0});
    agent->SetIsStopped(true);
    agent->SetIsStopped(false);
    agent->Move({1, 0, 0});
    Run(60);
    EXPECT_EQ(log.Count(line), 1);
    EXPECT_EQ(agent->transform()->position(), Vector3(0, 0, 50));
    EXPECT_EQ(agent->velocity(), Vector3(0, 0, 0));
    EXPECT_FALSE(agent->hasPath());
    EXPECT_FALSE(agent->pathPending());
    EXPECT_EQ(agent->remainingDistance(), 0.0f);
    EXPECT_EQ(NavModule::Current().crowdAgentCount(), 0);
    EXPECT_EQ(NavModule::Current().registeredAgentCount(), 1);

    // Moved onto the mesh by code, it joins and walks.
    agent->transform()->SetPosition({-5, 0, -5});
    Step();
    ASSERT_TRUE(agent->isOnNavMesh());
    EXPECT_TRUE(agent->SetDestination({-5, 0, -8}));
    ASSERT_TRUE(RunUntil([&] { return Vector::Distance(agent->transform()->position(), {-5, 0, -8}) < 0.1f; }));
}

TEST_F(NavTest, LevelWithoutWalkableGeometryLeavesAgentsAndQueriesInert) {
    struct Case {
        const char* what;
        std::vector<NavMeshBuildSource> sources;
        const char* logLine;
    };
    NavMeshBuildSource nan = NavMeshBuildSource::Box({0, -0.5f, 0}, {20, 1, 20});
    nan.size.x = std::numeric_limits<float>::quiet_NaN();
    Case cases[] = {
        {"no sources", {}, "[NavMesh] The level has no walkable geometry; no navigation mesh."},
        {"only obstacles", {NavMeshBuildSource::Box({0, 0, 0}, {4, 4, 4}, true)},
         "[NavMesh] The level has no walkable geometry; no navigation mesh."},
        {"only walls", {NavMeshBuildSource::Mesh({{0, 0, 0}, {0, 3, 0}, {0, 3, 3}}, {0, 1, 2})},
         "[NavMesh] The level has no walkable geometry; no navigation mesh."},
        {"a mesh index out of range", {NavMeshBuildSource::Mesh({{0, 0, 0}, {0, 0, 9}, {9, 0, 0}}, {0, 1, 7})},
         "[NavMesh] Source 0 has index 7 outside its 3 vertices; skipped."},
        {"a corner that is not a number", {nan}, "[NavMesh] Source 0 has a corner that is not a number; skipped."},
    };
    NavMeshAgent* agent = MakeAgent({0, 0, 0}, "Ally");
    EXPECT_TRUE(log.Contains("[NavMeshAgent] Ally has no navigation mesh to walk on; it stays where it is."));
    for (Case& c : cases) {
        log.Clear();
        EXPECT_FALSE(NavMesh::Build(c.sources)) << c.what;
        EXPECT_TRUE(log.Contains(c.logLine)) << c.what;
        EXPECT_FALSE(NavMesh::isBuilt()) << c.what;
        NavMeshHit hit;
        EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 10, NavMesh::AllAreas)) << c.what;
        NavMeshPath path;
        EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 1}, path)) << c.what;
        EXPECT_FALSE(agent->SetDestination({5, 0, 5})) << c.what;
        EXPECT_FALSE(agent->Warp({1, 0, 1})) << c.what;
        Run(10);
        EXPECT_EQ(agent->transform()->position(), Vector3(0, 0, 0)) << c.what;
    }
    // A bad source among good ones is skipped and the rest still builds.
    log.Clear();
    auto sources = FloorWithWall();
    sources.push_back(NavMeshBuildSource::Mesh({{0, 0, 0}}, {0, 0}));
    EXPECT_TRUE(NavMesh::Build(sources));
    EXPECT_TRUE(log.Contains("[NavMesh] Source 2 has 2 indices, not a multiple of 3; skipped."));
    EXPECT_TRUE(agent->isOnNavMesh());  // the new mesh places the agents already enabled

    log.Clear();
    NavMeshBuildSettings bad;
    bad.cellSize = 0;
    EXPECT_FALSE(NavMesh::Build(FloorWithWall(), bad));
    EXPECT_TRUE(log.Contains("[NavMesh] Bad build settings: cell size must be in 0.05..2; no navigation mesh."));
    EXPECT_FALSE(agent->isOnNavMesh());
}

TEST_F(NavTest, StopVelocityAndStoppingDistance) {
    ASSERT_TRUE(NavMesh::Build(FloorWithWall()));
    NavMeshAgent* agent = MakeAgent({-8, 0, -8});
    ASSERT_TRUE(agent->SetDestination({8, 0, -8}));
    Run(60);
    ASSERT_GT(glm::length(agent->velocity()), 2.0f);

    // Stopped and its velocity zeroed, it halts at once and stays, keeping its destination.
    agent->SetIsStopped(true);
    agent->SetVelocity({0, 0, 0});
    Vector3 held = agent->transform()->position();
    Run(30);
    EXPECT_LT(Vector::Distance(agent->transform()->position(), held), 0.01f);
    EXPECT_TRUE(agent->hasPath());
    EXPECT_EQ(agent->destination(), Vector3(8, 0, -8));

    // Stopped without zeroing, it brakes by its acceleration instead of halting.
    agent->SetIsStopped(false);
    Run(60);
    float speed = glm::length(agent->velocity());
    ASSERT_GT(speed, 2.0f);
    agent->SetIsStopped(true);
    Step();
    EXPECT_GT(glm::length(agent->velocity()), speed - agent->acceleration() / 60 - 0.05f);
    Run(60);
    EXPECT_LT(glm::length(agent->velocity()), 0.01f);

    // With a stopping distance it comes to rest short of the destination.
    agent->SetStoppingDistance(3);
    agent->SetIsStopped(false);
    Run(30);
    ASSERT_TRUE(RunUntil([&] { return glm::length(agent->velocity()) < 0.01f; }));
    float left = Vector::Distance(agent->transform()->position(), {8, 0, -8});
    EXPECT_GT(left, 1.5f);
    EXPECT_LT(left, 3.05f);
    EXPECT_FALSE(agent->pathPending());

    // Warped away from its rest, it sets off for the same destination again.
    ASSERT_TRUE(agent->Warp({-8, 0, -8}));
    Run(30);
    EXPECT_GT(glm::length(agent->velocity()), 1.0f);
    ASSERT_TRUE(RunUntil([&] { return glm::length(agent->velocity()) < 0.01f; }));
    EXPECT_LT(Vector::Distance(agent->transform()->position(), {8, 0, -8}), 3.05f);
}

TEST_F(NavTest, WarpAndMovesByCodeKeepTheDestination) {
    ASSERT_TRUE(NavMesh::Build(FloorWithWall()));
    NavMeshAgent* agent = MakeAgent({-8, 0, -8});
    ASSERT_TRUE(agent->SetDestination({-8, 0, 8}));
    Run(20);
    ASSERT_TRUE(agent->Warp({8, 0, -8}));
    EXPECT_EQ(agent->transform()->position(), Vector3(8, 0, -8));
    EXPECT_LT(glm::length(agent->velocity()), 0.01f);
    EXPECT_FALSE(agent->Warp({8, 0, 40}));  // not near the mesh: stays
    EXPECT_TRUE(agent->isOnNavMesh());
    Run(20);
    EXPECT_GT(agent->transform()->position().z, -8.0f);  // heading for the old destination
    EXPECT_GT(std::fabs(agent->transform()->position().x), 7.0f);

    // Moved by an offset (root motion), along the surface and not through the wall.
    ASSERT_TRUE(agent->Warp({2, 0, -3}));
    agent->SetIsStopped(true);
    agent->Move({0, 0, 1});
    EXPECT_LT(Vector::Distance(agent->transform()->position(), {2, 0, -2}), 0.01f);
    agent->Move({0, 0, 4});
    EXPECT_LT(agent->transform()->position().z, -0.9f);  // wall face at -0.5, less the radius
    EXPECT_GT(agent->transform()->position().z, -1.3f);  // and a voxel of erosion
    agent->SetIsStopped(false);

    agent->transform()->SetPosition({-6, 0, 6});  // a move by code is a warp
    ASSERT_TRUE(RunUntil([&] { return Vector::Distance(agent->transform()->position(), {-8, 0, 8}) < 0.1f; }, 3));
}

// Detour hands a freed index to the next agent that joins; a handle from before must not
// read the newcomer.
TEST_F(NavTest, FreedCrowdSlotIsNotReadThroughAStaleAgent) {
    ASSERT_TRUE(NavMesh::Build(FloorWithWall()));
    NavMeshAgent* first = MakeAgent({-8, 0, -8}, "First");
    first->SetEnabled(false);
    NavMeshAgent* second = MakeAgent({8, 0, -8}, "Second");
    ASSERT_TRUE(second->SetDestination({8, 0, -2}));
    Run(30);
    ASSERT_GT(glm::length(second->velocity()), 1.0f);
    EXPECT_EQ(first->velocity(), Vector3(0, 0, 0));
    EXPECT_FALSE(first->isOnNavMesh());
    EXPECT_FALSE(first->SetDestination({-8, 0, -2}));
    EXPECT_EQ(first->transform()->position(), Vector3(-8, 0, -8));
    EXPECT_EQ(NavModule::Current().crowdAgentCount(), 1);

    first->SetEnabled(true);
    EXPECT_TRUE(first->isOnNavMesh());
    EXPECT_EQ(NavModule::Current().crowdAgentCount(), 2);
    Object::Destroy(second->gameObject());
    Step();
    EXPECT_EQ(NavModule::Current().crowdAgentCount(), 1);
    EXPECT_EQ(NavModule::Current().registeredAgentCount(), 1);
}

// Two agents walking head on along one line: the avoidance quality is each agent's own.
TEST_F(NavTest, AvoidanceQualityIsPerAgentAndNoneWalksStraightIntoTheOther) {
    ASSERT_TRUE(NavMesh::Build({NavMeshBuildSource::Box({0, -0.5f, 0}, {30, 1, 30})}));
    using Q = ObstacleAvoidanceType;
    struct Case {
        const char* what;
        Q a, b;
        bool pass;
    };
    const Case cases[] = {
        {"neither avoids: they stand nose to nose", Q::NoObstacleAvoidance, Q::NoObstacleAvoidance, false},
        {"low", Q::LowQualityObstacleAvoidance, Q::LowQualityObstacleAvoidance, true},
        {"medium, the default", Q::MedQualityObstacleAvoidance, Q::MedQualityObstacleAvoidance, true},
        {"high", Q::HighQualityObstacleAvoidance, Q::HighQualityObstacleAvoidance, true},
        {"one avoids the other", Q::NoObstacleAvoidance, Q::HighQualityObstacleAvoidance, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavMeshAgent* a = MakeAgent({-6, 0, 0}, "A");
        NavMeshAgent* b = MakeAgent({6, 0, 0}, "B");
        EXPECT_EQ(a->obstacleAvoidanceType(), Q::MedQualityObstacleAvoidance);
        a->SetObstacleAvoidanceType(c.a);
        b->SetObstacleAvoidanceType(c.b);
        ASSERT_TRUE(a->SetDestination({6, 0, 0}));
        ASSERT_TRUE(b->SetDestination({-6, 0, 0}));
        bool arrived = RunUntil([&] {
            return Vector::Distance(a->transform()->position(), {6, 0, 0}) < 0.2f &&
                   Vector::Distance(b->transform()->position(), {-6, 0, 0}) < 0.2f;
        }, 10);
        EXPECT_EQ(arrived, c.pass);
        if (!c.pass) {
            EXPECT_LT(a->transform()->position().x, 0.0f);
        }
        Object::DestroyImmediate(a->gameObject());
        Object::DestroyImmediate(b->gameObject());
    }
}

// A floor 20 m across with a 4 m strip of mud (area 1) in the middle of it, open at both ends:
// a walk across it either wades through or goes round by one end.
std::vector<NavMeshBuildSource> FloorWithMud() {
    auto part = [](float x0, float x1, float z0, float z1, int area) {
        auto s = NavMeshBuildSource::Box({(x0 + x1) / 2, -0.5f, (z0 + z1) / 2}, {x1 - x0, 1, z1 - z0});
        s.area = area;
        return s;
    };
    return {part(-10, -2, -10, 10, 0), part(2, 10, -10, 10, 0), part(-2, 2, -6, 6, 1), part(-2, 2, 6, 10, 0),
            part(-2, 2, -10, -6, 0)};
}

float Widest(const NavMeshPath& path) {
    float widest = 0;
    for (const Vector3& c : path.corners) widest = std::max(widest, std::fabs(c.z));
    return widest;
}

TEST_F(NavTest, AreaCostsSteerPathsAndAgentsRoundDearAreas) {
    ASSERT_TRUE(NavMesh::Build(FloorWithMud()));
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, path));
    EXPECT_LT(Widest(path), 0.5f);  // straight through at cost 1

    // A filter of the query's own: mud ten times as dear is worth the walk round.
    NavMeshQueryFilter filter;
    filter.SetAreaCost(1, 10);
    EXPECT_EQ(filter.GetAreaCost(1), 10.0f);
    ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, filter, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    EXPECT_GT(Widest(path), 5.5f);
    // Slightly dear mud is still the shorter way.
    filter.SetAreaCost(1, 1.2f);
    ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, filter, path));
    EXPECT_LT(Widest(path), 0.5f);
    // Mud left out of the mask: round it, whatever it costs.
    filter.areaMask = 1 << 0;
    ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, filter, path));
    EXPECT_GT(Widest(path), 5.5f);

    // The mesh-wide cost steers the agents, and the mask-taking query, and outlives a rebuild.
    NavMesh::SetAreaCost(1, 10);
    ASSERT_TRUE(NavMesh::Build(FloorWithMud()));
    EXPECT_EQ(NavMesh::GetAreaCost(1), 10.0f);
    ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, path));
    EXPECT_GT(Widest(path), 5.5f);
    NavMeshAgent* agent = MakeAgent({-6, 0, 0});
    ASSERT_TRUE(agent->SetDestination({6, 0, 0}));
    float widest = 0;
    ASSERT_TRUE(RunUntil([&] {
        widest = std::max(widest, std::fabs(agent->transform()->position().z));
        return Vector::Distance(agent->transform()->position(), {6, 0, 0}) < 0.2f;
    }));
    EXPECT_GT(widest, 5.5f);

    // Costs below 1 are raised to 1; areas outside 0..15 are refused.
    log.Clear();
    NavMesh::SetAreaCost(2, 0.5f);
    EXPECT_EQ(NavMesh::GetAreaCost(2), 1.0f);
    EXPECT_TRUE(log.Contains("[NavMesh] Area 2 cost 0.500000 is below 1 or not a number; using 1."));
    NavMesh::SetAreaCost(16, 3);
    EXPECT_TRUE(log.Contains("[NavMesh] Area 16 is outside 0..15; its cost is not set."));
    filter.SetAreaCost(-1, 3);
    EXPECT_EQ(filter.GetAreaCost(-1), 0.0f);
}

TEST_F(NavTest, BuildSettingsAndTheWorkTheyImplyAreBounded) {
    struct Case {
        const char* what;
        NavMeshBuildSettings settings;
        std::vector<NavMeshBuildSource> sources;
        const char* logLine;
    };
    auto with = [](auto change) {
        NavMeshBuildSettings s;
        change(s);
        return s;
    };
    const auto floor = [](float size) { return std::vector{NavMeshBuildSource::Box({0, -0.5f, 0}, {size, 1, size})}; };
    std::vector<NavMeshBuildSource> tower = floor(20);
    tower.push_back(NavMeshBuildSource::Box({0, 100, 0}, {2, 200, 2}, true));
    const Case cases[] = {
        {"a 200 m agent on 5 cm cells", with([](auto& s) { s.agentRadius = 200, s.cellSize = 0.05f; }), floor(20),
         "[NavMesh] Bad build settings: agent radius must be above 0 and at most 5; no navigation mesh."},
        {"cells finer than 5 cm", with([](auto& s) { s.cellSize = 0.01f; }), floor(20),
         "[NavMesh] Bad build settings: cell size must be in 0.05..2; no navigation mesh."},
        {"a huge climb", with([](auto& s) { s.agentClimb = 50; }), floor(20),
         "[NavMesh] Bad build settings: agent climb must be in 0..10; no navigation mesh."},
        {"the widest agent on the finest cells in the largest tiles",
         with([](auto& s) { s.agentRadius = 5, s.cellSize = 0.05f, s.tileSize = 1024; }), floor(20),
         "[NavMesh] Bad build settings: a tile would be 1230 cells across (the agent radius over the cell size sets "
         "its border), more than 1024; no navigation mesh."},
        {"a 2 km level on 10 cm cells", with([](auto& s) { s.cellSize = 0.1f, s.tileSize = 512; }), floor(2000),
         "[NavMesh] Bad build settings: the level needs 446054400 cells, more than 16777216; raise the cell size; no "
         "navigation mesh."},
        {"a 200 m tower on 2 cm layers", with([](auto& s) { s.cellHeight = 0.02f; }), tower,
         "[NavMesh] Bad build settings: the level is 10153 cells high, more than 8191; raise the cell height; no "
         "navigation mesh."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        EXPECT_FALSE(NavMesh::Build(c.sources, c.settings));
        EXPECT_TRUE(log.Contains(c.logLine)) << (log.Messages().empty() ? "" : log.Messages().back());
        EXPECT_FALSE(NavMesh::isBuilt());
    }
    // The limits themselves still build.
    EXPECT_TRUE(NavMesh::Build(floor(20), with([](auto& s) { s.agentRadius = 2, s.cellSize = 0.05f, s.tileSize = 256; })));
    const NavMeshBuildWork work = NavMesh::EstimateWork(NavMeshBuildSettings{}, {256, 10, 256});
    EXPECT_EQ(work.tiles, 256);
    EXPECT_EQ(work.tileCellsPerSide, 64 + 2 * 5);
}

}  // namespace
}  // namespace engine

