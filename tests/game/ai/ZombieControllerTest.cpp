// The figures on real frames: target choice, the chase and its requests, the attack's timing,
// the wake rule, hits, death and the pool, buffs and kill-all.
#include "game/ai/ZombieController.h"

#include <gmock/gmock.h>

#include "engine/core/LayerMask.h"
#include "game/ai/AnimationStateMachine.h"
#include "game/core/AnimatorConstants.h"
#include "engine/core/Time.h"
#include "game/content/WeaponSO.h"
#include "game/weapons/WeaponController.h"
#include "tests/game/ai/FigureWorld.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vector3;
using test::FigureSpec;
using test::FigureTemplate;

constexpr float kDt = 1.0f / 60;

class ZombieTest : public test::FigureWorld {
protected:
    engine::TemplatePtr zombie = FigureTemplate("Zombie");
    engine::TemplatePtr flat = FigureTemplate("Nextbot", {.animated = false});
    engine::TemplatePtr ally = FigureTemplate("Soldier", {.enemy = false});

    void Buff(ZombieController* z, BuffStyle style) {
        auto so = std::make_shared<WeaponSO>();
        so->buffStyle = style;
        EventDispatcher::Instance()->PostEvent(
            EventID::OnBuffByHit, MessageBuffByHit{z->gameObject(), {0, 1, -20}, z->transform()->position(), so});
    }
};

TEST_F(ZombieTest, EnemiesHuntThePlayerOnlyWhileNoAllyLivesAndAlliesHuntEnemies) {
    ZombieController* e = Spawn(zombie, {0, 0, 10});
    ZombieController* a = Spawn(ally, {5, 0, 10});
    e->ChooseTarget();
    a->ChooseTarget();
    EXPECT_EQ(e->target(), a->transform());
    EXPECT_EQ(a->target(), e->transform());

    // The ally dies: its hunter turns to the player; the ally, dead, hunts no one.
    Hit(a, 100);
    EXPECT_EQ(e->target(), player->transform());
    EXPECT_EQ(a->target(), nullptr);

    // The enemy dies too: a new ally finds no enemy.
    Hit(e, 100);
    ZombieController* lone = Spawn(ally, {8, 0, 10});
    lone->ChooseTarget();
    EXPECT_EQ(lone->target(), nullptr);
    EXPECT_EQ(ZombieController::IdleCount(), 1);
}

TEST_F(ZombieTest, AFigureWithoutATargetStandsAndOneFarAwayWalksUntilInRange) {
    ZombieController* z = Spawn(zombie, {0, 0, 10});
    Run(10);
    EXPECT_TRUE(z->Agent()->isStopped());
    EXPECT_EQ(z->CurrentState(), z->chaseState.get());
    EXPECT_TRUE(z->Anim()->GetCurrentAnimatorStateInfo(0).IsName("Idle"));

    z->SetTarget(player->transform());
    Run(5);
    EXPECT_FALSE(z->Agent()->isStopped());
    EXPECT_TRUE(z->Anim()->GetCurrentAnimatorStateInfo(0).IsName("Run"));
    const float before = glm::distance(z->transform()->position(), player->transform()->position());
    Run(60);
    EXPECT_LT(glm::distance(z->transform()->position(), player->transform()->position()), before - 2);

    // A target exactly at the chase range counts as in range.
    player->transform()->SetPosition(z->transform()->position() + Vector3(z->attackRange, 0, 0));
    Step();
    EXPECT_EQ(z->CurrentState(), z->attackState.get());
    EXPECT_TRUE(z->Agent()->isStopped());
}

TEST_F(ZombieTest, ADestinationIsAskedForAgainOnlyWhenTheTargetMovedMoreThanHalfAMetre) {
    ZombieController* z = Spawn(zombie, {0, 0, 15});
    z->SetTarget(player->transform());
    Step();
    const Vector3 first = z->Agent()->destination();
    EXPECT_LT(glm::distance(first, player->transform()->position()), 0.1f);
    for (auto [move, asksAgain] : {std::pair{Vector3(0.4f, 0, 0), false}, std::pair{Vector3(0.7f, 0, 0), true}}) {
        player->transform()->SetPosition(Vector3(0, 0, -20) + move);
        Step();
        EXPECT_EQ(glm::distance(z->Agent()->destination(), first) > 0.3f, asksAgain) << move.x;
    }
}

TEST_F(ZombieTest, AWakingCrowdAsksForItsPathsAFewAFrameOldestFirst) {
    std::vector<ZombieController*> crowd;
    for (int i = 0; i < 100; ++i) crowd.push_back(Spawn(zombie, {-20.0f + static_cast<float>(i % 20) * 2, 0, 5.0f + (i / 20) * 2}));
    Step();
    ASSERT_EQ(ZombieController::IdleCount(), 100);
    Hit(crowd[0], 0);  // a hit on an enemy wakes them all
    EXPECT_EQ(ZombieController::IdleCount(), 0);
    for (ZombieController* z : crowd) EXPECT_EQ(z->target(), player->transform());
    int left = 100;
    for (int frame = 0; frame < 3; ++frame) {
        Step();
        left -= ZombieController::kPathRequestsPerFrame;
        EXPECT_EQ(ZombieController::QueuedPathRequests(), left) << frame;
    }
    Step();
    EXPECT_EQ(ZombieController::QueuedPathRequests(), 0);
    // The first woken were served first.
    EXPECT_FALSE(crowd.front()->Agent()->isStopped());
}

TEST_F(ZombieTest, TheWakeRuleWakesOnlyOnAHitOnAnEnemy) {
    ZombieController* a = Spawn(ally, {0, 0, 10});
    ZombieController* e = Spawn(zombie, {4, 0, 10});
    Hit(a, 1);  // an ally hit: nobody wakes
    EXPECT_EQ(a->target(), nullptr);
    EXPECT_EQ(e->target(), nullptr);
    Hit(e, 1);
    EXPECT_EQ(a->target(), e->transform());
    EXPECT_EQ(e->target(), a->transform());
    EXPECT_FLOAT_EQ(a->healthCurrent, 19);
    EXPECT_FLOAT_EQ(e->healthCurrent, 19);
}

// Attack animations of 2 s and a blow at half: the blow lands after about a second of frames,
// and the figure goes back to the chase once the animation has played.
TEST_F(ZombieTest, TheBlowLandsAtTheTriggerFractionOfTheAnimationAndTheAttackEndsWithIt) {
    ZombieController* z = Spawn(zombie, {0, 0, -19});
    z->SetTarget(player->transform());
    Step();
    ASSERT_EQ(z->CurrentState(), z->attackState.get());
    const float start = engine::Time::time();
    float blowAt = -1, backAt = -1;
    for (int i = 0; i < 200 && backAt < 0; ++i) {
        Step();
        if (blowAt < 0 && HitsOn(player) > 0) blowAt = engine::Time::time() - start;
        if (z->CurrentState() == z->chaseState.get()) backAt = engine::Time::time() - start;
    }
    EXPECT_NEAR(blowAt, test::kAttackLength * z->triggerForAttack, 3 * kDt);
    EXPECT_NEAR(backAt, test::kAttackLength, 3 * kDt);
    EXPECT_EQ(HitsOn(player), 1);
    EXPECT_FLOAT_EQ(hits.back().damage, z->attackStart);
    EXPECT_LT(hits.back().attackPosition.y, 0) << "a blow has no hit point";

    // Without an animator the attack lasts 1.5 s.
    ZombieController* f = Spawn(flat, {1, 0, -19});
    f->SetTarget(player->transform());
    Step();
    ASSERT_EQ(f->CurrentState(), f->attackState.get());
    EXPECT_FLOAT_EQ(f->attackState->AttackLength(), ZombieAttackFS::kLengthWithoutAnimator);
}

TEST_F(ZombieTest, ABlowAtATargetThatSteppedOutOfRangeMisses) {
    ZombieController* z = Spawn(zombie, {0, 0, -19});
    z->SetTarget(player->transform());
    Step();
    ASSERT_EQ(z->CurrentState(), z->attackState.get());
    player->transform()->SetPosition({0, 0, -24});
    Run(70);
    EXPECT_EQ(HitsOn(player), 0);
}

TEST_F(ZombieTest, DeathIsPostedOnceOnDeadBodyAndTheBodyGoesBackToThePoolThreeSecondsLater) {
    ZombieController* z = Spawn(zombie, {0, 0, 10});
    z->healthCurrent = 3;
    Hit(z, 9);
    Hit(z, 9);
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0], z->gameObject());
    EXPECT_TRUE(z->isDead);
    EXPECT_EQ(z->CurrentState(), z->deadState.get());
    EXPECT_EQ(engine::LayerMask::LayerToName(z->gameObject()->layer()), "DeadBody");
    EXPECT_TRUE(enemies->zombies.Empty()) << "the dead leave their list at once";
    EXPECT_TRUE(z->Anim()->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    Step();
    EXPECT_TRUE(z->Anim()->GetCurrentAnimatorStateInfo(0).IsName("Death"));

    Run(static_cast<int>(2.9f / kDt));
    EXPECT_TRUE(ObjectPool::IsSpawned(z->gameObject()));
    Run(10);
    EXPECT_FALSE(ObjectPool::IsSpawned(z->gameObject()));
    EXPECT_FALSE(z->gameObject()->activeSelf());

    // Spawned again: a new life on the figure layer, at full health.
    ZombieController* again = Spawn(zombie, {0, 0, 10});
    EXPECT_EQ(again, z);
    EXPECT_FALSE(again->isDead);
    EXPECT_FLOAT_EQ(again->healthCurrent, again->healthStart);
    EXPECT_EQ(again->gameObject()->layer(), GameLayers::kFigure);
}

TEST_F(ZombieTest, ABodyTakenBackEarlyAndSpawnedAgainIsNotRecycledByItsLastDeath) {
    ZombieController* z = Spawn(zombie, {0, 0, 10});
    Hit(z, 100);
    Run(60);
    ObjectPool::RecycleAll(zombie);  // a new battle's load
    Step();
    ZombieController* again = Spawn(zombie, {0, 0, 10});
    ASSERT_EQ(again, z);
    Run(static_cast<int>(2.5f / kDt));
    EXPECT_TRUE(again->gameObject()->activeSelf());
    EXPECT_TRUE(ObjectPool::IsSpawned(again->gameObject()));
}

// A figure from the pool forgets its last life: whom it hunted (now back in the pool) and its
// immortality.
TEST_F(ZombieTest, InitForgetsTheTargetAndTheImmortality) {
    ZombieController* a = Spawn(ally, {0, 0, 10});
    ZombieController* e = Spawn(zombie, {4, 0, 10});
    a->ChooseTarget();
    e->ChooseTarget();
    Buff(e, BuffStyle::Immortality);
    ASSERT_TRUE(e->isImmortal);
    ObjectPool::Recycle(a->gameObject());
    Step();
    // Its target in the pool counts as none, and the hunter stops.
    EXPECT_EQ(e->target(), nullptr);
    Run(3);
    EXPECT_TRUE(e->Agent()->isStopped());

    ObjectPool::Recycle(e->gameObject());
    Step();
    ZombieController* back = Spawn(zombie, {4, 0, 10});
    ASSERT_EQ(back, e);
    EXPECT_FALSE(back->isImmortal);
    EXPECT_FALSE(back->fxImmortal->activeSelf());
    EXPECT_EQ(back->target(), nullptr);
    Hit(back, 100);
    EXPECT_TRUE(back->isDead);
}

TEST_F(ZombieTest, AnImmortalFigureIgnoresEveryHitUntilItsTimeIsUp) {
    ZombieController* z = Spawn(zombie, {0, 0, 10});
    Buff(z, BuffStyle::Immortality);
    EXPECT_TRUE(z->fxImmortal->activeSelf());
    Hit(z, ZombieController::kLethalDamage);
    EventDispatcher::Instance()->PostEvent(EventID::OnUIKillAll);
    EXPECT_FALSE(z->isDead);
    EXPECT_FLOAT_EQ(z->healthCurrent, z->healthStart);
    Run(static_cast<int>((z->totalTimeForImmortal + 0.1f) / kDt));
    EXPECT_FALSE(z->isImmortal);
    EXPECT_FALSE(z->fxImmortal->activeSelf());
    Hit(z, ZombieController::kLethalDamage);
    EXPECT_TRUE(z->isDead);
}

TEST_F(ZombieTest, EveryBuffDoesItsOwnThing) {
    struct Case {
        BuffStyle style;
        float scaleBefore, scaleAfter;  // animated figures
    };
    for (Case c : {Case{BuffStyle::MinScale, 1, 0.5f}, Case{BuffStyle::MinScale, 0.5f, 0.5f},
                   Case{BuffStyle::MaxScale, 1, 1.5f}, Case{BuffStyle::MaxScale, 3, 3}}) {
        ZombieController* z = Spawn(zombie, {0, 0, 10});
        z->scale = c.scaleBefore;
        Buff(z, c.style);
        EXPECT_FLOAT_EQ(z->scale, c.scaleAfter) << static_cast<int>(c.style) << " from " << c.scaleBefore;
        EXPECT_FLOAT_EQ(z->attackRange, z->originAttackRange * c.scaleAfter);
        EXPECT_FLOAT_EQ(z->chaseState->attackRange, z->originAttackRange) << "the chase keeps its range";
        Run(40);
        EXPECT_NEAR(z->transform()->localScale().x, c.scaleAfter * z->originScale, 1e-3f);
        ObjectPool::Recycle(z->gameObject());
        Step();
    }
    // A flat figure keeps its size and its blow's range.
    ZombieController* f = Spawn(flat, {2, 0, 10});
    Buff(f, BuffStyle::MaxScale);
    EXPECT_FLOAT_EQ(f->scale, 1);
    EXPECT_FLOAT_EQ(f->attackRange, f->originAttackRange);

    ZombieController* z = Spawn(zombie, {0, 0, 10});
    Buff(z, BuffStyle::Resurrection);
    EXPECT_FLOAT_EQ(z->healthStart, 120);
    EXPECT_FLOAT_EQ(z->healthCurrent, 120);
    Buff(z, BuffStyle::Death);
    EXPECT_TRUE(z->isDead);
    // A buff aimed at another figure, or of no style, changes nothing.
    Buff(f, BuffStyle::None);
    EXPECT_FALSE(f->isDead);
    EXPECT_FLOAT_EQ(f->healthCurrent, f->healthStart);

    // Resurrection raised the template's start health for the figure's next lives.
    Run(200);
    ZombieController* again = Spawn(zombie, {0, 0, 10});
    ASSERT_EQ(again, z);
    EXPECT_FLOAT_EQ(again->healthCurrent, 120);
}

TEST_F(ZombieTest, KillAllKillsEveryMortalFigureInThatFrame) {
    std::vector<ZombieController*> all;
    for (int i = 0; i < 30; ++i) all.push_back(Spawn(i % 3 ? zombie : ally, {-15.0f + i, 0, 10}));
    Buff(all[1], BuffStyle::Immortality);
    hits.clear();
    EventDispatcher::Instance()->PostEvent(EventID::OnUIKillAll);
    int dead = 0;
    for (ZombieController* z : all) dead += z->isDead;
    EXPECT_EQ(dead, 29);
    EXPECT_EQ(deaths.size(), 29u);
    EXPECT_EQ(hits.size(), 30u) << "one lethal hit each, the immortal's too";
    EXPECT_EQ(enemies->zombies.Count(), 1);
    EXPECT_TRUE(allies->soliders.Empty());
}

// The reaction states the controller leaves to others: a hit animation for a while, and a
// knockdown that lasts until the animation clears "IsKnocking" as it leaves the state.
TEST_F(ZombieTest, TheHitAndKnockdownStatesPlayTheirAnimationsAndEnd) {
    auto shipped = std::make_shared<engine::Template>("Shipped", [](GameObject& g) {
        g.AddComponent<engine::NavMeshAgent>();
        auto* a = g.AddComponent<engine::Animator>(engine::AnimatorController::Load("animators/zombie"));
        a->AddStateBehaviour<ASMResetBool>("KnockDown", std::vector<std::string>{}, std::vector<std::string>{"IsKnocking"});
        g.AddComponent<ZombieController>()->EditorConfig();
    });
    // Running, then hit: from then on without a target, so its own chase only keeps it still
    // while a machine of the test's runs the reactions.
    ZombieController* z = Spawn(shipped, {0, 0, 10});
    z->SetTarget(player->transform());
    Run(5);
    ASSERT_FALSE(z->Agent()->isStopped());
    z->SetTarget(static_cast<engine::Transform*>(nullptr));
    engine::Animator* a = z->Anim();
    FiniteStateMachine machine;
    ZombieHitFS hit(z, &machine, 0.5f);
    int done = 0;
    hit.OnDone = [&] { ++done; };
    machine.Initialize(&hit);
    EXPECT_TRUE(z->Agent()->isStopped());
    Run(2);
    const auto info = a->GetCurrentAnimatorStateInfo(0), next = a->GetNextAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Hit1") || info.IsName("Hit2") || next.IsName("Hit1") || next.IsName("Hit2"));
    for (int i = 0; i < 40; ++i) machine.CurrentState()->DoUpdate(), Step();
    EXPECT_EQ(done, 1);

    ZombieKnockdownFS knock(z, &machine);
    knock.OnDone = [&] { ++done; };
    machine.ChangeState(&knock);
    EXPECT_TRUE(a->GetBool(AnimatorConstants::isKnocking));
    int frames = 0;
    while (!knock.isDone && frames < 600) {
        machine.CurrentState()->DoUpdate();
        Step();
        ++frames;
    }
    EXPECT_TRUE(knock.isDone);
    EXPECT_EQ(done, 2);
    // The knockdown lasts its clip (2.5 s) and the blend out of it.
    EXPECT_NEAR(frames * kDt, 2.5f, 0.4f);
}

}  // namespace
}  // namespace game
