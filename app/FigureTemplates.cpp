// Figure templates: the catalog's zombies, nextbots and allies, and the player's nextbots.
#include "app/FigureTemplates.h"

#include <cmath>
#include <map>
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Addressables.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/FigureRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"
#include "game/ai/AnimationHelper.h"
#include "game/ai/AnimationStateMachine.h"
#include "game/ai/FigurePoser.h"
#include "game/ai/ZombieController.h"
#include "game/audio/AnimationSounds.h"
#include "game/content/GameContent.h"
#include "game/content/PlayerNextbots.h"
#include "game/core/GameLayers.h"

namespace app {

using engine::Color;
using engine::GameObject;
using engine::TemplatePtr;
using engine::Vector3;

namespace {

enum class Kind { Zombie, Nextbot, Ally };

// How one catalog figure plays and looks. Speeds in m/s, ranges in metres.
struct FigureDef {
    const char* id;
    const char* address;
    Kind kind;
    float speed, range, health, damage;
    Color skin, shirt, trousers, shoes;
    float build = 1;       // overall size
    float thickness = 0.14f;  // limbs
    // Nextbots: the placeholder face's mouth (0 grin, 1 stare, 2 scream, 3 shadow).
    int face = 0;
};

const FigureDef kFigures[] = {
    {"enemy_walker", "Enemies/Zombie_Walker", Kind::Zombie, 2.6f, 1.6f, 20, 5,
     {0.55f, 0.65f, 0.42f}, {0.42f, 0.33f, 0.52f}, {0.25f, 0.34f, 0.47f}, {0.23f, 0.18f, 0.14f}},
    {"enemy_runner", "Enemies/Zombie_Runner", Kind::Zombie, 5.4f, 1.5f, 14, 4,
     {0.72f, 0.73f, 0.47f}, {0.75f, 0.27f, 0.17f}, {0.33f, 0.35f, 0.37f}, {0.85f, 0.83f, 0.77f}, 0.97f, 0.11f},
    {"enemy_brute", "Enemies/Zombie_Brute", Kind::Zombie, 2.0f, 2.2f, 60, 12,
     {0.45f, 0.55f, 0.38f}, {0.3f, 0.3f, 0.3f}, {0.22f, 0.2f, 0.17f}, {0.15f, 0.12f, 0.1f}, 1.3f, 0.2f},
    {"nextbot_grin", "Nextbots/Nextbot_Grin", Kind::Nextbot, 6.0f, 1.8f, 30, 10, {0.95f, 0.85f, 0.3f}, {}, {}, {}, 1, 0, 0},
    {"nextbot_stare", "Nextbots/Nextbot_Stare", Kind::Nextbot, 4.0f, 1.8f, 40, 8, {0.85f, 0.85f, 0.9f}, {}, {}, {}, 1, 0, 1},
    {"nextbot_scream", "Nextbots/Nextbot_Scream", Kind::Nextbot, 7.5f, 1.8f, 24, 12, {0.95f, 0.5f, 0.45f}, {}, {}, {}, 1, 0, 2},
    {"nextbot_shadow", "Nextbots/Nextbot_Shadow", Kind::Nextbot, 5.0f, 1.8f, 36, 10, {0.18f, 0.16f, 0.22f}, {}, {}, {}, 1, 0, 3},
    {"ally_soldier", "Allies/Ally_Soldier", Kind::Ally, 4.5f, 1.8f, 40, 6,
     {0.85f, 0.67f, 0.5f}, {0.33f, 0.4f, 0.25f}, {0.28f, 0.33f, 0.22f}, {0.15f, 0.13f, 0.1f}, 1.05f, 0.15f},
    {"ally_medic", "Allies/Ally_Medic", Kind::Ally, 4.2f, 1.8f, 50, 4,
     {0.76f, 0.56f, 0.42f}, {0.92f, 0.92f, 0.9f}, {0.75f, 0.1f, 0.12f}, {0.2f, 0.2f, 0.22f}, 0.98f, 0.13f},
};

// The figures' sizes: the agent, the box the shots hit.
constexpr float kAgentRadius = 0.4f;
constexpr float kHumanHeight = 1.85f;
constexpr float kFlatHeight = 2.4f, kFlatWidth = 1.8f;

const FigureDef* Find(std::string_view id) {
    for (const FigureDef& d : kFigures)
        if (id == d.id) return &d;
    return nullptr;
}

engine::Quaternion Rz(float deg) { return glm::angleAxis(glm::radians(deg), Vector3(0, 0, 1)); }

// A red crackle round the body while the figure is immortal.
void AddImmortalityEffect(GameObject& g, float height) {
    static const auto material = [] {
        auto m = engine::Material::CreateUnlitTransparent(Color(1, 0.15f, 0.1f));
        m->emission = Color(1, 0.2f, 0.1f);
        return m;
    }();
    GameObject* fx = GameObject::Create("FX_Electricity_Red", g.transform());
    fx->transform()->SetLocalPosition({0, height * 0.5f, 0});
    auto* ps = fx->AddComponent<engine::ParticleSystem>();
    ps->main.duration = 1;
    ps->main.startLifetime = 0.2f;
    ps->main.startSpeed = 2;
    ps->main.startSize = 0.07f;
    ps->main.startColor = Color(1, 0.2f, 0.15f);
    ps->main.maxParticles = 48;
    ps->emission.rateOverTime = 120;
    ps->shape.angle = 90;
    ps->shape.radius = height * 0.35f;
    ps->fadeOut = true;
    ps->material = material;
    fx->SetActive(false);
}

// What every figure has on its root: the side's tag, the figure layer, the agent, a kinematic
// body and the box the shots hit (hits name the collider's own object: the root).
engine::NavMeshAgent* AddBody(GameObject& g, const FigureDef& d, float width, float height, float depth) {
    if (d.kind != Kind::Ally) g.SetTag(std::string(game::GameLayers::kEnemyTag));
    g.SetLayer(game::GameLayers::kFigure);
    auto* agent = g.AddComponent<engine::NavMeshAgent>();
    agent->SetRadius(kAgentRadius);
    agent->SetHeight(height);
    agent->SetSpeed(d.speed);
    agent->SetAcceleration(14);
    agent->SetAngularSpeed(540);
    // The crowd keeps figures apart; the cheapest steering is enough for a horde.
    agent->SetObstacleAvoidanceType(engine::ObstacleAvoidanceType::LowQualityObstacleAvoidance);
    auto* body = g.AddComponent<engine::Rigidbody>();
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    auto* box = g.AddComponent<engine::BoxCollider>();
    box->SetSize({width, height, depth});
    box->SetCenter({0, height * 0.5f, 0});
    return agent;
}

// Steps, blows and deaths from the animation events; zombies and nextbots groan now and then
// besides (their clips have no groan of their own).
void AddSounds(GameObject& g, const FigureDef& d) {
    auto* sounds = g.AddComponent<game::AnimationSounds>();
    if (d.kind != Kind::Ally) {
        sounds->groanMin = 6;
        sounds->groanMax = 14;
    }
}

game::ZombieController* AddController(GameObject& g, const FigureDef& d, engine::NavMeshAgent* agent, float height) {
    AddImmortalityEffect(g, height);
    auto* z = g.AddComponent<game::ZombieController>();
    z->maxSpeed = d.speed;
    z->attackRange = d.range;
    z->healthStart = d.health;
    z->attackStart = d.damage;
    // The attack animations' blow lands at this fraction (their "OnAttackHit" events too).
    z->triggerForAttack = 0.45f;
    z->agent = agent;
    z->sizeY = height;
    z->fxImmortal = g.transform()->Find("FX_Electricity_Red")->gameObject();
    z->EditorConfig();
    return z;
}

// Which colour each bone's parts take on a figure without a look.
const engine::MaterialPtr& PartMaterial(std::string_view bone, const engine::MaterialPtr& skin,
                                        const engine::MaterialPtr& shirt, const engine::MaterialPtr& trousers,
                                        const engine::MaterialPtr& shoes) {
    if (bone == "Head" || bone.ends_with("Hand") || bone.ends_with("LowerArm")) return skin;
    if (bone.ends_with("Foot") || bone.ends_with("Toes")) return shoes;
    if (bone == "Hips" || bone.ends_with("Leg")) return trousers;
    return shirt;
}

engine::Transform* FindBone(engine::Transform* t, std::string_view name) {
    if (t->gameObject()->name() == name) return t;
    for (engine::Transform* c : t->children())
        if (engine::Transform* found = FindBone(c, name)) return found;
    return nullptr;
}

// The animator's humanoid bones moved to where the look puts its bones, and the look's other
// bones (the neck) added under theirs: the animator's bones (hips and head for the damage
// numbers) are the ones the parts hang on.
void FitBones(GameObject& g, const game::FigureLook& look) {
    struct Rest {
        Vector3 position;
        engine::Quaternion rotation;
    };
    std::map<std::string, Rest, std::less<>> model;
    for (const game::FigureBone& b : look.bones) {
        const engine::Quaternion turn = engine::Quaternions::Euler(b.rotation);
        Rest r{b.position, turn};
        if (auto p = model.find(b.parent); !b.parent.empty() && p != model.end())
            r = {p->second.position + p->second.rotation * b.position, p->second.rotation * turn};
        model[b.name] = r;
    }
    engine::Transform* root = g.transform();
    for (const game::FigureBone& b : look.bones) {
        engine::Transform* t = FindBone(root, b.name);
        if (!t) {
            engine::Transform* parent = b.parent.empty() ? nullptr : FindBone(root, b.parent);
            t = GameObject::Create(b.name, parent ? parent : root)->transform();
            t->gameObject()->SetLayer(g.layer());
        }
        // Parents are fitted first, so the parent's pose is the look's already.
        engine::Transform* parent = t->parent();
        Rest p{{0, 0, 0}, engine::Quaternions::identity};
        if (parent && parent != root)
            if (auto it = model.find(parent->gameObject()->name()); it != model.end()) p = it->second;
        const Rest& want = model[b.name];
        const engine::Quaternion inv = glm::inverse(p.rotation);
        t->SetLocalPositionAndRotation(inv * (want.position - p.position), inv * want.rotation);
    }
}

// The look's parts on their bones, one material per colour of the look (glowing ones unlit).
void AddLookParts(engine::FigureRenderer& figure, GameObject& g, const game::FigureLook& look,
                  std::vector<std::pair<engine::Color, engine::MaterialPtr>>& materials) {
    auto materialOf = [&](const game::FigurePartLook& part) {
        const engine::Color c = part.glow ? engine::Color(part.color.r, part.color.g, part.color.b, 2) : part.color;
        for (auto& [colour, m] : materials)
            if (colour == c) return m;
        auto m = engine::Material::Create(part.color);
        if (part.glow) {
            m->lit = false;
            m->emission = part.color;
        }
        m->name = look.id + "/" + std::to_string(materials.size());
        materials.emplace_back(c, m);
        return m;
    };
    figure.parts.clear();
    engine::Transform* root = g.transform();
    for (const game::FigurePartLook& part : look.parts) {
        engine::Transform* bone = FindBone(root, part.bone);
        if (!bone) continue;
        engine::FigurePart made;
        made.bone = bone;
        made.material = materialOf(part);
        if (!part.to.empty()) {
            // A limb from the bone to another, built as the renderer builds limbs from a hierarchy.
            engine::Transform* to = FindBone(root, part.to);
            if (!to) continue;
            const Vector3 local = glm::inverse(bone->rotation()) * (to->position() - bone->position());
            const float length = glm::length(local), width = part.size.x;
            if (length < 1e-4f) continue;
            made.shape = engine::PrimitiveType::Capsule;
            made.offset = local * 0.5f;
            made.rotation = engine::Quaternions::FromToRotation(engine::Vectors::up, local / length);
            made.size = {width, (length + width) / 2, width};
        } else {
            made.offset = part.offset;
            made.rotation = engine::Quaternions::Euler(part.rotation);
            switch (part.shape) {
                case game::FigureShape::Box:
                    made.shape = engine::PrimitiveType::Box;
                    made.size = part.size;
                    break;
                case game::FigureShape::Sphere:
                    made.shape = engine::PrimitiveType::Sphere;
                    made.size = part.size;
                    break;
                case game::FigureShape::Capsule:
                    // The unit capsule is 2 tall: a look's capsule is its length along Y.
                    made.shape = engine::PrimitiveType::Capsule;
                    made.size = {part.size.x, part.size.y / 2, part.size.x};
                    break;
            }
        }
        figure.parts.push_back(made);
    }
}

TemplatePtr Humanoid(const FigureDef& d) {
    auto controller = engine::AnimatorController::Load(d.kind == Kind::Ally ? "animators/soldier" : "animators/zombie");
    const auto looks = game::GameContent::Looks();
    const game::FigureLook* found = looks->Find(d.id);
    const bool hasLook = found && found->kind == game::FigureKind::Humanoid && !found->parts.empty();
    const game::FigureLook look = hasLook ? *found : game::FigureLook{};
    // Without a look: the animator's own bones in the definition's colours.
    auto skin = engine::Material::Create(d.skin), shirt = engine::Material::Create(d.shirt),
         trousers = engine::Material::Create(d.trousers), shoes = engine::Material::Create(d.shoes);
    auto lookMaterials = std::make_shared<std::vector<std::pair<Color, engine::MaterialPtr>>>();
    const FigureDef def = d;
    const float scale = hasLook ? look.scale : def.build;
    return std::make_shared<engine::Template>(d.address, [=](GameObject& g) {
        // A look has its size in its bones already; the definition's build scales the figure.
        if (!hasLook) g.transform()->SetLocalScale(Vector3(def.build));
        const float height = kHumanHeight * (hasLook ? scale : 1.0f);
        engine::NavMeshAgent* agent = AddBody(g, def, 0.6f * (hasLook ? scale : 1.0f), height, 0.45f);
        auto* anim = g.AddComponent<engine::Animator>(controller);
        anim->AddStateBehaviour<game::ASMResetBool>("KnockDown", std::vector<std::string>{},
                                                    std::vector<std::string>{"IsKnocking"});
        auto* figure = g.AddComponent<engine::FigureRenderer>(shirt);
        figure->SetRoot(anim->GetBoneTransform(engine::HumanBodyBones::Hips));
        if (hasLook) {
            FitBones(g, look);
            AddLookParts(*figure, g, look, *lookMaterials);
        } else {
            // The bones are built with the arms out; the figure stands with them down.
            if (engine::Transform* l = anim->GetBoneTransform(engine::HumanBodyBones::LeftUpperArm)) l->SetLocalRotation(Rz(90));
            if (engine::Transform* r = anim->GetBoneTransform(engine::HumanBodyBones::RightUpperArm)) r->SetLocalRotation(Rz(-90));
            figure->BuildFromHierarchy(def.thickness, def.thickness * 1.6f);
            for (engine::FigurePart& part : figure->parts)
                if (part.bone) {
                    const std::string& bone = part.bone->gameObject()->name();
                    part.material = PartMaterial(bone, skin, shirt, trousers, shoes);
                    if (bone == "Head") part.size *= 1.35f;
                }
        }
        figure->boundingRadius = 1.4f * scale;
        g.AddComponent<game::AnimationHelper>();
        AddSounds(g, def);
        auto* poser = g.AddComponent<game::FigurePoser>();
        poser->reach = def.kind == Kind::Zombie;
        poser->stride = def.speed > 4 ? 1.25f : 1.0f;
        AddController(g, def, agent, height);
    });
}

void Disc(engine::Texture2D& t, float cx, float cy, float rx, float ry, Color c) {
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) {
            const float dx = (static_cast<float>(x) - cx) / rx, dy = (static_cast<float>(y) - cy) / ry;
            if (dx * dx + dy * dy <= 1) t.SetPixel(x, y, c);
        }
}

// A face to stand in until the face pictures are shipped: a round head, two eyes and a mouth.
engine::SpritePtr PlaceholderFace(const FigureDef& d) {
    constexpr int n = 128;
    auto t = engine::Texture2D::Create(n, n, std::vector<uint8_t>(n * n * 4, 0));
    const float c = n / 2.0f;
    Disc(*t, c, c, 60, 60, d.skin);
    const Color eye = d.face == 3 ? Color(1, 0.1f, 0.1f) : Color::White();
    const float eyeR = d.face == 1 ? 17 : 11;
    for (float side : {-1.0f, 1.0f}) {
        Disc(*t, c + side * 22, c + 16, eyeR, eyeR, eye);
        if (d.face != 3) Disc(*t, c + side * 22, c + 14, eyeR * 0.45f, eyeR * 0.45f, Color::Black());
    }
    switch (d.face) {
        case 0:  // a wide grin with teeth
            Disc(*t, c, c - 18, 38, 16, Color::Black());
            Disc(*t, c, c - 12, 32, 8, Color::White());
            break;
        case 1: Disc(*t, c, c - 24, 12, 3, Color::Black()); break;
        case 2: Disc(*t, c, c - 24, 14, 22, Color(0.2f, 0, 0)); break;
        default: Disc(*t, c, c - 26, 20, 4, Color(0.6f, 0, 0)); break;
    }
    t->Apply();
    t->wrapMode = engine::TextureWrapMode::Clamp;
    t->name = std::string(d.id) + "/face";
    auto s = engine::Sprite::Create(t, static_cast<float>(n) / kFlatHeight);
    s->name = t->name;
    return s;
}

// How big a flat figure is and how far it floats: the look's, else a stand-in's.
struct FlatLook {
    engine::SpritePtr face;
    float width = kFlatWidth, height = kFlatHeight, lift = 0;
};

// The face picture the look names when it is shipped, else a drawn stand-in.
FlatLook FlatLookOf(const FigureDef& d) {
    FlatLook out;
    const game::FigureLook* look = game::GameContent::Looks()->Find(d.id);
    if (look && look->kind == game::FigureKind::Billboard) {
        out.face = engine::ui::Sprites::Find(look->face);
        out.width = look->width;
        out.height = look->height;
        out.lift = look->lift;
    }
    if (!out.face) out.face = PlaceholderFace(d);
    return out;
}

TemplatePtr Flat(const FigureDef& d, const FlatLook& look, std::string address) {
    const FigureDef def = d;
    return std::make_shared<engine::Template>(address, [=](GameObject& g) {
        const float top = look.height + look.lift;
        engine::NavMeshAgent* agent = AddBody(g, def, std::max(0.6f, look.width * 0.8f), top, 0.3f);
        GameObject* sprite = GameObject::Create("Sprite", g.transform());
        sprite->transform()->SetLocalPosition({0, look.lift + look.height * 0.5f, 0});
        auto* sr = sprite->AddComponent<engine::SpriteRenderer>();
        sr->SetSprite(look.face);
        sr->SetSize({look.width, look.height});
        sr->SetBillboard(engine::Billboard::Vertical);
        sr->castShadows = true;
        AddSounds(g, def);
        game::ZombieController* z = AddController(g, def, agent, top);
        z->spr = sr;
    });
}

struct Registered {
    std::vector<std::string> addresses;
};
Registered& State() {
    static Registered r;
    return r;
}
engine::ResetHook resetRegistered{[] { State() = Registered{}; }};

}  // namespace

TemplatePtr BuildFigureTemplate(std::string_view itemId) {
    const FigureDef* d = Find(itemId);
    if (!d) return nullptr;
    return d->kind == Kind::Nextbot ? Flat(*d, FlatLookOf(*d), d->address) : Humanoid(*d);
}

void RegisterFigureTemplates() {
    Registered& r = State();
    if (!r.addresses.empty()) return;
    for (const FigureDef& d : kFigures) {
        engine::Addressables::RegisterTemplate(d.address, BuildFigureTemplate(d.id));
        r.addresses.emplace_back(d.address);
    }
    for (const game::PlayerNextbot& bot : game::PlayerNextbots::Install(*game::GameContent::Items())) {
        FigureDef d{"", "", Kind::Nextbot, bot.speed, 1.8f, bot.health, bot.damage, {}, {}, {}, {}};
        const std::string address = *bot.item->templatePath;
        FlatLook look;
        look.face = bot.face;
        const engine::Vector2 size = bot.face->WorldSize();
        look.width = kFlatHeight * size.x / std::max(size.y, 1e-3f);
        engine::Addressables::RegisterTemplate(address, Flat(d, look, address));
        r.addresses.push_back(address);
    }
}

std::vector<std::string> FigureTemplateAddresses() { return State().addresses; }

}  // namespace app
