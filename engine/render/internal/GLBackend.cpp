// The GL 3.3 core backend: one shader for everything (lit or unlit, textured, fogged, shadowed),
// instanced primitives, billboards, particles, line ribbons and the UI's triangles, after the
// sun's shadow map. Figures and their impostors are in GLFigures.cpp.
#include "engine/render/internal/GLBackend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/FigureRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/internal/GLMath.h"
#include "engine/render/internal/GLMeshes.h"
#include "engine/render/internal/GLShaders.h"

namespace engine {

using gl::Frustum;
using gl::MaxScale;
using gl::Rgb;
using gl::Rgba;

namespace {

// Quads and planes are flat and open, with no far side. These two numbers are compared against to
// decide where face culling has to be switched off, both in the shadow pass and in the opaque
// pass.
constexpr int kQuadShape = static_cast<int>(PrimitiveType::Quad);
constexpr int kPlaneShape = static_cast<int>(PrimitiveType::Plane);
constexpr int kMaxPointLights = 8;
// The shadow map reaches this far towards the sun beyond the area it covers, for tall casters.
constexpr float kShadowReach = 150.0f;

// Returns 0 after logging the driver's message when the source does not compile, and has already
// deleted the failed shader by then. A non-zero result belongs to the caller, who has to delete
// it.
GLuint Compile(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Debug::LogError(std::string("[Renderer] shader does not compile: ") + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Builds a program from the two sources, or returns 0 with the reason logged and nothing left
// behind. Both stages are compiled before either is checked, so one run reports the errors of
// both.
GLuint Link(const char* vertex, const char* fragment) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // An attached shader is only marked by this call and goes away with its program, so nobody has
    // to remember the two shaders after this point.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Debug::LogError(std::string("[Renderer] shader does not link: ") + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Points attributes 3 to 9 of the bound vertex array at instance number first of the buffer. GL
// 3.3 has no draw call with a base instance, so the start is put into the pointers: with first =
// 10, they all begin 10 * sizeof(Instance) bytes in. The vertex array must be bound beforehand,
// because the pointers are stored in it.
void InstanceAttributes(GLuint vbo, int first) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const auto stride = static_cast<GLsizei>(sizeof(GLBackend::Instance));
    const size_t base = static_cast<size_t>(first) * sizeof(GLBackend::Instance);
    // A matrix attribute takes four slots, one for each column, here 3 to 6. No offsetof is added
    // for them, so the model matrix has to stay the first member of Instance.
    for (int c = 0; c < 4; ++c)
        glVertexAttribPointer(static_cast<GLuint>(3 + c), 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + sizeof(Vector4) * static_cast<size_t>(c)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(GLBackend::Instance, color)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(GLBackend::Instance, uvRect)));
    glVertexAttribPointer(9, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(GLBackend::Instance, fade)));
}

}  // namespace

// Needs a current GL context. The programs come first because the uniform locations are read from
// them; the instance buffers must exist before BuildMeshes, which stores instanceVbo_ in each
// mesh's vertex array.
GLBackend::GLBackend() {
    program_ = Link(gl::kVertexShader, gl::kFragmentShader);
    shadowProgram_ = Link(gl::kShadowVertexShader, gl::kShadowFragmentShader);
    // A shader failure ends the construction here, before any buffer, mesh, texture or material is
    // made. Nothing can be drawn with such a backend, but the destructor copes with it.
    if (!program_ || !shadowProgram_) return;
    auto loc = [&](const char* name) { return glGetUniformLocation(program_, name); };
    // Filled by position, so this list must keep the order of the fields in the struct behind u_.
    // A name the linked shader does not use gives location -1, which glUniform calls ignore
    // without an error. For arrays the location is that of element 0.
    u_ = {loc("uViewProj"),     loc("uCameraPos"),   loc("uMatColor"),      loc("uEmission"),      loc("uTexST"),
          loc("uUseTex"),       loc("uUnpremultiply"), loc("uTex"),         loc("uLit"),           loc("uCutoff"),
          loc("uSunDir"),       loc("uSunColor"),    loc("uAmbient"),       loc("uPointCount"),    loc("uPointPos[0]"),
          loc("uPointColor[0]"), loc("uPointRange[0]"), loc("uFogMode"),    loc("uFogColor"),      loc("uFogParams"),
          loc("uShadowCascades"), loc("uShadowMap"), loc("uShadowMatrix[0]"), loc("uShadowParams"), loc("uShadowRange")};
    su_ = {glGetUniformLocation(shadowProgram_, "uViewProj"), glGetUniformLocation(shadowProgram_, "uUseTex"),
           glGetUniformLocation(shadowProgram_, "uTex")};
    // The colour texture on unit 0, the shadow map on unit 1: a sampler of each kind on one
    // unit would make every draw invalid.
    glUseProgram(program_);
    // glUniform writes to the program in use, so each program is made current before its samplers
    // are set. The values stay with the program, which is why they are set once and not in each
    // frame.
    glUniform1i(u_.tex, 0);
    glUniform1i(u_.shadowMap, 1);
    glUseProgram(shadowProgram_);
    glUniform1i(su_.tex, 0);
    glUseProgram(0);

    glGenBuffers(1, &instanceVbo_);
    glGenBuffers(1, &shadowVbo_);
    glGenBuffers(1, &bakeVbo_);
    BuildMeshes();

    // One vertex array serves ribbons, UI triangles and debug lines. It uses the same slots as the
    // meshes (0 position, 2 uv, 7 colour), so program_ draws both kinds; the slots left disabled
    // take the constants set in UploadVertices.
    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<const void*>(offsetof(LineVertex, position)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<const void*>(offsetof(LineVertex, uv)));
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<const void*>(offsetof(LineVertex, color)));
    glBindVertexArray(0);

    // A single white texel stands in wherever there is no texture: multiplying by it changes
    // nothing. SetMaterial also recognises it by its id and turns sampling off.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // Until shadows are wanted, a one-texel map stands on unit 1.
    EnsureShadowMap(1, 1);

    // Shared by sprites, world quads, the UI, DrawLines and particle systems without a material of
    // their own. Changing its colour or blending would therefore show in all of them.
    spriteMaterial_ = Material::CreateUnlitTransparent();
    impostorMaterial_ = Material::Create();
    impostorMaterial_->name = "impostor";
    impostorMaterial_->lit = false;  // lit when its picture was drawn
    impostorMaterial_->blend = BlendMode::Cutout;
}

// The GL context the objects were made in must still be current. GL ignores a name of 0 in its
// delete calls, and meshes without a vertex array are skipped, so a construction that stopped
// early is cleaned up as well.
GLBackend::~GLBackend() {
    for (Mesh& m : meshes_) {
        if (!m.vao) continue;
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &whiteTexture_);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteBuffers(1, &shadowVbo_);
    glDeleteBuffers(1, &bakeVbo_);
    glDeleteBuffers(1, &lineVbo_);
    glDeleteVertexArrays(1, &lineVao_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
    if (atlasFbo_) glDeleteFramebuffers(1, &atlasFbo_);
    if (atlasTexture_) glDeleteTextures(1, &atlasTexture_);
    if (atlasDepth_) glDeleteRenderbuffers(1, &atlasDepth_);
    if (program_) glDeleteProgram(program_);
    if (shadowProgram_) glDeleteProgram(shadowProgram_);
}

// Makes three versions of each primitive: level 0 in full at index s, level 1 reduced at s +
// kReducedShape, level 2 for shadows at s + kShadowShape. A shape number used by a bucket or batch
// is thus also an index into meshes_.
void GLBackend::BuildMeshes() {
    for (int level = 0; level < 3; ++level)
        for (int s = 0; s < kPrimitiveTypeCount; ++s) {
            const auto shape = static_cast<PrimitiveType>(s);
            gl::MeshData d = level == 2 ? gl::MakeShadowShape(shape) : gl::MakeShape(shape, level == 1);
            Mesh& m = meshes_[static_cast<size_t>(s + (level == 1 ? kReducedShape : level == 2 ? kShadowShape : 0))];
            // The radius comes from the shape and not from the level, so the culling tests give
            // the same answer whichever version is drawn.
            m.radius = gl::ShapeRadius(shape);
            m.indexCount = static_cast<GLsizei>(d.i.size());
            glGenVertexArrays(1, &m.vao);
            glGenBuffers(1, &m.vbo);
            glGenBuffers(1, &m.ibo);
            glBindVertexArray(m.vao);
            glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.v.size() * sizeof(gl::Vertex)), d.v.data(), GL_STATIC_DRAW);
            // The index buffer binding is part of the vertex array's state, so it must be made
            // while m.vao is bound and must not be undone before the array is released.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.i.size() * sizeof(uint32_t)), d.i.data(), GL_STATIC_DRAW);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(gl::Vertex), reinterpret_cast<const void*>(offsetof(gl::Vertex, p)));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(gl::Vertex), reinterpret_cast<const void*>(offsetof(gl::Vertex, n)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(gl::Vertex), reinterpret_cast<const void*>(offsetof(gl::Vertex, uv)));
            for (GLuint a = 3; a <= 9; ++a) {
                glEnableVertexAttribArray(a);
                // Divisor 1 moves these attributes on once an instance and not once a vertex.
                // Without it each vertex of a mesh would read a different instance's matrix and
                // colour.
                glVertexAttribDivisor(a, 1);
            }
            // Gives the enabled slots a valid buffer from the start. DrawInstanced sets the
            // pointers again for each batch, so this choice of buffer is not lasting.
            InstanceAttributes(instanceVbo_, 0);
            glBindVertexArray(0);
        }
}

// Particles and impostors have shape numbers of their own, to keep their buckets and draw state
// apart, but no mesh: both are drawn on the plain quad. Other numbers index meshes_ directly.
const GLBackend::Mesh& GLBackend::MeshOf(int shape) const {
    if (shape == kParticleShape || shape == kImpostorShape) return meshes_[kQuadShape];
    return meshes_[static_cast<size_t>(shape)];
}

// Returns the GL texture for an image, making or refreshing it when needed. Except for a null
// image, it leaves the texture bound on the active unit, so unit 0 should be active: with unit 1
// active it would displace the shadow map.
GLuint GLBackend::TextureFor(const TexturePtr& t) {
    if (!t) return whiteTexture_;
    GpuTexture& g = textures_[t.get()];
    if (g.id && (g.owner.lock() != t)) {  // a new texture at a freed one's address
        glDeleteTextures(1, &g.id);
        g.id = 0;
    }
    if (!g.id) {
        glGenTextures(1, &g.id);
        // The cache holds a weak reference, so it does not keep an image alive; the sweep in
        // Submit finds the expired ones. Version 0 means nothing uploaded yet, so an image's own
        // version has to differ from 0 for its first upload to happen.
        g.owner = t;
        g.version = 0;
    }
    glBindTexture(GL_TEXTURE_2D, g.id);
    // Pixels, filter and wrap mode are all applied in this branch. A change of filterMode or
    // wrapMode alone has no effect on screen until the image's version changes too.
    if (g.version != t->version()) {
        g.version = t->version();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels().data());
        bool point = t->filterMode == FilterMode::Point;
        glGenerateMipmap(GL_TEXTURE_2D);
        // Point sampling reads the full-size level at any distance, while the smooth filter blends
        // between the mipmaps generated just above.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
        GLint wrap = t->wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    }
    return g.id;
}

// Finds or adds the list that gathers instances of one material and shape. Use the reference
// before the next call, which may append to buckets_. The shape fills the low eight bits of the
// key, so shape numbers must stay below 256 or they would mix with the address.
GLBackend::Bucket& GLBackend::BucketFor(const Material* m, int shape) {
    // Buckets stay from frame to frame so a steady frame allocates nothing; a material at a
    // freed one's address simply takes over its bucket.
    uint64_t key = (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(m)) << 8) ^ static_cast<uint64_t>(shape);
    // The index offered is the list's size before the push, which is where the new bucket lands.
    // If the key is known, try_emplace keeps the old index and nothing is pushed.
    auto [it, added] = bucketIndex_.try_emplace(key, static_cast<int>(buckets_.size()));
    if (added) buckets_.push_back({m, shape, {}});
    return buckets_[static_cast<size_t>(it->second)];
}

// Sets all that differs from one material to the next. program_ must be in use. It decides uUseTex
// by itself, so a caller that wants sampling forced on has to set that uniform after this call.
void GLBackend::SetMaterial(const Material& m, GLuint texture, bool forceUnlit) {
    glUniform4f(u_.matColor, m.color.r, m.color.g, m.color.b, m.color.a);
    glUniform3f(u_.emission, m.emission.r, m.emission.g, m.emission.b);
    glUniform4f(u_.texST, m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x, m.mainTextureOffset.y);
    glUniform1i(u_.useTex, texture != whiteTexture_);
    // Atlas pictures are the ones flagged for un-premultiplying. The test for 0 keeps a missing
    // atlas from matching a texture id of 0.
    glUniform1i(u_.unpremultiply, texture == atlasTexture_ && atlasTexture_ != 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(u_.lit, m.lit && !forceUnlit);
    // Cutout materials bring their own alpha threshold and transparent ones get a value just above
    // zero. Opaque ones get -1, which no alpha falls below.
    glUniform1f(u_.cutoff, m.blend == BlendMode::Cutout ? m.alphaCutoff : (m.blend == BlendMode::Transparent ? 0.004f : -1.0f));
}

// Puts the vertices in the line buffer and sets the attributes every such vertex shares.
void GLBackend::UploadVertices(const std::vector<LineVertex>& vertices) {
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(LineVertex)), vertices.data(), GL_STREAM_DRAW);
    // Constant attributes: identity model, no normal, the whole uv range, no dither.
    glVertexAttrib3f(1, 0, 1, 0);
    // These values belong to the context and not to the vertex array, so they are set with each
    // upload. Slots 3 to 6 are the columns of the identity matrix: the vertices arrive already in
    // world or screen space.
    glVertexAttrib4f(3, 1, 0, 0, 0);
    glVertexAttrib4f(4, 0, 1, 0, 0);
    glVertexAttrib4f(5, 0, 0, 1, 0);
    glVertexAttrib4f(6, 0, 0, 0, 1);
    glVertexAttrib4f(8, 0, 0, 1, 1);
    glVertexAttrib1f(9, 1);
}

// Draws count instances starting at first and adds them to the statistics. The mesh's vertex array
// is shared by the screen and the shadow pass, so its instance pointers are set again here for
// each draw; relying on earlier ones would read the other pass's buffer.
void GLBackend::DrawInstanced(const Mesh& mesh, GLuint vbo, int first, int count, RenderStats& stats) {
    if (count <= 0) return;
    glBindVertexArray(mesh.vao);
    InstanceAttributes(vbo, first);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, count);
    ++stats.drawCalls;
    // An index count of 36 is 12 triangles, so 10 instances add 120.
    stats.triangles += mesh.indexCount / 3 * count;
    stats.instances += count;
}

// Makes the depth texture, or resizes it when the size or the number of cascades has changed;
// otherwise it returns at once. The texture and framebuffer names are kept through a resize.
void GLBackend::EnsureShadowMap(int size, int cascades) {
    if (shadowTexture_ && size == shadowSize_ && cascades == shadowCascadesMade_) return;
    if (!shadowTexture_) glGenTextures(1, &shadowTexture_);
    if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
    shadowSize_ = size;
    shadowCascadesMade_ = cascades;
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    // The cascades lie side by side in one texture: two of size 2048 make it 4096 wide and 2048
    // high. SubmitShadows picks a cascade's square with the viewport.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size * cascades, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Linear comparison: four texels weighed for every look-up, softening the edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a look-up return the result of comparing a reference depth with the stored one, not
    // the depth itself. The sampler for this texture has to be of the shadow kind.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    GLint previous = 0;
    // The caller may be drawing to a framebuffer of its own, so the binding is read here and put
    // back at the end.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    // The framebuffer has a depth attachment and no colour. GL 3.3 counts it as incomplete if a
    // draw or read buffer still names a colour attachment.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Debug::LogError("[Renderer] the shadow map's framebuffer is incomplete; shadows stay off");
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

// Tests a bounding sphere against a cascade's box in the sun's view, where z grows away from the
// sun. With a cascade radius of 20 and a sphere of radius 2, x and y may reach 22 either way, and
// z may run from -172 (20 + 150 + 2 towards the sun) to 22.
bool GLBackend::ShadowCaster(const Vector3& centre, float radius, int cascade) const {
    const auto c = static_cast<size_t>(cascade);
    const Vector3 v = Vector3(shadowView_[c] * Vector4(centre, 1));
    const float r = shadowRadius_[c], reach = r + radius;
    return std::fabs(v.x) <= reach && std::fabs(v.y) <= reach && v.z - radius <= r && v.z + radius >= -r - kShadowReach;
}

// Draws the batches prepared by Render into the shadow map, using the matrices in last_. It
// changes framebuffer, viewport and program, so Submit calls it before setting up its own.
void GLBackend::SubmitShadows(RenderStats& stats) {
    const int drawsBefore = stats.drawCalls, trianglesBefore = stats.triangles, instancesBefore = stats.instances;
    GLint screenFbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screenFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_ * last_.shadowCascades, shadowSize_);
    // Clearing obeys the depth mask, so writing must be on before glClear or last frame's depths
    // would stay.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths away from the sun, by an amount that grows with a face's slope, so
    // surfaces do not shadow themselves through rounding.
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(shadowProgram_);
    glBindBuffer(GL_ARRAY_BUFFER, shadowVbo_);
    const auto bytes = static_cast<GLsizeiptr>(shadowInstances_.size() * sizeof(Instance));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, shadowInstances_.data());
    glActiveTexture(GL_TEXTURE0);
    int cascade = -1;
    for (const ShadowBatch& b : shadowBatches_) {
        // Render lists the batches cascade by cascade, so the viewport and the matrix change once
        // for each cascade that has casters. Cascade 1 at size 2048 starts at x = 2048.
        if (b.cascade != cascade) {
            cascade = b.cascade;
            glViewport(shadowSize_ * cascade, 0, shadowSize_, shadowSize_);
            glUniformMatrix4fv(su_.viewProj, 1, GL_FALSE, glm::value_ptr(last_.shadowViewProj[static_cast<size_t>(cascade)]));
        }
        // Closed shapes cast from their far side, so lit faces do not shade themselves.
        const bool open = b.shape % kReducedShape == kQuadShape || b.shape % kReducedShape == kPlaneShape;
        // An open shape has no far side to draw, so culling its front would leave it without a
        // shadow from one direction. The remainder taken above turns a reduced or shadow shape
        // number back into its primitive.
        if (open) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
        }
        glUniform1i(su_.useTex, b.texture != 0);
        glBindTexture(GL_TEXTURE_2D, b.texture ? b.texture : whiteTexture_);
        DrawInstanced(MeshOf(b.shape), shadowVbo_, b.first, b.count, stats);
    }
    glCullFace(GL_BACK);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screenFbo));
    // The frame's totals keep the shadow pass's draws and triangles; these two fields say how much
    // of the totals came from it.
    stats.shadowDrawCalls = stats.drawCalls - drawsBefore;
    stats.shadowTriangles = stats.triangles - trianglesBefore;
    stats.instances = instancesBefore;  // casters are counted on their own
}

// Draws the arrays left by Render, taking the view, lights and shadow data from last_ so that
// ReplaySubmit can draw the same frame again. Ambient light and fog are the exception: they are
// read from RenderSettings at this moment. Batches hold plain material pointers, so the materials
// must still exist.
void GLBackend::Submit(RenderStats& stats) {
    const int width = last_.width, height = last_.height;
    const bool wireframe = last_.wireframe;
    const Matrix4x4& viewProj = last_.viewProj;
    const Vector3& camPos = last_.camPos;
    const Vector3 &sunDir = last_.sunDir, &sunColor = last_.sunColor;
    const int pointCount = last_.pointCount;
    const auto& points = last_.points;
    const int spriteFirst = last_.spriteFirst;
    const int worldQuadFirst = last_.worldQuadFirst;

    if (last_.shadowCascades > 0) SubmitShadows(stats);

    glViewport(0, 0, width, height);
    Color bg = last_.background;
    glClearColor(bg.r, bg.g, bg.b, 1);
    gl::ClearForOpaque();
    glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);

    glUseProgram(program_);
    glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3f(u_.cameraPos, camPos.x, camPos.y, camPos.z);
    glUniform3f(u_.sunDir, sunDir.x, sunDir.y, sunDir.z);
    glUniform3f(u_.sunColor, sunColor.x, sunColor.y, sunColor.z);
    Color amb = RenderSettings::ambientLight;
    glUniform3f(u_.ambient, amb.r, amb.g, amb.b);
    glUniform1i(u_.pointCount, pointCount);
    for (int i = 0; i < pointCount; ++i) {
        glUniform3f(u_.pointPos + i, points[i].pos.x, points[i].pos.y, points[i].pos.z);
        glUniform3f(u_.pointColor + i, points[i].color.x, points[i].color.y, points[i].color.z);
        glUniform1f(u_.pointRange + i, points[i].range);
    }
    // The shader's fog number: 0 none, 1 linear, 2 exponential, 3 for the remaining mode.
    int fogMode = !RenderSettings::fog ? 0 : RenderSettings::fogMode == FogMode::Linear ? 1 : RenderSettings::fogMode == FogMode::Exponential ? 2 : 3;
    glUniform1i(u_.fogMode, fogMode);
    Color fc = RenderSettings::fogColor;
    glUniform3f(u_.fogColor, fc.r, fc.g, fc.b);
    glUniform3f(u_.fogParams, RenderSettings::fogStartDistance, RenderSettings::fogEndDistance, RenderSettings::fogDensity);
    glUniform1i(u_.shadowCascades, last_.shadowCascades);
    // Uploads both cascade matrices from consecutive elements, even when one cascade is in use;
    // uShadowCascades says how many count.
    glUniformMatrix4fv(u_.shadowMatrix, 2, GL_FALSE, glm::value_ptr(last_.shadowToTexture[0]));
    glUniform4f(u_.shadowParams, last_.shadowParams.x, last_.shadowParams.y, last_.shadowParams.z, last_.shadowParams.w);
    glUniform3f(u_.shadowRange, last_.shadowRange.x, last_.shadowRange.y, last_.shadowRange.z);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glActiveTexture(GL_TEXTURE0);

    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const auto bytes = static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance));
    // Giving the buffer new storage lets the driver keep the old one for draws still under way, so
    // the upload need not wait for them. The size may be 0 on an empty frame, hence the test
    // before the copy.
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);  // orphan last frame's
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances_.data());

    // Order does not matter to the picture here: these batches write depth, and the depth test
    // sorts out what is in front.
    for (const Batch& b : opaque_) {
        const GLuint tex = b.shape == kImpostorShape ? atlasTexture_ : TextureFor(b.material->mainTexture);
        SetMaterial(*b.material, tex, false);
        // Planes and quads are seen from both sides (signs, ground seen from below a ramp).
        const int base = b.shape < kShapeSlots ? b.shape % kReducedShape : b.shape;
        bool twoSided = base == kQuadShape || base == kPlaneShape || b.shape == kImpostorShape;
        if (twoSided) glDisable(GL_CULL_FACE);
        DrawInstanced(MeshOf(b.shape), instanceVbo_, b.first, b.count, stats);
        if (twoSided) glEnable(GL_CULL_FACE);
    }
    // The rest is never shadowed: effects, lines, flat figures, text and the UI.
    glUniform1i(u_.shadowCascades, 0);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are tested against the opaque depths but write none, so one of them cannot
    // hide another drawn after it. Their order then decides the result, hence the sort from far to
    // near.
    glDepthMask(GL_FALSE);
    std::sort(transparent_.begin(), transparent_.end(), [](const Batch& a, const Batch& b) { return a.sortDepth > b.sortDepth; });
    for (const Batch& b : transparent_) {
        bool quad = b.shape == kParticleShape;
        if (quad) glDisable(GL_CULL_FACE);
        // The last argument makes particles unlit whatever their material says, while transparent
        // meshes keep their material's setting.
        SetMaterial(*b.material, TextureFor(b.material->mainTexture), quad);
        DrawInstanced(MeshOf(b.shape), instanceVbo_, b.first, b.count, stats);
        if (quad) glEnable(GL_CULL_FACE);
    }

    glDisable(GL_CULL_FACE);
    if (!lineRuns_.empty()) {
        UploadVertices(lineVertices_);
        for (const LineRun& r : lineRuns_) {
            SetMaterial(*r.material, r.texture, false);
            glDrawArrays(GL_TRIANGLES, r.first, r.count);
            ++stats.drawCalls;
            stats.triangles += r.count / 3;
        }
    }

    const Mesh& quad = meshes_[kQuadShape];
    // Draws neighbours with the same texture in one call. Textures A A B A give three calls of 2,
    // 1 and 1 instances: the last A is not joined to the first two, because that would break the
    // back-to-front order.
    for (size_t i = 0; i < sprites_.size();) {
        size_t j = i + 1;
        while (j < sprites_.size() && sprites_[j].texture == sprites_[i].texture) ++j;
        SetMaterial(*spriteMaterial_, sprites_[i].texture, true);
        // Has to follow SetMaterial, which switches sampling off for the white texture.
        glUniform1i(u_.useTex, 1);
        DrawInstanced(quad, instanceVbo_, spriteFirst + static_cast<int>(i), static_cast<int>(j - i), stats);
        i = j;
    }

    // The same grouping for world quads. They are not sorted by depth but drawn in the order the
    // caller gave, so overlapping ones blend in that order.
    for (size_t i = 0; i < worldQuadTextures_.size();) {
        size_t j = i + 1;
        while (j < worldQuadTextures_.size() && worldQuadTextures_[j] == worldQuadTextures_[i]) ++j;
        SetMaterial(*spriteMaterial_, worldQuadTextures_[i], true);
        glUniform1i(u_.useTex, 1);
        DrawInstanced(quad, instanceVbo_, worldQuadFirst + static_cast<int>(i), static_cast<int>(j - i), stats);
        i = j;
    }

    // The UI: pixels, no depth, no fog, in the order given.
    if (!uiRuns_.empty()) {
        // The UI covers the scene whatever its depth and stays filled in a wireframe view. The
        // projection puts 0, 0 at the bottom left, with one unit a pixel and y upwards.
        glDisable(GL_DEPTH_TEST);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        Matrix4x4 ortho = glm::orthoLH_NO(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
        glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, glm::value_ptr(ortho));
        glUniform1i(u_.fogMode, 0);
        UploadVertices(uiVertices_);
        for (const LineRun& r : uiRuns_) {
            SetMaterial(*spriteMaterial_, r.texture, true);
            glUniform1i(u_.useTex, 1);
            glDrawArrays(GL_TRIANGLES, r.first, r.count);
            ++stats.drawCalls;
            stats.triangles += r.count / 3;
        }
        glEnable(GL_DEPTH_TEST);
    }

    // Puts back the state other drawing counts on. With the depth mask left off, the next clear
    // would not reset the depth buffer.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBindVertexArray(0);

    // Textures whose images are gone.
    if (frame_ - texturesSweptAt_ >= 600) {
        texturesSweptAt_ = frame_;
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (it->second.owner.expired()) {
                glDeleteTextures(1, &it->second.id);
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

// Draws separate segments over the last rendered view: points 0 and 1 make one line, 2 and 3 the
// next. It takes the matrix from last_, so Render must have run first. The points are in world
// space and are hidden by nearer surfaces in the depth buffer.
void GLBackend::DrawLines(const std::vector<Vector3>& points, Color color, RenderStats& stats) {
    if (points.size() < 2) return;
    lineVertices_.clear();
    const Vector4 c = Rgba(color);
    for (const Vector3& p : points) lineVertices_.push_back({p, {0, 0}, c});
    glUseProgram(program_);
    glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, glm::value_ptr(last_.viewProj));
    glUniform1i(u_.fogMode, 0);
    glUniform1i(u_.shadowCascades, 0);
    SetMaterial(*spriteMaterial_, whiteTexture_, true);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    UploadVertices(lineVertices_);
    // Rounds down to whole pairs: with 5 points, 4 are drawn and the last is left out.
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lineVertices_.size() / 2 * 2));
    ++stats.drawCalls;
    glBindVertexArray(0);
}

// Repeats the GL half of the last Render without walking the world. The three totals that Submit
// adds to are reset, or they would grow with each replay; figures of the build, such as the culled
// count, stay as they were.
void GLBackend::ReplaySubmit(RenderStats& stats) {
    stats.drawCalls = stats.triangles = stats.instances = 0;
    Submit(stats);
}

// Works in two halves, timed apart: it first turns the world into plain arrays and fills last_,
// then has Submit draw them. The camera must not be null. The output goes to the framebuffer bound
// on entry, and stats is reset here.
void GLBackend::Render(RenderWorld& world, Camera* camera, const RenderQuality& quality, const std::vector<WorldQuad>& worldQuads,
                       const std::vector<ScreenQuad>& screen, int width, int height, bool wireframe, RenderStats& stats,
                       double& buildMs, double& submitMs) {
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    stats = {};
    ++frame_;
    GLint screenFbo = 0;
    // Remembered because baking impostors binds another framebuffer; it is bound again below if
    // any were baked.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screenFbo);

    // ---- Build: walk the world once into the instance arrays.
    const Transform* camT = camera->transform();
    const Vector3 camPos = camT->position();
    const Quaternion camRot = camT->rotation();
    const Vector3 camFwd = camRot * Vectors::forward;
    const Matrix4x4 viewProj = camera->projectionMatrix() * camera->worldToCameraMatrix();
    const Frustum frustum(viewProj);
    const Vector4 white{1, 1, 1, 1};
    const Vector4 fullUV{0, 0, 1, 1};
    // Level-of-detail distances hold for a 60 degree lens; a narrower one magnifies.
    const float halfFov = camera->fieldOfView() * 0.5f * Mathf::Deg2Rad;
    // 1 at 60 degrees and smaller for a narrower lens. At 30 degrees it is tan 15 / tan 30, about
    // 0.46, so a draw distance of 100 divided by it becomes about 215.
    const float lensFactor = std::tan(halfFov) / std::tan(30.0f * Mathf::Deg2Rad);

    // Lights: the first directional light is the sun; the nearest point lights.
    Vector3 sunDir{0, -1, 0}, sunColor{0, 0, 0};
    // Without a directional light the colour stays black, so the sun adds no light and shadows are
    // turned off further down.
    bool haveSun = false;
    using Point = PointLight;
    Point points[64];
    int pointCount = 0;
    for (Light* l : world.lights().items()) {
        if (l->type() == LightType::Directional) {
            if (haveSun) continue;
            haveSun = true;
            sunDir = l->transform()->forward();
            sunColor = Rgb(l->color()) * l->intensity();
        } else if (pointCount < 64) {
            Vector3 p = l->transform()->position();
            points[pointCount++] = {glm::dot(p - camPos, p - camPos), p, Rgb(l->color()) * l->intensity(), l->range()};
        }
    }
    std::sort(points, points + pointCount, [](const Point& a, const Point& b) { return a.d2 < b.d2; });
    pointCount = std::min(pointCount, kMaxPointLights);
    last_.sunDir = sunDir;
    last_.sunColor = sunColor;

    // Each shadow cascade covers a sphere around a stretch of the view (the nearest, then the
    // next), snapped to whole texels in the sun's view so edges stay put while the camera moves.
    const bool shadows = quality.shadows && haveSun && quality.shadowDistance > 0 && glm::length(sunColor) > 0;
    // The first stretch is at least one unit deep: a near plane of 0.3 with a shadow distance of
    // 0.5 gives a split at 1.3.
    const float nearD = camera->nearClipPlane(), splitD = std::max(quality.shadowDistance, nearD + 1);
    // A second cascade is used when the far distance lies beyond the split: a split at 40 with a
    // far distance of 150 gives two, a far distance of 40 or less gives one.
    const int cascades = !shadows ? 0 : quality.shadowFarDistance > splitD ? 2 : 1;
    if (shadows) {
        EnsureShadowMap(std::clamp(quality.shadowMapSize, 64, 4096), cascades);
        const float tanY = std::tan(halfFov), tanX = tanY * camera->aspect();
        // LookRotation needs an up direction that is not parallel to the view, so a sun almost
        // straight overhead uses forward instead.
        const Vector3 up = std::fabs(sunDir.y) > 0.99f ? Vectors::forward : Vectors::up;
        const Quaternion sunRot = Quaternions::LookRotation(sunDir, up);
        const float stretch[3] = {nearD, splitD, quality.shadowFarDistance};
        for (int c = 0; c < cascades; ++c) {
            Vector3 corners[8];
            Vector3 centre{0, 0, 0};
            for (int i = 0; i < 8; ++i) {
                // Corners 0 to 3 lie at the stretch's near end and 4 to 7 at its far end; bits 0
                // and 1 of i choose right or left and top or bottom. The width grows with z, as in
                // the camera's view.
                const float z = stretch[c + (i < 4 ? 0 : 1)];
                const float x = (i & 1 ? 1.0f : -1.0f) * z * tanX, y = (i & 2 ? 1.0f : -1.0f) * z * tanY;
                corners[i] = camPos + camRot * Vector3(x, y, z);
                centre += corners[i] / 8.0f;
            }
            float radius = 0;
            for (const Vector3& k : corners) radius = std::max(radius, glm::length(k - centre));
            // The sphere's size depends on the lens and the stretch, not on where the camera
            // looks. Rounding up hides the small float differences between frames, which would
            // otherwise change the texel size and make shadow edges crawl.
            radius = std::ceil(radius);
            const float texel = 2 * radius / static_cast<float>(shadowSize_);
            Vector3 local = glm::inverse(sunRot) * centre;
            // With a radius of 32 and a map of 2048 a texel is 0.03125 units, so x = 10.05 becomes
            // 321 texels, or 10.03125. Depth needs no snapping, since it does not move the texel
            // grid.
            local.x = std::floor(local.x / texel) * texel;
            local.y = std::floor(local.y / texel) * texel;
            const auto ci = static_cast<size_t>(c);
            shadowView_[ci] = glm::inverse(glm::translate(Matrix4x4(1.0f), sunRot * local) * glm::mat4_cast(sunRot));
            shadowRadius_[ci] = radius;
            // The near side reaches kShadowReach further towards the sun, matching the limits in
            // ShadowCaster. Change the two together, or casters would be clipped or drawn in vain.
            const Matrix4x4 proj = glm::orthoLH_NO(-radius, radius, -radius, radius, -radius - kShadowReach, radius);
            last_.shadowViewProj[ci] = proj * shadowView_[ci];
            // Maps clip space from -1..1 to 0..1 on all three axes, for reading the map. The
            // sideways place of the second cascade within the texture is not part of this matrix.
            last_.shadowToTexture[ci] = glm::translate(Matrix4x4(1.0f), Vector3(0.5f)) *
                                        glm::scale(Matrix4x4(1.0f), Vector3(0.5f)) * last_.shadowViewProj[ci];
            // A texel of normal offset and a few centimetres of depth.
            last_.shadowParams[static_cast<int>(c)] = texel;
            // Turns 0.03 world units into the map's 0 to 1 depth by dividing by the box's depth:
            // for a radius of 25 that is 0.03 / 200 = 0.00015. Elements 0 and 1 hold the texel
            // sizes, 2 and 3 these depths.
            last_.shadowParams[static_cast<int>(c) + 2] = 0.03f / (2 * radius + kShadowReach);
            for (auto& b : shadowBuckets_[ci]) b.clear();
        }
        // The last cascade fades out over its last fifth.
        const float end = stretch[cascades];
        // The end of the first cascade, then where the fade begins and ends: a reach of 150 fades
        // from 120 to 150.
        last_.shadowRange = {splitD, end * 0.8f, end};
        shadowSprites_.clear();
    }
    last_.shadowCascades = cascades;

    // bucketIndex_ holds positions in buckets_, so the two are emptied together, and before this
    // frame takes its first reference to a bucket.
    if (buckets_.size() > 4096) {  // many short-lived materials: start over
        bucketIndex_.clear();
        buckets_.clear();
    }
    for (const MeshBatch& batch : world.meshBatches()) {
        if (!batch.material || batch.renderers.empty()) continue;
        const int shape = static_cast<int>(batch.shape);
        const float radius = meshes_[static_cast<size_t>(shape)].radius;
        const bool mayCast = shadows && shape != kPlaneShape && batch.material->blend != BlendMode::Transparent;
        Bucket* bucket = nullptr;
        for (MeshRenderer* r : batch.renderers) {
            const Matrix4x4& m = r->transform()->localToWorldMatrix();
            const Vector3 c(m[3]);
            const float rad = radius * MaxScale(m);
            // Tested before the camera's own culling, because an object outside the view can still
            // throw its shadow into it.
            if (mayCast && r->castShadows) {
                bool cast = false;
                for (int k = 0; k < cascades; ++k)
                    if (ShadowCaster(c, rad, k)) {
                        shadowBuckets_[static_cast<size_t>(k)][static_cast<size_t>(shape)].push_back({m, white, fullUV});
                        cast = true;
                    }
                // Adds one for an object however many cascades it falls in.
                stats.shadowCasters += cast;
            }
            if (!frustum.Visible(c, rad)) {
                ++stats.culled;
                continue;
            }
            // Looked up when the first visible renderer turns up and kept for the rest of the
            // batch, so a batch wholly out of view adds no bucket.
            if (!bucket) bucket = &BucketFor(batch.material.get(), shape);
            bucket->items.push_back({m, white, fullUV});
        }
    }
    bakesThisFrame_ = 0;
    BuildFigures(world, quality, frustum, camPos, lensFactor, shadows, stats);
    if (bakesThisFrame_ > 0) {
        // The smaller atlas levels are derived from the full-size one, so they are made anew after
        // the bakes, once for the frame and not for each bake.
        glBindTexture(GL_TEXTURE_2D, atlasTexture_);
        glGenerateMipmap(GL_TEXTURE_2D);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screenFbo));
    }
    stats.impostorsBaked = bakesThisFrame_;

    for (ParticleSystem* ps : world.particleSystems().items()) {
        if (ps->particleCount() == 0) continue;
        const bool local = ps->main.simulationSpace == ParticleSystemSimulationSpace::Local;
        const Matrix4x4& toWorld = ps->transform()->localToWorldMatrix();
        const Material* mat = ps->material ? ps->material.get() : spriteMaterial_.get();
        Bucket& b = BucketFor(mat, kParticleShape);
        const Matrix4x4 rot = glm::mat4_cast(camRot);
        for (int i = 0; i < ps->particleCount(); ++i) {
            const ParticleSystem::Particle& p = ps->particles()[i];
            // Particles simulated in local space follow their transform here; the others already
            // hold world positions. The size is used as it is, without the transform's scale.
            Vector3 pos = local ? Vector3(toWorld * Vector4(p.position, 1)) : p.position;
            // Taking on the camera's rotation turns the quad to face the screen. Scaling comes
            // last in the product, so it acts on the quad before it is turned and moved.
            Matrix4x4 m = glm::translate(Matrix4x4(1.0f), pos) * rot;
            m = glm::scale(m, Vector3(p.size));
            b.items.push_back({m, Rgba(p.color), fullUV});
        }
    }

    // Buckets -> one contiguous instance array, opaque and transparent draw lists.
    instances_.clear();
    opaque_.clear();
    transparent_.clear();
    for (size_t bi = 0; bi < buckets_.size(); ++bi) {
        Bucket& b = buckets_[bi];
        if (b.items.empty()) continue;
        Batch d{b.material, b.shape, 0, static_cast<int>(instances_.size()), static_cast<int>(b.items.size()), 0};
        // The whole bucket is sorted by the depth of its first instance along the view direction.
        // Instances within it are drawn in the order they were added.
        d.sortDepth = glm::dot(Vector3(b.items.front().model[3]) - camPos, camFwd);
        instances_.insert(instances_.end(), b.items.begin(), b.items.end());
        b.items.clear();
        (b.material->blend == BlendMode::Transparent || b.shape == kParticleShape ? transparent_ : opaque_).push_back(d);
    }

    // Sprites: billboards turned here, sorted back to front, runs of one texture drawn together.
    sprites_.clear();
    // Beyond the draw distance flat figures are not drawn; over its last tenth they fade out.
    const float drawDistance = quality.figureDrawDistance / lensFactor;
    const float drawDistance2 = drawDistance * drawDistance;
    for (SpriteRenderer* s : world.sprites().items()) {
        const Transform* t = s->transform();
        const Vector3 pos = t->position();
        const Vector3 scale = t->lossyScale();
        const Vector2 size = s->size() * Vector2(scale.x, scale.y);
        // Half the longer side times 1.42, just over the square root of 2, is a circle round a
        // square of that side: 2 by 1 units gives 1.42.
        const float radius = 0.5f * std::max(size.x, size.y) * 1.42f;
        const bool inView = frustum.Visible(pos, radius) && glm::dot(pos - camPos, pos - camPos) <= drawDistance2;
        int castMask = 0;
        // One bit a cascade: 1 for the near one, 2 for the far one, 3 for both. The shadow items
        // are made from it further down, once the matrix is known.
        if (shadows && s->castShadows)
            for (int k = 0; k < cascades; ++k) castMask |= ShadowCaster(pos, radius, k) << k;
        const bool casts = castMask != 0;
        if (!inView && !casts) {
            ++stats.culled;
            continue;
        }
        Quaternion rot{1, 0, 0, 0};
        switch (s->billboard()) {
            case Billboard::None: rot = t->rotation(); break;
            case Billboard::Full: rot = camRot; break;
            case Billboard::Vertical: {
                // Turns the sprite about the upright axis alone, so figures stay vertical when
                // seen from above. With the camera straight above or below, no direction is left
                // to normalise and the camera's rotation is used.
                Vector3 d = pos - camPos;
                d.y = 0;
                rot = glm::dot(d, d) > 1e-8f ? Quaternions::LookRotation(glm::normalize(d), Vectors::up) : camRot;
                break;
            }
        }
        const Sprite* sp = s->sprite().get();
        Vector2 pivot = sp ? sp->pivot : Vector2{0.5f, 0.5f};
        Matrix4x4 m = glm::translate(Matrix4x4(1.0f), pos) * glm::mat4_cast(rot);
        // Shifts the quad so that the pivot, not its middle, lies at the transform's position. A
        // pivot y of 0 on a sprite 2 high moves it up by 1, which puts its lower edge there.
        m = glm::translate(m, Vector3((0.5f - pivot.x) * size.x, (0.5f - pivot.y) * size.y, 0));
        m = glm::scale(m, Vector3(size.x, size.y, 1));
        Vector2 uvMin = sp ? sp->uvMin : Vector2{0, 0}, uvMax = sp ? sp->uvMax : Vector2{1, 1};
        if (s->flipX()) std::swap(uvMin.x, uvMax.x);
        if (s->flipY()) std::swap(uvMin.y, uvMax.y);
        GLuint tex = sp ? TextureFor(sp->texture) : whiteTexture_;
        Vector4 color = Rgba(s->color());
        // Full strength up to nine tenths of the draw distance, then down to nothing: at 95 of 100
        // the factor is (100 - 95) / 10 = 0.5.
        color.a *= std::clamp((drawDistance - glm::length(pos - camPos)) / (0.1f * drawDistance), 0.0f, 1.0f);
        const Instance inst{m, color, {uvMin.x, uvMin.y, uvMax.x, uvMax.y}};
        if (casts) {
            for (int k = 0; k < cascades; ++k)
                if (castMask & (1 << k)) shadowSprites_.push_back({k, tex, inst});
            ++stats.shadowCasters;
        }
        // A sprite kept for its shadow alone is counted both as a caster and as culled.
        if (inView) sprites_.push_back({glm::dot(pos - camPos, camFwd), tex, inst});
        else ++stats.culled;
    }
    std::sort(sprites_.begin(), sprites_.end(), [](const SpriteItem& a, const SpriteItem& b) { return a.depth > b.depth; });
    // Sprites follow the batches in the same instance array, so sprites_[i] is instance
    // spriteFirst + i. The sort must come before the copy, or textures and instances would no
    // longer match.
    const int spriteFirst = static_cast<int>(instances_.size());
    for (const SpriteItem& s : sprites_) instances_.push_back(s.instance);

    const int worldQuadFirst = static_cast<int>(instances_.size());
    worldQuadTextures_.clear();
    for (const WorldQuad& q : worldQuads) {
        if (q.color.a <= 0 || !frustum.Visible(Vector3(q.model[3]), MaxScale(q.model))) continue;
        instances_.push_back({q.model, Rgba(q.color), {q.uvMin.x, q.uvMin.y, q.uvMax.x, q.uvMax.y}});
        // Grows in step with the instances from worldQuadFirst on. A skipped quad must add to
        // neither, or later quads would take the wrong texture.
        worldQuadTextures_.push_back(TextureFor(q.texture));
    }

    // The UI: two triangles a rectangle or shaped piece, in order, in runs of one texture.
    uiVertices_.clear();
    uiRuns_.clear();
    for (const ScreenQuad& q : screen) {
        if (q.color.a <= 0) continue;
        Vector2 p[4], uv[4];
        if (q.shaped) {
            for (int k = 0; k < 4; ++k) {
                p[k] = q.corners[static_cast<size_t>(k)];
                uv[k] = q.cornerUVs[static_cast<size_t>(k)];
            }
        } else {
            // An empty or inverted rectangle is dropped. Shaped pieces are not checked, and their
            // four corners should run round the outline for the two triangles below to fill it.
            if (q.max.x <= q.min.x || q.max.y <= q.min.y) continue;
            p[0] = q.min;
            p[1] = {q.max.x, q.min.y};
            p[2] = q.max;
            p[3] = {q.min.x, q.max.y};
            uv[0] = q.uvMin;
            uv[1] = {q.uvMax.x, q.uvMin.y};
            uv[2] = q.uvMax;
            uv[3] = {q.uvMin.x, q.uvMax.y};
        }
        const Vector4 c = Rgba(q.color);
        const GLuint tex = TextureFor(q.texture);
        const int first = static_cast<int>(uiVertices_.size());
        for (int k : {0, 1, 2, 0, 2, 3}) uiVertices_.push_back({Vector3(p[k], 0), uv[k], c});
        // Joins the last run alone, whose vertices end just where the new ones begin. Looking
        // further back for the same texture would change what is painted over what.
        if (!uiRuns_.empty() && uiRuns_.back().texture == tex) uiRuns_.back().count += 6;
        else uiRuns_.push_back({spriteMaterial_.get(), tex, first, 6});
    }

    // Lines: ribbons facing the camera, built on the CPU.
    lineVertices_.clear();
    lineRuns_.clear();
    for (LineRenderer* l : world.lines().items()) {
        const auto& pts = l->positions();
        if (pts.size() < 2) continue;
        const Matrix4x4& toWorld = l->transform()->localToWorldMatrix();
        auto world_ = [&](size_t i) {
            // The wrap closes a loop: with 4 points n is 5, and index 4 is point 0 again.
            const Vector3& p = pts[i % pts.size()];
            return l->useWorldSpace ? p : Vector3(toWorld * Vector4(p, 1));
        };
        const size_t n = pts.size() + (l->loop ? 1 : 0);
        float total = 0;
        for (size_t i = 1; i < n; ++i) total += glm::length(world_(i) - world_(i - 1));
        const int first = static_cast<int>(lineVertices_.size());
        float along = 0;
        Vector3 prevL{}, prevR{};
        Vector2 prevUvL{}, prevUvR{};
        Vector4 prevC{};
        for (size_t i = 0; i < n; ++i) {
            Vector3 p = world_(i);
            if (i > 0) along += glm::length(p - world_(i - 1));
            // Inner points use the direction from the previous to the next one, which shares a
            // bend between both segments. The two ends have one neighbour and use that.
            Vector3 tangent = i + 1 < n ? world_(i + 1) - (i > 0 ? world_(i - 1) : p) : p - world_(i - 1);
            // Perpendicular to both the line and the view ray, so the ribbon shows its full width.
            // It vanishes where the line points at the camera or two points coincide; the upright
            // direction then stands in and avoids a division by zero.
            Vector3 side = glm::cross(tangent, p - camPos);
            float len = glm::length(side);
            side = len > 1e-6f ? side / len : Vector3{0, 1, 0};
            float f = total > 0 ? along / total : 0;
            // Half the width, since the ribbon spreads to both sides. A quarter of the way along a
            // line from width 2 to 0 the width is 1.5, which gives 0.75 a side.
            float w = Mathf::Lerp(l->startWidth, l->endWidth, f) * l->widthMultiplier() * 0.5f;
            // Tiling counts u in units of length, so the picture repeats along the line; otherwise
            // u runs from 0 to 1 and stretches it once.
            float u = l->textureMode == LineTextureMode::Tile ? along : f;
            Color c = Color::Lerp(l->startColor, l->endColor, f);
            Vector3 L = p - side * w, R = p + side * w;
            Vector4 cv = Rgba(c);
            if (i > 0) {
                // Each point after the first closes a segment with the edge kept from the one
                // before, six vertices a time, so n points give (n - 1) * 6. Neighbouring segments
                // share their edge and leave no gap.
                lineVertices_.insert(lineVertices_.end(), {{prevL, prevUvL, prevC}, {prevR, prevUvR, prevC}, {R, {u, 1}, cv},
                                                           {prevL, prevUvL, prevC}, {R, {u, 1}, cv}, {L, {u, 0}, cv}});
            }
            prevL = L;
            prevR = R;
            prevUvL = {u, 0};
            prevUvR = {u, 1};
            prevC = cv;
        }
        const int count = static_cast<int>(lineVertices_.size()) - first;
        GLuint tex = TextureFor(l->sharedMaterial()->mainTexture);
        if (!lineRuns_.empty() && lineRuns_.back().material == l->sharedMaterial().get() && lineRuns_.back().texture == tex)
            lineRuns_.back().count += count;
        else
            lineRuns_.push_back({l->sharedMaterial().get(), tex, first, count});
    }


    // Shadow casters -> their own instance array, one batch a cascade and shape (and texture,
    // for flat ones).
    if (shadows) {
        shadowInstances_.clear();
        shadowBatches_.clear();
        // Sorted by cascade first so that the loop below can take them in one pass, then by
        // texture so that equal ones fall into one batch.
        std::sort(shadowSprites_.begin(), shadowSprites_.end(), [](const ShadowSprite& a, const ShadowSprite& b) {
            return a.cascade != b.cascade ? a.cascade < b.cascade : a.texture < b.texture;
        });
        // Runs on across the cascades and is not reset, as each cascade's sprites follow those of
        // the one before.
        size_t sprite = 0;
        for (int k = 0; k < cascades; ++k) {
            for (int sh = 0; sh < kShapeSlots; ++sh) {
                auto& b = shadowBuckets_[static_cast<size_t>(k)][static_cast<size_t>(sh)];
                if (b.empty()) continue;
                shadowBatches_.push_back({k, sh, 0, static_cast<int>(shadowInstances_.size()), static_cast<int>(b.size())});
                shadowInstances_.insert(shadowInstances_.end(), b.begin(), b.end());
            }
            for (; sprite < shadowSprites_.size() && shadowSprites_[sprite].cascade == k; ++sprite) {
                const ShadowSprite& sp = shadowSprites_[sprite];
                const ShadowBatch* back = shadowBatches_.empty() ? nullptr : &shadowBatches_.back();
                // A new batch starts empty and is counted up just below. Batches of quad meshes
                // carry texture 0, so sprites with a texture of their own do not join them.
                // Instances are appended in the same order, which keeps each batch contiguous.
                if (!back || back->cascade != k || back->shape != kQuadShape || back->texture != sp.texture)
                    shadowBatches_.push_back({k, kQuadShape, sp.texture, static_cast<int>(shadowInstances_.size()), 0});
                ++shadowBatches_.back().count;
                shadowInstances_.push_back(sp.instance);
            }
        }
    }

    // The build time includes the texture uploads and impostor bakes done above. The submit time
    // is what issuing the GL calls costs the CPU; the GPU may still be drawing when it ends.
    const auto t1 = Clock::now();

    // The rest of what Submit reads; the sun and the shadow data were stored as they were worked
    // out. A new input to Submit belongs here too, or a replay would not have it.
    last_.width = width;
    last_.height = height;
    last_.wireframe = wireframe;
    last_.viewProj = viewProj;
    last_.camPos = camPos;
    last_.background = camera->backgroundColor();
    last_.pointCount = pointCount;
    for (int i = 0; i < pointCount; ++i) last_.points[static_cast<size_t>(i)] = points[i];
    last_.spriteFirst = spriteFirst;
    last_.worldQuadFirst = worldQuadFirst;

    Submit(stats);
    const auto t2 = Clock::now();
    buildMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
    submitMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
}

}  // namespace engine
