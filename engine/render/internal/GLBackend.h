#pragma once
// The GL 3.3 core backend behind RendererModule: shader, primitive meshes, texture cache and
// the per-frame instance buffer. Created and destroyed while its context is current.

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

namespace engine {

class Camera;
class RenderWorld;

class GLBackend {
public:
    GLBackend();
    ~GLBackend();
    bool ok() const { return program_ != 0; }

    // Draws the world from the camera into the current framebuffer of width x height.
    void Render(RenderWorld& world, Camera* camera, const std::vector<WorldQuad>& worldQuads,
                const std::vector<ScreenQuad>& screen, int width, int height, bool wireframe, RenderStats& stats,
                double& buildMs, double& submitMs);

    // The GL calls of the last built frame again, without walking the world (the baseline of
    // the renderer's benchmark).
    void ReplaySubmit(RenderStats& stats);

    // Line segments (two points each) in one colour over the last built frame, depth tested.
    void DrawLines(const std::vector<Vector3>& points, Color color, RenderStats& stats);

    // One instance as the shader reads it: model matrix, colour, uv rectangle.
    struct Instance {
        Matrix4x4 model;
        Vector4 color;
        Vector4 uvRect;  // min uv, max uv
    };
    // Ribbon vertex of a line.
    struct LineVertex {
        Vector3 position;
        Vector2 uv;
        Vector4 color;
    };

    struct PointLight {
        float d2;
        Vector3 pos, color;
        float range;
    };

private:
    void Submit(RenderStats& stats);
    // What the submit of a built frame needs besides the draw lists.
    struct FrameState {
        int width = 1, height = 1;
        bool wireframe = false;
        Matrix4x4 viewProj{1.0f};
        Vector3 camPos{0, 0, 0};
        Color background;
        Vector3 sunDir{0, -1, 0}, sunColor{0, 0, 0};
        std::array<PointLight, 8> points{};
        int pointCount = 0;
        int spriteFirst = 0;
        int screenFirst = 0;
        int worldQuadFirst = 0;
    } last_;

    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        float radius = 1;  // bounding sphere of the unit shape
    };
    struct GpuTexture {
        std::weak_ptr<Texture2D> owner;
        GLuint id = 0;
        uint32_t version = 0;
    };
    struct Batch {
        const Material* material;
        int shape;  // PrimitiveType, or kSpriteShape / kParticleShape (quads)
        GLuint texture;
        int first;  // into instances_
        int count;
        float sortDepth;
    };
    // Batches of one (shape, material) during the build of a frame.
    struct Bucket {
        const Material* material = nullptr;
        int shape = 0;
        std::vector<Instance> items;
    };

    void BuildMeshes();
    GLuint TextureFor(const TexturePtr& t);
    Bucket& BucketFor(const Material* m, int shape);
    void SetMaterial(const Material& m, GLuint texture, bool forceUnlit);
    void DrawInstanced(const Mesh& mesh, int first, int count, RenderStats& stats);
    void BindLineVertices();

    GLuint program_ = 0;
    GLuint instanceVbo_ = 0;
    GLuint lineVao_ = 0, lineVbo_ = 0;
    GLuint whiteTexture_ = 0;
    std::array<Mesh, kPrimitiveTypeCount> meshes_{};
    std::unordered_map<const Texture2D*, GpuTexture> textures_;
    int texturesSweptAt_ = 0;
    int frame_ = 0;

    std::unordered_map<uint64_t, int> bucketIndex_;
    std::vector<Bucket> buckets_;
    std::vector<Instance> instances_;
    std::vector<Batch> opaque_;
    std::vector<Batch> transparent_;
    struct SpriteItem {
        float depth;
        GLuint texture;
        Instance instance;
    };
    std::vector<SpriteItem> sprites_;
    std::vector<GLuint> screenTextures_;  // per screen quad
    std::vector<GLuint> worldQuadTextures_;
    struct LineRun {
        const Material* material;
        GLuint texture;
        int first;
        int count;
    };
    std::vector<LineVertex> lineVertices_;
    std::vector<LineRun> lineRuns_;
    MaterialPtr spriteMaterial_;

    // Uniform locations.
    struct {
        GLint viewProj, cameraPos, matColor, emission, texST, useTex, tex, lit, cutoff;
        GLint sunDir, sunColor, ambient, pointCount, pointPos, pointColor, pointRange;
        GLint fogMode, fogColor, fogParams;
    } u_{};
};

}  // namespace engine
