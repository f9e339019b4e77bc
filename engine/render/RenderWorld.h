#pragma once
// The render world: the enabled render components on active objects, kept where the GL backend
// (engine/render/Renderer.h) walks them, plus the particle simulation, which runs once a frame after the
// animators (headless too, so particle state and stop notifications behave the same without a
// display). Components join in OnEnable and leave in OnDisable, so a disabled, deactivated or
// destroyed component leaves nothing behind. Steady frames allocate nothing. Main thread only.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"

namespace engine {

class MeshRenderer;
class SpriteRenderer;
class LineRenderer;
class ParticleSystem;
class TextMesh;
class Light;
class Camera;
class FigureRenderer;
enum class PrimitiveType : uint8_t;

// Components of one type; each knows its position, so removal is constant time (the last
// item takes the hole, so the order is not kept).
template <class T>
class RenderList {
public:
    void Add(T* item) {
        if (item->renderIndex_ >= 0) return;
        item->renderIndex_ = static_cast<int>(items_.size());
        items_.push_back(item);
    }
    void Remove(T* item) {
        int i = item->renderIndex_;
        if (i < 0 || static_cast<size_t>(i) >= items_.size() || items_[static_cast<size_t>(i)] != item) return;
        items_[static_cast<size_t>(i)] = items_.back();
        items_[static_cast<size_t>(i)]->renderIndex_ = i;
        items_.pop_back();
        item->renderIndex_ = -1;
    }
    const std::vector<T*>& items() const { return items_; }
    int Count() const { return static_cast<int>(items_.size()); }

private:
    std::vector<T*> items_;
};

// Mesh renderers that draw the same shape with the same material: one instanced draw.
struct MeshBatch {
    PrimitiveType shape{};
    MaterialPtr material;  // null while the batch is empty (its slot waits for reuse)
    std::vector<MeshRenderer*> renderers;
};

class RenderWorld final : public EngineModule {
public:
    static constexpr int kOrder = 500;
    static constexpr HookMask kHooks = Hooks(EngineHook::Animate);

    // The running engine's render world, created on first use.
    static RenderWorld& Get();
    // The running engine's render world, or null (none made yet, no engine, or its teardown).
    static RenderWorld* Find();

    void OnAnimate() override;

    // Batches by shape and material; skip the empty ones (material null).
    const std::vector<MeshBatch>& meshBatches() const { return batches_; }
    int meshCount() const { return meshCount_; }
    const RenderList<SpriteRenderer>& sprites() const { return sprites_; }
    const RenderList<LineRenderer>& lines() const { return lines_; }
    const RenderList<ParticleSystem>& particleSystems() const { return particles_; }
    const RenderList<TextMesh>& texts() const { return texts_; }
    const RenderList<Light>& lights() const { return lights_; }
    const RenderList<Camera>& cameras() const { return cameras_; }
    const RenderList<FigureRenderer>& figures() const { return figures_; }

    // The drawing surface in pixels; the window sets it, headless keeps 1280 x 720.
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void SetScreenSize(int width, int height);

    // Membership, called by the components themselves.
    void Add(MeshRenderer* r);
    void Remove(MeshRenderer* r);
    void Add(SpriteRenderer* r);
    void Remove(SpriteRenderer* r);
    void Add(LineRenderer* r);
    void Remove(LineRenderer* r);
    void Add(ParticleSystem* p);
    void Remove(ParticleSystem* p);
    void Add(TextMesh* t);
    void Remove(TextMesh* t);
    void Add(Light* l);
    void Remove(Light* l);
    void Add(Camera* c);
    void Remove(Camera* c);
    void Add(FigureRenderer* f);
    void Remove(FigureRenderer* f);

    // One simulation step of every playing particle system, then their stop notifications.
    void SimulateParticles();

private:
    struct BatchKey {
        const Material* material;
        uint8_t shape;
        friend bool operator==(const BatchKey&, const BatchKey&) = default;
    };
    struct BatchKeyHash {
        size_t operator()(const BatchKey& k) const {
            return std::hash<const void*>()(k.material) ^ (static_cast<size_t>(k.shape) * 0x9E3779B97F4A7C15ull);
        }
    };

    std::vector<MeshBatch> batches_;
    std::unordered_map<BatchKey, int, BatchKeyHash> batchByKey_;
    std::vector<int> freeBatches_;
    int meshCount_ = 0;
    RenderList<SpriteRenderer> sprites_;
    RenderList<LineRenderer> lines_;
    RenderList<ParticleSystem> particles_;
    RenderList<TextMesh> texts_;
    RenderList<Light> lights_;
    RenderList<Camera> cameras_;
    RenderList<FigureRenderer> figures_;
    int screenWidth_ = 1280;
    int screenHeight_ = 720;
    std::vector<Ref<ParticleSystem>> stoppedScratch_;
    std::vector<Ref<Behaviour>> receiverScratch_;
};

}  // namespace engine
