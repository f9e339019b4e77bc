#pragma once
// The GL 3.3 core backend behind RendererModule: shaders, primitive meshes in two levels of
// detail, the texture cache, the figure impostor atlas, the sun's shadow map and the per-frame
// instance buffers. Created and destroyed while its context is current.

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/Renderer.h"
#include "engine/render/internal/GLMath.h"

namespace engine {

namespace gl {

// Clears colour (to the clear colour set) and depth, and sets the state opaque drawing starts
// from: depth test and writes, back faces culled, no blending.
inline void ClearForOpaque() {
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // front faces wind clockwise on screen in the left-handed view
    glDisable(GL_BLEND);
}

}  // namespace gl

class Camera;
class RenderWorld;
class FigureRenderer;

class GLBackend {
public:
    GLBackend();
    ~GLBackend();
    bool ok() const { return program_ != 0 && shadowProgram_ != 0; }

    // Draws the world from the camera into the current framebuffer of width x height.
    void Render(RenderWorld& world, Camera* camera, const RenderQuality& quality, const std::vector<WorldQuad>& worldQuads,
                const std::vector<ScreenQuad>& screen, int width, int height, bool wireframe, RenderStats& stats,
                double& buildMs, double& submitMs);

    // The GL calls of the last built frame again, without walking the world (the baseline of
    // the renderer's benchmark).
    void ReplaySubmit(RenderStats& stats);

    // Line segments (two points each) in one colour over the last built frame, depth tested.
    void DrawLines(const std::vector<Vector3>& points, Color color, RenderStats& stats);

    // One instance as the shader reads it: model matrix, colour, uv rectangle, and the dither
    // of a level-of-detail change (1: drawn whole; below 1: the incoming share; above 1: one
    // plus the share the outgoing level has handed over).
    struct Instance {
        Matrix4x4 model;
        Vector4 color;
        Vector4 uvRect;  // min uv, max uv
        float fade = 1.0f;
    };
    // Ribbon vertex of a line, and of the UI's triangles.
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

    // Shape keys beside PrimitiveType: the reduced and the shadow-casting meshes, particle and
    // impostor quads.
    static constexpr int kReducedShape = 8;   // + PrimitiveType
    static constexpr int kShadowShape = 16;   // + PrimitiveType
    static constexpr int kParticleShape = 100;
    static constexpr int kImpostorShape = 101;
    static constexpr int kShapeSlots = kShadowShape + kPrimitiveTypeCount;

private:
    void Submit(RenderStats& stats);
    void SubmitShadows(RenderStats& stats);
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
        int worldQuadFirst = 0;
        int shadowCascades = 0;
        std::array<Matrix4x4, 2> shadowViewProj{Matrix4x4(1.0f), Matrix4x4(1.0f)};
        std::array<Matrix4x4, 2> shadowToTexture{Matrix4x4(1.0f), Matrix4x4(1.0f)};
        Vector4 shadowParams{0, 0, 0, 0};
        Vector3 shadowRange{0, 0, 0};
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
        int shape;  // a shape key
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

    // A picture of figures of one look and pose class from one side, in a cell of the atlas.
    struct ImpostorCell {
        uint64_t key = 0;  // 0: free
        int lastUsed = -1;
        Vector2 centre{0, 0};  // of the quad from the root: along the quad's right, and up
        Vector2 size{1, 2};
        Vector4 uvRect{0, 0, 1, 1};
    };
    // What a figure's pose looks like this frame, in its own frame (right, up, forward).
    struct FigureFrame {
        Vector3 origin, right, forward;
    };

    void BuildMeshes();
    GLuint TextureFor(const TexturePtr& t);
    Bucket& BucketFor(const Material* m, int shape);
    const Mesh& MeshOf(int shape) const;
    void SetMaterial(const Material& m, GLuint texture, bool forceUnlit);
    void DrawInstanced(const Mesh& mesh, GLuint vbo, int first, int count, RenderStats& stats);
    void UploadVertices(const std::vector<LineVertex>& vertices);

    // Figures: the level each is drawn at, its parts or its impostor, and its shadow.
    void BuildFigures(RenderWorld& world, const RenderQuality& quality, const gl::Frustum& frustum, const Vector3& camPos,
                      float lensFactor, bool shadows, RenderStats& stats);
    void MeasureFigure(FigureRenderer& f, const FigureFrame& frame);
    FigureFrame FrameOf(const FigureRenderer& f) const;
    // The cell showing the figure from this side, baked now when there is none and the frame's
    // budget allows; null when it cannot have one yet.
    const ImpostorCell* ImpostorFor(FigureRenderer& f, const FigureFrame& frame, int view);
    bool BakeImpostor(FigureRenderer& f, const FigureFrame& frame, int view, ImpostorCell& cell);
    void EnsureAtlas();
    void EnsureShadowMap(int size, int cascades);
    bool ShadowCaster(const Vector3& centre, float radius, int cascade) const;

    GLuint program_ = 0;
    GLuint shadowProgram_ = 0;
    GLuint instanceVbo_ = 0;
    GLuint shadowVbo_ = 0;
    GLuint bakeVbo_ = 0;
    GLuint lineVao_ = 0, lineVbo_ = 0;
    GLuint whiteTexture_ = 0;
    std::array<Mesh, kShapeSlots> meshes_{};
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
    std::vector<GLuint> worldQuadTextures_;
    struct LineRun {
        const Material* material;
        GLuint texture;
        int first;
        int count;
    };
    std::vector<LineVertex> lineVertices_;
    std::vector<LineRun> lineRuns_;
    // The UI: triangles in screen pixels, in the order given, in runs of one texture.
    std::vector<LineVertex> uiVertices_;
    std::vector<LineRun> uiRuns_;
    MaterialPtr spriteMaterial_;
    MaterialPtr impostorMaterial_;
    std::vector<Matrix4x4> partScratch_;

    // The sun's shadow map (its cascades side by side) and this frame's casters, by cascade
    // and shape (and textured quads by texture).
    GLuint shadowFbo_ = 0, shadowTexture_ = 0;
    int shadowSize_ = 0, shadowCascadesMade_ = 0;
    std::array<std::array<std::vector<Instance>, kShapeSlots>, 2> shadowBuckets_;
    struct ShadowBatch {
        int cascade;
        int shape;
        GLuint texture;  // 0: untextured
        int first, count;
    };
    std::vector<ShadowBatch> shadowBatches_;
    std::vector<Instance> shadowInstances_;
    struct ShadowSprite {
        int cascade;
        GLuint texture;
        Instance instance;
    };
    std::vector<ShadowSprite> shadowSprites_;
    std::array<Matrix4x4, 2> shadowView_{Matrix4x4(1.0f), Matrix4x4(1.0f)};
    std::array<float, 2> shadowRadius_{0, 0};

    // The impostor atlas: cells of kCellW x kCellH pixels, rendered into on first need.
    static constexpr int kAtlasSize = 1024, kCellW = 48, kCellH = 96, kCellPad = 3;
    static constexpr int kBakesPerFrame = 8;
    GLuint atlasFbo_ = 0, atlasTexture_ = 0, atlasDepth_ = 0;
    std::vector<ImpostorCell> cells_;
    std::unordered_map<uint64_t, int> cellByKey_;
    uint64_t atlasLighting_ = 0;  // the sun and ambient the cells were drawn in
    int bakesThisFrame_ = 0;

    // Uniform locations.
    struct {
        GLint viewProj, cameraPos, matColor, emission, texST, useTex, unpremultiply, tex, lit, cutoff;
        GLint sunDir, sunColor, ambient, pointCount, pointPos, pointColor, pointRange;
        GLint fogMode, fogColor, fogParams;
        GLint shadowCascades, shadowMap, shadowMatrix, shadowParams, shadowRange;
    } u_{};
    struct {
        GLint viewProj, useTex, tex;
    } su_{};
};

}  // namespace engine
