// The GL 3.3 core backend: one shader for everything (lit or unlit, textured, fogged),
// instanced primitives, billboards, particles and line ribbons.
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

namespace engine {

namespace {

constexpr int kQuadShape = static_cast<int>(PrimitiveType::Quad);
constexpr int kParticleShape = 100;  // bucket key of particle quads (drawn with the quad mesh)
constexpr int kMaxPointLights = 8;

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aUVRect;
uniform mat4 uViewProj;
uniform vec4 uTexST;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPos, 1.0);
    vWorld = world.xyz;
    // For a rotation times a scale (walls, roads) dividing by the squared column lengths gives
    // the inverse transpose, without a matrix inverse per vertex.
    mat3 m = mat3(model);
    vNormal = m * (aNormal / vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])));
    vec2 uv = mix(aUVRect.xy, aUVRect.zw, aUV);
    vUV = uv * uTexST.xy + uTexST.zw;
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
uniform vec4 uMatColor;
uniform vec3 uEmission;
uniform bool uUseTex;
uniform sampler2D uTex;
uniform bool uLit;
uniform float uCutoff;
uniform vec3 uCameraPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform int uPointCount;
uniform vec3 uPointPos[8];
uniform vec3 uPointColor[8];
uniform float uPointRange[8];
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;  // start, end, density
out vec4 fragColor;
void main() {
    vec4 base = uMatColor * vColor;
    if (uUseTex) base *= texture(uTex, vUV);
    if (base.a < uCutoff) discard;
    vec3 c = base.rgb;
    if (uLit) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDir), 0.0);
        for (int i = 0; i < uPointCount; ++i) {
            vec3 d = uPointPos[i] - vWorld;
            float dist = length(d);
            float att = clamp(1.0 - dist / max(uPointRange[i], 0.001), 0.0, 1.0);
            light += uPointColor[i] * att * att * max(dot(n, d / max(dist, 0.0001)), 0.0);
        }
        c *= light;
    }
    c += uEmission;
    if (uFogMode != 0) {
        float dist = length(vWorld - uCameraPos);
        float f;
        if (uFogMode == 1) f = clamp((uFogParams.y - dist) / max(uFogParams.y - uFogParams.x, 0.001), 0.0, 1.0);
        else if (uFogMode == 2) f = exp(-uFogParams.z * dist);
        else f = exp(-(uFogParams.z * dist) * (uFogParams.z * dist));
        c = mix(uFogColor, c, f);
    }
    fragColor = vec4(c, base.a);
}
)";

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

struct Vertex {
    Vector3 p;
    Vector3 n;
    Vector2 uv;
};

struct MeshData {
    std::vector<Vertex> v;
    std::vector<uint32_t> i;
    void Quad(Vertex a, Vertex b, Vertex c, Vertex d) {
        auto base = static_cast<uint32_t>(v.size());
        v.insert(v.end(), {a, b, c, d});
        i.insert(i.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    // Every triangle ends up with its cross product along its normals, so one front-face
    // rule holds for all shapes.
    void FixWinding() {
        for (size_t t = 0; t + 2 < i.size(); t += 3) {
            const Vertex &a = v[i[t]], &b = v[i[t + 1]], &c = v[i[t + 2]];
            Vector3 cross = glm::cross(b.p - a.p, c.p - a.p);
            if (glm::dot(cross, a.n + b.n + c.n) < 0) std::swap(i[t + 1], i[t + 2]);
        }
    }
};

MeshData MakeBox() {
    MeshData m;
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& n : normals) {
        Vector3 u = std::fabs(n.y) > 0.5f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
        Vector3 t = glm::cross(u, n);
        Vector3 c = n * 0.5f;
        t *= 0.5f;
        u *= 0.5f;
        m.Quad({c - t - u, n, {0, 0}}, {c + t - u, n, {1, 0}}, {c + t + u, n, {1, 1}}, {c - t + u, n, {0, 1}});
    }
    return m;
}

// Latitude-longitude sphere of radius 0.5; a capsule splits it at the equator by +-0.5.
MeshData MakeSphere(bool capsule) {
    MeshData m;
    // Few triangles: Mesa's software GL shades vertices on the CPU, and crowds are made of these.
    const int rings = 8, segments = 12;
    auto addRing = [&](float lat, float yShift) {
        for (int s = 0; s <= segments; ++s) {
            float lon = 2 * Mathf::PI * static_cast<float>(s) / segments;
            Vector3 n{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
            m.v.push_back({n * 0.5f + Vector3{0, yShift, 0}, n, {static_cast<float>(s) / segments, 0.5f + lat / Mathf::PI}});
        }
    };
    int ringCount = 0;
    for (int r = 0; r <= rings; ++r) {
        float lat = Mathf::PI * 0.5f - Mathf::PI * static_cast<float>(r) / rings;
        if (!capsule) {
            addRing(lat, 0);
            ++ringCount;
        } else if (r == rings / 2) {
            addRing(0, 0.5f);
            addRing(0, -0.5f);
            ringCount += 2;
        } else {
            addRing(lat, lat > 0 ? 0.5f : -0.5f);
            ++ringCount;
        }
    }
    const auto stride = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r + 1 < static_cast<uint32_t>(ringCount); ++r)
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            uint32_t a = r * stride + s, b = a + stride;
            m.i.insert(m.i.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    return m;
}

MeshData MakeCylinder() {
    MeshData m;
    const int segments = 12;
    for (int s = 0; s < segments; ++s) {
        float a0 = 2 * Mathf::PI * static_cast<float>(s) / segments, a1 = 2 * Mathf::PI * static_cast<float>(s + 1) / segments;
        Vector3 n0{std::cos(a0), 0, std::sin(a0)}, n1{std::cos(a1), 0, std::sin(a1)};
        float u0 = static_cast<float>(s) / segments, u1 = static_cast<float>(s + 1) / segments;
        m.Quad({n0 * 0.5f + Vector3{0, -1, 0}, n0, {u0, 0}}, {n1 * 0.5f + Vector3{0, -1, 0}, n1, {u1, 0}},
               {n1 * 0.5f + Vector3{0, 1, 0}, n1, {u1, 1}}, {n0 * 0.5f + Vector3{0, 1, 0}, n0, {u0, 1}});
        for (float y : {-1.0f, 1.0f}) {
            Vector3 n{0, y, 0};
            auto base = static_cast<uint32_t>(m.v.size());
            m.v.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
            m.v.push_back({n0 * 0.5f + n, n, {0.5f + n0.x * 0.5f, 0.5f + n0.z * 0.5f}});
            m.v.push_back({n1 * 0.5f + n, n, {0.5f + n1.x * 0.5f, 0.5f + n1.z * 0.5f}});
            m.i.insert(m.i.end(), {base, base + 1, base + 2});
        }
    }
    return m;
}

MeshData MakePlane() {
    MeshData m;
    Vector3 n{0, 1, 0};
    m.Quad({{-5, 0, -5}, n, {0, 0}}, {{5, 0, -5}, n, {1, 0}}, {{5, 0, 5}, n, {1, 1}}, {{-5, 0, 5}, n, {0, 1}});
    return m;
}

MeshData MakeQuad() {
    MeshData m;
    Vector3 n{0, 0, -1};
    m.Quad({{-0.5f, -0.5f, 0}, n, {0, 0}}, {{0.5f, -0.5f, 0}, n, {1, 0}}, {{0.5f, 0.5f, 0}, n, {1, 1}},
           {{-0.5f, 0.5f, 0}, n, {0, 1}});
    return m;
}

void InstanceAttributes(GLuint vbo, int first) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const auto stride = static_cast<GLsizei>(sizeof(GLBackend::Instance));
    const size_t base = static_cast<size_t>(first) * sizeof(GLBackend::Instance);
    for (int c = 0; c < 4; ++c)
        glVertexAttribPointer(static_cast<GLuint>(3 + c), 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + sizeof(Vector4) * static_cast<size_t>(c)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(GLBackend::Instance, color)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(GLBackend::Instance, uvRect)));
}

float MaxScale(const Matrix4x4& m) {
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
        for (Vector4& p : planes) p /= glm::length(Vector3(p));
    }
    bool Visible(const Vector3& c, float r) const {
        for (const Vector4& p : planes)
            if (glm::dot(Vector3(p), c) + p.w < -r) return false;
        return true;
    }
};

Vector3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }
Vector4 Rgba(const Color& c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

GLBackend::GLBackend() {
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) return;
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Debug::LogError(std::string("[Renderer] shader does not link: ") + log);
        glDeleteProgram(p);
        return;
    }
    program_ = p;
    auto loc = [&](const char* name) { return glGetUniformLocation(p, name); };
    u_ = {loc("uViewProj"),  loc("uCameraPos"),  loc("uMatColor"),  loc("uEmission"),     loc("uTexST"),
          loc("uUseTex"),    loc("uTex"),        loc("uLit"),       loc("uCutoff"),       loc("uSunDir"),
          loc("uSunColor"),  loc("uAmbient"),    loc("uPointCount"), loc("uPointPos[0]"), loc("uPointColor[0]"),
          loc("uPointRange[0]"), loc("uFogMode"), loc("uFogColor"), loc("uFogParams")};

    glGenBuffers(1, &instanceVbo_);
    BuildMeshes();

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

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    spriteMaterial_ = Material::CreateUnlitTransparent();
}

GLBackend::~GLBackend() {
    for (Mesh& m : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &whiteTexture_);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteBuffers(1, &lineVbo_);
    glDeleteVertexArrays(1, &lineVao_);
    if (program_) glDeleteProgram(program_);
}

void GLBackend::BuildMeshes() {
    MeshData data[kPrimitiveTypeCount] = {MakeBox(), MakeSphere(false), MakeSphere(true), MakeCylinder(), MakePlane(), MakeQuad()};
    const float radii[kPrimitiveTypeCount] = {0.8661f, 0.5f, 1.0f, 1.1181f, 7.0711f, 0.7072f};
    for (int s = 0; s < kPrimitiveTypeCount; ++s) {
        MeshData& d = data[s];
        d.FixWinding();
        Mesh& m = meshes_[static_cast<size_t>(s)];
        m.radius = radii[s];
        m.indexCount = static_cast<GLsizei>(d.i.size());
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.v.size() * sizeof(Vertex)), d.v.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.i.size() * sizeof(uint32_t)), d.i.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, p)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, n)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, uv)));
        for (GLuint a = 3; a <= 8; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        InstanceAttributes(instanceVbo_, 0);
        glBindVertexArray(0);
    }
}

GLuint GLBackend::TextureFor(const TexturePtr& t) {
    if (!t) return whiteTexture_;
    GpuTexture& g = textures_[t.get()];
    if (g.id && (g.owner.lock() != t)) {  // a new texture at a freed one's address
        glDeleteTextures(1, &g.id);
        g.id = 0;
    }
    if (!g.id) {
        glGenTextures(1, &g.id);
        g.owner = t;
        g.version = 0;
    }
    glBindTexture(GL_TEXTURE_2D, g.id);
    if (g.version != t->version()) {
        g.version = t->version();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels().data());
        bool point = t->filterMode == FilterMode::Point;
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
        GLint wrap = t->wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    }
    return g.id;
}

GLBackend::Bucket& GLBackend::BucketFor(const Material* m, int shape) {
    // Buckets stay from frame to frame so a steady frame allocates nothing; a material at a
    // freed one's address simply takes over its bucket.
    uint64_t key = (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(m)) << 8) ^ static_cast<uint64_t>(shape);
    auto [it, added] = bucketIndex_.try_emplace(key, static_cast<int>(buckets_.size()));
    if (added) buckets_.push_back({m, shape, {}});
    return buckets_[static_cast<size_t>(it->second)];
}

void GLBackend::SetMaterial(const Material& m, GLuint texture, bool forceUnlit) {
    glUniform4f(u_.matColor, m.color.r, m.color.g, m.color.b, m.color.a);
    glUniform3f(u_.emission, m.emission.r, m.emission.g, m.emission.b);
    glUniform4f(u_.texST, m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x, m.mainTextureOffset.y);
    glUniform1i(u_.useTex, texture != whiteTexture_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(u_.lit, m.lit && !forceUnlit);
    glUniform1f(u_.cutoff, m.blend == BlendMode::Cutout ? m.alphaCutoff : (m.blend == BlendMode::Transparent ? 0.004f : -1.0f));
}

// Binds the line buffer with this frame's vertices and the attributes every line vertex shares.
void GLBackend::BindLineVertices() {
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lineVertices_.size() * sizeof(LineVertex)), lineVertices_.data(), GL_STREAM_DRAW);
    // Constant attributes: identity model, no normal, the whole uv range.
    glVertexAttrib3f(1, 0, 1, 0);
    glVertexAttrib4f(3, 1, 0, 0, 0);
    glVertexAttrib4f(4, 0, 1, 0, 0);
    glVertexAttrib4f(5, 0, 0, 1, 0);
    glVertexAttrib4f(6, 0, 0, 0, 1);
    glVertexAttrib4f(8, 0, 0, 1, 1);
}

void GLBackend::DrawInstanced(const Mesh& mesh, int first, int count, RenderStats& stats) {
    if (count <= 0) return;
    glBindVertexArray(mesh.vao);
    InstanceAttributes(instanceVbo_, first);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, count);
    ++stats.drawCalls;
    stats.triangles += mesh.indexCount / 3 * count;
    stats.instances += count;
}

void GLBackend::Submit(RenderStats& stats) {
    const int width = last_.width, height = last_.height;
    const bool wireframe = last_.wireframe;
    const Matrix4x4& viewProj = last_.viewProj;
    const Vector3& camPos = last_.camPos;
    const Vector3 &sunDir = last_.sunDir, &sunColor = last_.sunColor;
    const int pointCount = last_.pointCount;
    const auto& points = last_.points;
    const int spriteFirst = last_.spriteFirst;
    const int screenFirst = last_.screenFirst;
    const int worldQuadFirst = last_.worldQuadFirst;
    glViewport(0, 0, width, height);
    Color bg = last_.background;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // front faces wind clockwise on screen in the left-handed view
    glDisable(GL_BLEND);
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
    int fogMode = !RenderSettings::fog ? 0 : RenderSettings::fogMode == FogMode::Linear ? 1 : RenderSettings::fogMode == FogMode::Exponential ? 2 : 3;
    glUniform1i(u_.fogMode, fogMode);
    Color fc = RenderSettings::fogColor;
    glUniform3f(u_.fogColor, fc.r, fc.g, fc.b);
    glUniform3f(u_.fogParams, RenderSettings::fogStartDistance, RenderSettings::fogEndDistance, RenderSettings::fogDensity);
    glUniform1i(u_.tex, 0);

    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const auto bytes = static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);  // orphan last frame's
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances_.data());

    auto meshOf = [&](int shape) -> const Mesh& {
        return meshes_[static_cast<size_t>(shape == kParticleShape ? kQuadShape : shape)];
    };
    for (const Batch& b : opaque_) {
        SetMaterial(*b.material, TextureFor(b.material->mainTexture), false);
        // Planes and quads are seen from both sides (signs, ground seen from below a ramp).
        bool twoSided = b.shape == kQuadShape || b.shape == static_cast<int>(PrimitiveType::Plane);
        if (twoSided) glDisable(GL_CULL_FACE);
        DrawInstanced(meshOf(b.shape), b.first, b.count, stats);
        if (twoSided) glEnable(GL_CULL_FACE);
    }

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    std::sort(transparent_.begin(), transparent_.end(), [](const Batch& a, const Batch& b) { return a.sortDepth > b.sortDepth; });
    for (const Batch& b : transparent_) {
        bool quad = b.shape == kParticleShape;
        if (quad) glDisable(GL_CULL_FACE);
        SetMaterial(*b.material, TextureFor(b.material->mainTexture), quad);
        DrawInstanced(meshOf(b.shape), b.first, b.count, stats);
        if (quad) glEnable(GL_CULL_FACE);
    }

    glDisable(GL_CULL_FACE);
    if (!lineRuns_.empty()) {
        BindLineVertices();
        for (const LineRun& r : lineRuns_) {
            SetMaterial(*r.material, r.texture, false);
            glDrawArrays(GL_TRIANGLES, r.first, r.count);
            ++stats.drawCalls;
            stats.triangles += r.count / 3;
        }
    }

    const Mesh& quad = meshes_[kQuadShape];
    for (size_t i = 0; i < sprites_.size();) {
        size_t j = i + 1;
        while (j < sprites_.size() && sprites_[j].texture == sprites_[i].texture) ++j;
        SetMaterial(*spriteMaterial_, sprites_[i].texture, true);
        glUniform1i(u_.useTex, 1);
        DrawInstanced(quad, spriteFirst + static_cast<int>(i), static_cast<int>(j - i), stats);
        i = j;
    }

    for (size_t i = 0; i < worldQuadTextures_.size();) {
        size_t j = i + 1;
        while (j < worldQuadTextures_.size() && worldQuadTextures_[j] == worldQuadTextures_[i]) ++j;
        SetMaterial(*spriteMaterial_, worldQuadTextures_[i], true);
        glUniform1i(u_.useTex, 1);
        DrawInstanced(quad, worldQuadFirst + static_cast<int>(i), static_cast<int>(j - i), stats);
        i = j;
    }

    // The UI: pixels, no depth, no fog, in the order given.
    if (!screenTextures_.empty()) {
        glDisable(GL_DEPTH_TEST);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        // Looking down +Z at the screen plane: x right, y up, as the quad faces.
        Matrix4x4 ortho = glm::orthoLH_NO(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
        glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, glm::value_ptr(ortho));
        glUniform1i(u_.fogMode, 0);
        for (size_t i = 0; i < screenTextures_.size();) {
            size_t j = i + 1;
            while (j < screenTextures_.size() && screenTextures_[j] == screenTextures_[i]) ++j;
            SetMaterial(*spriteMaterial_, screenTextures_[i], true);
            glUniform1i(u_.useTex, 1);
            DrawInstanced(quad, screenFirst + static_cast<int>(i), static_cast<int>(j - i), stats);
            i = j;
        }
        glEnable(GL_DEPTH_TEST);
    }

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

void GLBackend::DrawLines(const std::vector<Vector3>& points, Color color, RenderStats& stats) {
    if (points.size() < 2) return;
    lineVertices_.clear();
    const Vector4 c = Rgba(color);
    for (const Vector3& p : points) lineVertices_.push_back({p, {0, 0}, c});
    glUseProgram(program_);
    glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, glm::value_ptr(last_.viewProj));
    glUniform1i(u_.fogMode, 0);
    SetMaterial(*spriteMaterial_, whiteTexture_, true);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    BindLineVertices();
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lineVertices_.size() / 2 * 2));
    ++stats.drawCalls;
    glBindVertexArray(0);
}

void GLBackend::ReplaySubmit(RenderStats& stats) {
    stats.drawCalls = stats.triangles = stats.instances = 0;
    Submit(stats);
}

void GLBackend::Render(RenderWorld& world, Camera* camera, const std::vector<WorldQuad>& worldQuads,
                       const std::vector<ScreenQuad>& screen, int width, int height, bool wireframe, RenderStats& stats,
                       double& buildMs, double& submitMs) {
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    stats = {};
    ++frame_;

    // ---- Build: walk the world once into the instance array.
    const Transform* camT = camera->transform();
    const Vector3 camPos = camT->position();
    const Quaternion camRot = camT->rotation();
    const Vector3 camFwd = camRot * Vectors::forward;
    const Matrix4x4 viewProj = camera->projectionMatrix() * camera->worldToCameraMatrix();
    const Frustum frustum(viewProj);
    const Vector4 white{1, 1, 1, 1};
    const Vector4 fullUV{0, 0, 1, 1};

    if (buckets_.size() > 4096) {  // many short-lived materials: start over
        bucketIndex_.clear();
        buckets_.clear();
    }
    for (const MeshBatch& batch : world.meshBatches()) {
        if (!batch.material || batch.renderers.empty()) continue;
        const int shape = static_cast<int>(batch.shape);
        const float radius = meshes_[static_cast<size_t>(shape)].radius;
        Bucket* bucket = nullptr;
        for (MeshRenderer* r : batch.renderers) {
            const Matrix4x4& m = r->transform()->localToWorldMatrix();
            if (!frustum.Visible(Vector3(m[3]), radius * MaxScale(m))) {
                ++stats.culled;
                continue;
            }
            if (!bucket) bucket = &BucketFor(batch.material.get(), shape);
            bucket->items.push_back({m, white, fullUV});
        }
    }
    for (FigureRenderer* f : world.figures().items()) {
        Transform* root = f->root();
        if (!root) continue;
        if (!frustum.Visible(root->position(), f->boundingRadius)) {
            ++stats.culled;
            continue;
        }
        for (const FigurePart& part : f->parts) {
            if (!part.bone) continue;
            const Material* mat = part.material ? part.material.get() : f->material();
            BucketFor(mat, static_cast<int>(part.shape)).items.push_back({FigureRenderer::PartMatrix(part), white, fullUV});
        }
    }
    for (ParticleSystem* ps : world.particleSystems().items()) {
        if (ps->particleCount() == 0) continue;
        const bool local = ps->main.simulationSpace == ParticleSystemSimulationSpace::Local;
        const Matrix4x4& toWorld = ps->transform()->localToWorldMatrix();
        const Material* mat = ps->material ? ps->material.get() : spriteMaterial_.get();
        Bucket& b = BucketFor(mat, kParticleShape);
        const Matrix4x4 rot = glm::mat4_cast(camRot);
        for (int i = 0; i < ps->particleCount(); ++i) {
            const ParticleSystem::Particle& p = ps->particles()[i];
            Vector3 pos = local ? Vector3(toWorld * Vector4(p.position, 1)) : p.position;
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
        d.sortDepth = glm::dot(Vector3(b.items.front().model[3]) - camPos, camFwd);
        instances_.insert(instances_.end(), b.items.begin(), b.items.end());
        b.items.clear();
        (b.material->blend == BlendMode::Transparent || b.shape == kParticleShape ? transparent_ : opaque_).push_back(d);
    }

    // Sprites: billboards turned here, sorted back to front, runs of one texture drawn together.
    sprites_.clear();
    for (SpriteRenderer* s : world.sprites().items()) {
        const Transform* t = s->transform();
        const Vector3 pos = t->position();
        const Vector3 scale = t->lossyScale();
        const Vector2 size = s->size() * Vector2(scale.x, scale.y);
        if (!frustum.Visible(pos, 0.5f * std::max(size.x, size.y) * 1.42f)) {
            ++stats.culled;
            continue;
        }
        Quaternion rot{1, 0, 0, 0};
        switch (s->billboard()) {
            case Billboard::None: rot = t->rotation(); break;
            case Billboard::Full: rot = camRot; break;
            case Billboard::Vertical: {
                Vector3 d = pos - camPos;
                d.y = 0;
                rot = glm::dot(d, d) > 1e-8f ? Quaternions::LookRotation(glm::normalize(d), Vectors::up) : camRot;
                break;
            }
        }
        const Sprite* sp = s->sprite().get();
        Vector2 pivot = sp ? sp->pivot : Vector2{0.5f, 0.5f};
        Matrix4x4 m = glm::translate(Matrix4x4(1.0f), pos) * glm::mat4_cast(rot);
        m = glm::translate(m, Vector3((0.5f - pivot.x) * size.x, (0.5f - pivot.y) * size.y, 0));
        m = glm::scale(m, Vector3(size.x, size.y, 1));
        Vector2 uvMin = sp ? sp->uvMin : Vector2{0, 0}, uvMax = sp ? sp->uvMax : Vector2{1, 1};
        if (s->flipX()) std::swap(uvMin.x, uvMax.x);
        if (s->flipY()) std::swap(uvMin.y, uvMax.y);
        GLuint tex = sp ? TextureFor(sp->texture) : whiteTexture_;
        sprites_.push_back({glm::dot(pos - camPos, camFwd), tex, {m, Rgba(s->color()), {uvMin.x, uvMin.y, uvMax.x, uvMax.y}}});
    }
    std::sort(sprites_.begin(), sprites_.end(), [](const SpriteItem& a, const SpriteItem& b) { return a.depth > b.depth; });
    const int spriteFirst = static_cast<int>(instances_.size());
    for (const SpriteItem& s : sprites_) instances_.push_back(s.instance);

    const int worldQuadFirst = static_cast<int>(instances_.size());
    worldQuadTextures_.clear();
    for (const WorldQuad& q : worldQuads) {
        if (q.color.a <= 0 || !frustum.Visible(Vector3(q.model[3]), MaxScale(q.model))) continue;
        instances_.push_back({q.model, Rgba(q.color), {q.uvMin.x, q.uvMin.y, q.uvMax.x, q.uvMax.y}});
        worldQuadTextures_.push_back(TextureFor(q.texture));
    }

    // Screen quads: the quad mesh (centred, facing the viewer) stretched over each rectangle.
    const int screenFirst = static_cast<int>(instances_.size());
    screenTextures_.clear();
    for (const ScreenQuad& q : screen) {
        Vector2 size = q.max - q.min;
        if (size.x <= 0 || size.y <= 0 || q.color.a <= 0) continue;
        Matrix4x4 m = glm::translate(Matrix4x4(1.0f), Vector3(q.min + size * 0.5f, 0));
        m = glm::scale(m, Vector3(size, 1));
        instances_.push_back({m, Rgba(q.color), {q.uvMin.x, q.uvMin.y, q.uvMax.x, q.uvMax.y}});
        screenTextures_.push_back(TextureFor(q.texture));
    }

    // Lines: ribbons facing the camera, built on the CPU.
    lineVertices_.clear();
    lineRuns_.clear();
    for (LineRenderer* l : world.lines().items()) {
        const auto& pts = l->positions();
        if (pts.size() < 2) continue;
        const Matrix4x4& toWorld = l->transform()->localToWorldMatrix();
        auto world_ = [&](size_t i) {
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
            Vector3 tangent = i + 1 < n ? world_(i + 1) - (i > 0 ? world_(i - 1) : p) : p - world_(i - 1);
            Vector3 side = glm::cross(tangent, p - camPos);
            float len = glm::length(side);
            side = len > 1e-6f ? side / len : Vector3{0, 1, 0};
            float f = total > 0 ? along / total : 0;
            float w = Mathf::Lerp(l->startWidth, l->endWidth, f) * l->widthMultiplier() * 0.5f;
            float u = l->textureMode == LineTextureMode::Tile ? along : f;
            Color c = Color::Lerp(l->startColor, l->endColor, f);
            Vector3 L = p - side * w, R = p + side * w;
            Vector4 cv = Rgba(c);
            if (i > 0) {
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
        if (!lineRuns_.empty() && lineRuns_.back().material == l->material() && lineRuns_.back().texture == tex)
            lineRuns_.back().count += count;
        else
            lineRuns_.push_back({l->material(), tex, first, count});
    }

    // Lights: the first directional light is the sun; the nearest point lights.
    Vector3 sunDir{0, -1, 0}, sunColor{0, 0, 0};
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

    const auto t1 = Clock::now();

    last_.width = width;
    last_.height = height;
    last_.wireframe = wireframe;
    last_.viewProj = viewProj;
    last_.camPos = camPos;
    last_.background = camera->backgroundColor();
    last_.sunDir = sunDir;
    last_.sunColor = sunColor;
    last_.pointCount = pointCount;
    for (int i = 0; i < pointCount; ++i) last_.points[static_cast<size_t>(i)] = points[i];
    last_.spriteFirst = spriteFirst;
    last_.screenFirst = screenFirst;
    last_.worldQuadFirst = worldQuadFirst;

    Submit(stats);
    const auto t2 = Clock::now();
    buildMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
    submitMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
}

}  // namespace engine
