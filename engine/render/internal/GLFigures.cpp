// Figures in the GL backend: the level of detail each is drawn at (with a dithered change
// between levels), their parts in full or reduced meshes, their impostors from the atlas, drawn
// there on first need, and their shadows.
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/FigureRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/internal/GLBackend.h"

namespace engine {

namespace {

// Sizes the per-level counters in BuildFigures, which are indexed by the values 0 to 3 that
// LevelFor returns.
constexpr int kLevels = 4;  // FigureLod values
// A figure measures its pose class and look this often (frames), spread over the crowd.
constexpr int kMeasureEvery = 8;
// Level boundaries hold 5% either side of the distance, so a figure standing on one does not
// flicker between levels.
constexpr float kHysteresis = 0.05f;

// Folds v into a running hash. The result depends on order, so fields must be fed in the same
// sequence for two hashes to compare equal.
uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

uint64_t Quantise(float v, float step) { return static_cast<uint64_t>(static_cast<int64_t>(std::lround(v / step))); }

// Half extents of a unit shape along its own axes.
Vector3 HalfExtents(PrimitiveType shape) {
    // These follow the vertices built in GLMeshes.cpp, since BakeImpostor frames its picture by
    // them: a plane spans 10 by 10, a capsule is 2 tall.
    switch (shape) {
        case PrimitiveType::Capsule:
        case PrimitiveType::Cylinder: return {0.5f, 1.0f, 0.5f};
        case PrimitiveType::Plane: return {5.0f, 0.0f, 5.0f};
        case PrimitiveType::Quad: return {0.5f, 0.5f, 0.0f};
        default: return {0.5f, 0.5f, 0.5f};
    }
}

// How far a transformed unit shape reaches along a unit axis from its centre.
float Reach(const Matrix4x4& m, const Vector3& half, const Vector3& axis) {
    // Each column of m is a shape axis with its scale, so the absolute projections add up to the
    // half width of the transformed box. A unit box turned 45 degrees reaches 0.354 + 0.354, about
    // 0.707, sideways.
    return std::fabs(glm::dot(Vector3(m[0]), axis)) * half.x + std::fabs(glm::dot(Vector3(m[1]), axis)) * half.y +
           std::fabs(glm::dot(Vector3(m[2]), axis)) * half.z;
}

int LevelFor(float distance, int current, const RenderQuality& q) {
    const float bounds[3] = {q.fullDetailDistance, q.reducedDetailDistance, q.figureDrawDistance};
    int level = 0;
    for (int i = 0; i < 3; ++i) {
        float b = bounds[i];
        // A boundary already passed moves in and one not yet passed moves out. With a boundary at
        // 20, a full figure turns reduced beyond 21 and comes back only at 19 or less. A current
        // of -1 means no earlier level and switches this off.
        if (current >= 0) b *= current > i ? 1 - kHysteresis : 1 + kHysteresis;
        // There is no early exit: the last boundary passed decides, so a draw distance set below
        // the others still hides the figure.
        if (distance > b) level = i + 1;
    }
    return level;
}

}  // namespace

// Builds a level frame at the root, so that measuring, baking and choosing a view ignore how the
// body leans. The root must not be null; BuildFigures checks it first.
GLBackend::FigureFrame GLBackend::FrameOf(const FigureRenderer& f) const {
    FigureFrame frame;
    frame.origin = f.root()->position();
    const Transform* t = f.transform();
    Vector3 fwd = t->forward();
    fwd.y = 0;
    // A squared length of 1e-4 is a level part of 0.01, so a unit forward within about 0.6 degrees
    // of vertical ends up here.
    if (glm::dot(fwd, fwd) < 1e-4f) {  // lying on its back or front: its head gives the way
        fwd = t->up();
        fwd.y = 0;
    }
    frame.forward = glm::dot(fwd, fwd) > 1e-8f ? glm::normalize(fwd) : Vectors::forward;
    frame.right = glm::cross(Vectors::up, frame.forward);
    return frame;
}

// The pose class (standing, striding, reaching far, down) from where the parts are, and the
// look: what the figure is made of and how big it is. Figures of one look and class share
// their impostors.
void GLBackend::MeasureFigure(FigureRenderer& f, const FigureFrame& frame) {
    // Starts inverted, so that hi.x < lo.x afterwards means no part had a bone.
    Vector3 lo(1e9f), hi(-1e9f);
    uint64_t look = Mix(0x51ED, f.parts.size());
    for (const FigurePart& part : f.parts) {
        // What the material looks like, not only which it is: a recoloured figure needs a new picture.
        const Material* m = part.material ? part.material.get() : f.sharedMaterial().get();
        look = Mix(look, reinterpret_cast<uintptr_t>(m));
        look = Mix(look, reinterpret_cast<uintptr_t>(m->mainTexture.get()));
        for (float v : {m->color.r, m->color.g, m->color.b, m->emission.r, m->emission.g, m->emission.b})
            look = Mix(look, Quantise(v, 1.0f / 64));
        look = Mix(look, static_cast<uint64_t>(part.shape));
        const Transform* bone = part.bone.Get();
        if (!bone) continue;
        const Vector3 c = bone->position() + bone->rotation() * (part.offset * FigureRenderer::WorldScaleOf(*bone)) - frame.origin;
        // Across, up and along the figure's own facing, so turning on the spot does not change the
        // class.
        const Vector3 local{glm::dot(c, frame.right), c.y, glm::dot(c, frame.forward)};
        lo = glm::min(lo, local);
        hi = glm::max(hi, local);
    }
    FigureRenderer::LodState& s = f.lod_;
    s.measuredFrame = frame_;
    if (hi.x < lo.x) {
        s.look = look;
        s.poseClass = 0;
        return;
    }
    const Vector3 extent = hi - lo;
    const float along = std::max({extent.x, extent.y, extent.z});
    s.look = Mix(look, Quantise(along, 0.25f));
    // For a height of 1.6, a depth of 0.4 is below 0.48 and gives class 0, 0.6 is below 0.8 and
    // gives 1, and 1.0 gives 2. A height of 0.4 with a length of 1.6 is below 1.12 and gives 3.
    // This test comes first because a lying figure could otherwise pass for one of the other
    // classes.
    if (extent.y < 0.7f * std::max(extent.x, extent.z)) s.poseClass = 3;
    else s.poseClass = extent.z < 0.3f * extent.y ? 0 : extent.z < 0.5f * extent.y ? 1 : 2;
}

void GLBackend::EnsureAtlas() {
    if (atlasTexture_) return;
    glGenTextures(1, &atlasTexture_);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAtlasSize, kAtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // A few mip levels: a far figure is a few dozen pixels tall; coarser ones would bleed
    // between cells.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 2);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &atlasDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, atlasDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kAtlasSize, kAtlasSize);
    glGenFramebuffers(1, &atlasFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, atlasFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, atlasTexture_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, atlasDepth_);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // One entry per grid cell, row by row, the order in which BakeImpostor turns an index back
    // into a position. Pointers and indices into cells_ are handed out later, so its size must
    // stay fixed.
    cells_.assign(static_cast<size_t>((kAtlasSize / kCellW) * (kAtlasSize / kCellH)), ImpostorCell{});
    cellByKey_.clear();
}

// Finds the picture for this look, pose class and view, or bakes it. MeasureFigure must have run
// first, as the key is built from its results. Null means that the frame's bake budget is spent,
// that no cell can be given up or that the bake failed; a figure due for this level is then drawn
// reduced.
const GLBackend::ImpostorCell* GLBackend::ImpostorFor(FigureRenderer& f, const FigureFrame& frame, int view) {
    const FigureRenderer::LodState& s = f.lod_;
    // Zero marks a free cell, so a real key must differ from it.
    const uint64_t key = Mix(Mix(s.look, s.poseClass), static_cast<uint64_t>(view)) | 1;  // never 0
    if (auto it = cellByKey_.find(key); it != cellByKey_.end()) {
        ImpostorCell& cell = cells_[static_cast<size_t>(it->second)];
        cell.lastUsed = frame_;
        return &cell;
    }
    if (bakesThisFrame_ >= kBakesPerFrame) return nullptr;
    EnsureAtlas();
    // A free cell, else the one unused longest (never one drawn this frame).
    int pick = -1;
    for (size_t i = 0; i < cells_.size(); ++i) {
        const ImpostorCell& c = cells_[i];
        if (c.key == 0) {
            pick = static_cast<int>(i);
            break;
        }
        // Instances already queued this frame hold their cell's uvRect, so replacing its picture
        // would make them show another figure.
        if (c.lastUsed < frame_ && (pick < 0 || c.lastUsed < cells_[static_cast<size_t>(pick)].lastUsed)) pick = static_cast<int>(i);
    }
    if (pick < 0) return nullptr;
    ImpostorCell& cell = cells_[static_cast<size_t>(pick)];
    if (cell.key) cellByKey_.erase(cell.key);
    // Out of the map and marked free before baking, so a failed bake leaves no key that leads to a
    // half-changed cell.
    cell.key = 0;
    ++bakesThisFrame_;
    if (!BakeImpostor(f, frame, view, cell)) return nullptr;
    cell.key = key;
    cell.lastUsed = frame_;
    cellByKey_.emplace(key, pick);
    return &cell;
}

// Measures the outline in the chosen view, fits it into the cell and draws the parts there with an
// orthographic camera. It fills in centre, size and uvRect, and leaves the key to ImpostorFor. The
// cell must be an element of cells_, as its index comes from its address. Framebuffer, viewport
// and program stay as set here.
bool GLBackend::BakeImpostor(FigureRenderer& f, const FigureFrame& frame, int view, ImpostorCell& cell) {
    // The figure seen from its front, back, right or left (views 0 to 3), lit by the sun as it
    // is from there.
    const Vector3 looks[4] = {-frame.forward, frame.forward, -frame.right, frame.right};
    // These are viewing directions: view 0 looks against the figure's forward and so sees its
    // front. The order must match the view number worked out in BuildFigures.
    const Vector3 look = looks[view & 3];
    const Quaternion rot = Quaternions::LookRotation(look, Vectors::up);
    const Vector3 right = rot * Vectors::right;
    partScratch_.clear();
    Vector2 lo(1e9f), hi(-1e9f);
    for (const FigurePart& part : f.parts) {
        const Matrix4x4 m = FigureRenderer::PartMatrix(part);
        // Pushed even without a bone, so that index i means the same part here, in the instance
        // buffer and in the draw loop.
        partScratch_.push_back(m);
        if (!part.bone) continue;
        const Vector3 half = HalfExtents(part.shape);
        const Vector3 c = Vector3(m[3]) - frame.origin;
        const Vector2 at{glm::dot(c, right), c.y};
        const Vector2 reach{Reach(m, half, right), Reach(m, half, Vectors::up)};
        lo = glm::min(lo, at - reach);
        hi = glm::max(hi, at + reach);
    }
    // An outline without width or height would break the divisions below. This returns before any
    // GL state is touched.
    if (hi.x <= lo.x || hi.y <= lo.y) return false;
    const float innerW = static_cast<float>(kCellW - 2 * kCellPad), innerH = static_cast<float>(kCellH - 2 * kCellPad);
    // The tighter direction decides, which keeps the proportions. If the inner area were 48 by 112
    // pixels, a figure 1 wide and 2 tall would get min(48, 56) = 48 pixels per metre.
    const float perMetre = std::min(innerW / (hi.x - lo.x), innerH / (hi.y - lo.y));
    // Covers the whole cell with its padding, because uvRect does too.
    const Vector2 size{static_cast<float>(kCellW) / perMetre, static_cast<float>(kCellH) / perMetre};
    const Vector2 centre = (lo + hi) * 0.5f;
    cell.centre = centre;
    cell.size = size;
    const int index = static_cast<int>(&cell - cells_.data());
    const int columns = kAtlasSize / kCellW;
    const int x0 = (index % columns) * kCellW, y0 = (index / columns) * kCellH;
    const float n = static_cast<float>(kAtlasSize);
    cell.uvRect = {static_cast<float>(x0) / n, static_cast<float>(y0) / n, static_cast<float>(x0 + kCellW) / n,
                   static_cast<float>(y0 + kCellH) / n};

    // The camera sits at the root itself, so the near plane lies at -50 to keep the parts on both
    // sides of it.
    const Matrix4x4 viewM = glm::inverse(glm::translate(Matrix4x4(1.0f), frame.origin) * glm::mat4_cast(rot));
    const Matrix4x4 proj = glm::orthoLH_NO(centre.x - size.x * 0.5f, centre.x + size.x * 0.5f, centre.y - size.y * 0.5f,
                                           centre.y + size.y * 0.5f, -50.0f, 50.0f);
    glBindFramebuffer(GL_FRAMEBUFFER, atlasFbo_);
    glViewport(x0, y0, kCellW, kCellH);
    // A viewport does not limit a clear; the scissor keeps it inside this cell and leaves the
    // neighbouring pictures alone.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, kCellW, kCellH);
    glClearColor(0, 0, 0, 0);
    gl::ClearForOpaque();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glUseProgram(program_);
    glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, glm::value_ptr(proj * viewM));
    const Vector3 eye = frame.origin - look * 50.0f;
    glUniform3f(u_.cameraPos, eye.x, eye.y, eye.z);
    glUniform3f(u_.sunDir, last_.sunDir.x, last_.sunDir.y, last_.sunDir.z);
    glUniform3f(u_.sunColor, last_.sunColor.x, last_.sunColor.y, last_.sunColor.z);
    const Color amb = RenderSettings::ambientLight;
    glUniform3f(u_.ambient, amb.r, amb.g, amb.b);
    // Figures elsewhere reuse this picture, so point lights, fog and shadows, which depend on the
    // place, are left out.
    glUniform1i(u_.pointCount, 0);
    glUniform1i(u_.fogMode, 0);
    glUniform1i(u_.shadowCascades, 0);
    std::vector<Instance>& items = shadowInstances_;  // free until the shadow lists are built
    items.clear();
    for (const Matrix4x4& m : partScratch_) items.push_back({m, {1, 1, 1, 1}, {0, 0, 1, 1}});
    glBindBuffer(GL_ARRAY_BUFFER, bakeVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(items.size() * sizeof(Instance)), items.data(), GL_STREAM_DRAW);
    RenderStats ignored;
    for (size_t i = 0; i < f.parts.size(); ++i) {
        const FigurePart& part = f.parts[i];
        if (!part.bone) continue;
        const Material* mat = part.material ? part.material.get() : f.sharedMaterial().get();
        SetMaterial(*mat, TextureFor(mat->mainTexture), false);
        DrawInstanced(MeshOf(static_cast<int>(part.shape)), bakeVbo_, static_cast<int>(i), 1, ignored);
    }
    glDisable(GL_SCISSOR_TEST);
    return true;
}

// Chooses a level, a fade and shadow casting for each figure, then queues instances in buckets;
// the only drawing done here is baking. The state in lod_ carries over between frames. last_ must
// hold the current sun before the call.
void GLBackend::BuildFigures(RenderWorld& world, const RenderQuality& quality, const gl::Frustum& frustum,
                             const Vector3& camPos, float lensFactor, bool shadows, RenderStats& stats) {
    const float now = Time::unscaledTime();
    const float fadeSeconds = std::max(quality.lodFadeSeconds, 0.0f);
    const Vector4 white{1, 1, 1, 1};
    const Vector4 fullUV{0, 0, 1, 1};
    // Pictures drawn under another sun are stale.
    const Color amb = RenderSettings::ambientLight;
    uint64_t lighting = 0;
    for (float v : {last_.sunDir.x, last_.sunDir.y, last_.sunDir.z, last_.sunColor.x, last_.sunColor.y, last_.sunColor.z, amb.r,
                    amb.g, amb.b})
        lighting = Mix(lighting, Quantise(v, 0.01f));
    if (lighting != atlasLighting_) {
        atlasLighting_ = lighting;
        // Cells and map are emptied together, before the loop below queues anything, so no
        // instance refers to a dropped picture. Steps of 0.01 in the hash let a slowly moving sun
        // keep the pictures for a while.
        for (ImpostorCell& c : cells_) c = ImpostorCell{};
        cellByKey_.clear();
    }
    int counts[kLevels] = {};

    for (FigureRenderer* f : world.figures().items()) {
        Transform* root = f->root();
        if (!root) continue;
        const Vector3 p = root->position();
        const float distance = glm::length(p - camPos);
        FigureRenderer::LodState& s = f->lod_;
        const bool inView = frustum.Visible(p, f->boundingRadius);
        // lensFactor changes only the distance used for detail: at 0.5, a figure 40 away is
        // treated as 20 away. A figure not drawn last frame has no level worth holding on to, so
        // it gets no hysteresis.
        const int wanted = LevelFor(distance * lensFactor, s.drawnFrame == frame_ - 1 ? s.level : -1, quality);
        // Figures cast into the nearest cascade only.
        const bool casts = shadows && f->castShadows && wanted != static_cast<int>(FigureLod::Hidden) &&
                           distance < quality.shadowDistance + f->boundingRadius && ShadowCaster(p, f->boundingRadius, 0);
        if (!inView) ++stats.culled;
        if (!inView && !casts) continue;

        bool partsReady = false;
        // Fills partScratch_ only when a mesh or shadow needs it. A bake may refill it in between,
        // but with the same figure's matrices in the same order, so the flag stays valid.
        auto parts = [&] {
            if (partsReady) return;
            partsReady = true;
            partScratch_.clear();
            for (const FigurePart& part : f->parts) partScratch_.push_back(FigureRenderer::PartMatrix(part));
        };

        if (inView) {
            const FigureFrame frame = FrameOf(*f);
            // The side the camera sees: front, back, right or left.
            Vector3 v = p - camPos;
            v.y = 0;
            // With the camera straight above or below there is no level direction; using forward
            // then selects the back view.
            v = glm::dot(v, v) > 1e-8f ? glm::normalize(v) : frame.forward;
            const float along = glm::dot(v, frame.forward), across = glm::dot(v, frame.right);
            const int view = std::fabs(along) >= std::fabs(across) ? (along < 0 ? 0 : 1) : (across < 0 ? 2 : 3);
            const bool wasDrawn = s.drawnFrame == frame_ - 1;
            auto impostor = [&]() -> const ImpostorCell* {
                // Measured only when an impostor is asked for, and before ImpostorFor, which
                // builds its key from the result.
                if (s.measuredFrame < 0 || frame_ - s.measuredFrame >= kMeasureEvery) MeasureFigure(*f, frame);
                return ImpostorFor(*f, frame, view);
            };

            int level = wanted;
            const ImpostorCell* cell = nullptr;
            // Without a picture the figure is drawn reduced, and it asks again next frame if it is
            // still due for an impostor.
            if (level == static_cast<int>(FigureLod::Impostor) && !(cell = impostor())) level = static_cast<int>(FigureLod::Reduced);
            if (s.level < 0 || !wasDrawn) {
                // Out of sight meanwhile: it simply appears at its level.
                s.level = static_cast<int8_t>(level);
                s.from = -1;
            } else if (level != s.level) {
                // A change during a fade starts a new one from the level being faded in.
                s.from = s.level;
                // Set after from, which needs the old level. If a fade from full to reduced turns
                // into one to impostor, from becomes reduced and the full mesh goes at once.
                s.level = static_cast<int8_t>(level);
                s.fadeStart = now;
            }
            s.drawnFrame = frame_;
            // A fade length of zero gives t = 1, which ends the fade at once and avoids the
            // division.
            float t = fadeSeconds > 0 ? (now - s.fadeStart) / fadeSeconds : 1.0f;
            if (s.from >= 0 && t >= 1) s.from = -1;
            t = std::clamp(t, 0.0f, 1.0f);
            ++counts[s.level];

            auto draw = [&](int lod, float fade) {
                if (lod == static_cast<int>(FigureLod::Hidden)) return;
                if (lod == static_cast<int>(FigureLod::Impostor)) {
                    // The cell found above serves the current level. An impostor being faded out
                    // is looked up again, and is left out this frame if there is none.
                    const ImpostorCell* c = cell && lod == level ? cell : impostor();
                    if (!c) return;
                    // Built the same way as the camera rotation in the bake, so centre.x shifts
                    // the quad along the picture's own right. As v is level, the quad stays
                    // upright.
                    const Quaternion rot = Quaternions::LookRotation(v, Vectors::up);
                    const Vector3 right = rot * Vectors::right;
                    const Vector3 centre = p + right * c->centre.x + Vectors::up * c->centre.y;
                    Matrix4x4 m = glm::translate(Matrix4x4(1.0f), centre) * glm::mat4_cast(rot);
                    m = glm::scale(m, Vector3(c->size.x, c->size.y, 1));
                    BucketFor(impostorMaterial_.get(), kImpostorShape).items.push_back({m, white, c->uvRect, fade});
                    return;
                }
                parts();
                const int offset = lod == static_cast<int>(FigureLod::Reduced) ? kReducedShape : 0;
                for (size_t i = 0; i < f->parts.size(); ++i) {
                    const FigurePart& part = f->parts[i];
                    if (!part.bone) continue;
                    const Material* mat = part.material ? part.material.get() : f->sharedMaterial().get();
                    BucketFor(mat, offset + static_cast<int>(part.shape)).items.push_back({partScratch_[i], white, fullUV, fade});
                }
            };
            if (s.from >= 0) {
                // The outgoing level gets values from 1 to 2 and the incoming one from 0 to 1: a
                // quarter of the way through they are 1.25 and 0.25. A settled figure gets 1.
                draw(s.from, 1 + t);
                draw(s.level, t);
            } else {
                draw(s.level, 1);
            }
        }

        // Also runs for a figure outside the view, whose shadow may still fall into it.
        if (casts) {
            // Shadows come from the parts' bare outlines at every level: a texel or two wide,
            // they look the same.
            parts();
            for (size_t i = 0; i < f->parts.size(); ++i) {
                if (!f->parts[i].bone) continue;
                shadowBuckets_[0][static_cast<size_t>(kShadowShape + static_cast<int>(f->parts[i].shape))].push_back(
                    {partScratch_[i], white, fullUV});
            }
            ++stats.shadowCasters;
        }
    }
    // Only figures in view are counted, and a fading one counts once, at its new level.
    stats.figuresFull = counts[0];
    stats.figuresReduced = counts[1];
    stats.figuresImpostor = counts[2];
    stats.figuresHidden = counts[3];
}

}  // namespace engine
