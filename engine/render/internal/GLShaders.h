/*
 * Keeps four GLSL 3.30 sources as strings, in two vertex and fragment pairs. Both vertex shaders
 * use the same attribute numbers, so one buffer layout can feed either pair; the shadow pair
 * leaves out normal, colour and fade. The shadow pair fills the depth map first, and the main pair
 * then samples it through uShadowMap, using uShadowMatrix to get from world to map space. Uniforms
 * have no fixed locations, so their names must match the strings the C++ side looks up.
 */
#pragma once
// The GL backend's shaders: the one shader everything is drawn with (lit or unlit, textured,
// fogged, shadowed by the sun, dithered while a figure changes its level of detail) and the
// depth-only shader of the sun's shadow map.

namespace engine::gl {

// The model matrix arrives as four columns in locations 3 to 6. The normal division needs every
// column to have a nonzero length: with a scale of (2, 1, 1), the normal (1, 1, 0) becomes (0.25,
// 1, 0) and then (0.5, 1, 0), still perpendicular to the stretched surface. The result is not unit
// length; the fragment shader normalizes it. aUV picks a point inside aUVRect before uTexST tiles
// and shifts it.
inline constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aUVRect;
layout(location = 9) in float aFade;
uniform mat4 uViewProj;
uniform vec4 uTexST;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
flat out float vFade;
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
    vFade = aFade;
    gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
flat in float vFade;
uniform vec4 uMatColor;
uniform vec3 uEmission;
uniform bool uUseTex;
uniform bool uUnpremultiply;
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
uniform int uShadowCascades;  // 0: no shadows; the map holds this many side by side
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix[2];  // world to each cascade's texture space
uniform vec4 uShadowParams;     // normal offsets (world units) and depth biases of the two cascades
uniform vec3 uShadowRange;      // where the second cascade begins; the last fades out between y and z
out vec4 fragColor;

// Ordered dither: a figure changing its level of detail draws the old level where the
// pattern is at or above the fade and the new one where it is below, so the two never overlap.
const float kBayer[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0, 3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);

float SunShadow(vec3 n) {
    float d = length(vWorld - uCameraPos);
    int c = uShadowCascades > 1 && d > uShadowRange.x ? 1 : 0;
    vec3 p = (uShadowMatrix[c] * vec4(vWorld + n * (c == 0 ? uShadowParams.x : uShadowParams.y), 1.0)).xyz;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    p.x = (p.x + float(c)) / float(uShadowCascades);
    float lit = texture(uShadowMap, vec3(p.xy, p.z - (c == 0 ? uShadowParams.z : uShadowParams.w)));
    return mix(lit, 1.0, clamp((d - uShadowRange.y) / max(uShadowRange.z - uShadowRange.y, 0.001), 0.0, 1.0));
}

void main() {
    if (vFade != 1.0) {
        ivec2 q = ivec2(gl_FragCoord.xy) & 3;
        float b = (kBayer[q.y * 4 + q.x] + 0.5) / 16.0;
        if (vFade < 1.0 ? b >= vFade : b < vFade - 1.0) discard;
    }
    vec4 base = uMatColor * vColor;
    if (uUseTex) {
        vec4 t = texture(uTex, vUV);
        // Impostors are drawn on transparent black, so their filtered colour is scaled by coverage.
        if (uUnpremultiply) t.rgb /= max(t.a, 0.004);
        base *= t;
    }
    if (base.a < uCutoff) discard;
    vec3 c = base.rgb;
    if (uLit) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float sun = max(dot(n, -uSunDir), 0.0);
        if (uShadowCascades > 0 && sun > 0.0) sun *= SunShadow(n);
        vec3 light = uAmbient + uSunColor * sun;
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

// Depth only; textured casters (flat figures) cut out their transparent texels.
inline constexpr const char* kShadowVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 8) in vec4 aUVRect;
uniform mat4 uViewProj;
out vec2 vUV;
void main() {
    vUV = mix(aUVRect.xy, aUVRect.zw, aUV);
    gl_Position = uViewProj * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPos, 1.0));
}
)";

// There is no colour output: the depth write is the whole result, and discard prevents it, so
// light passes through the cut-out texels. An alpha of 0.4 casts nothing while 0.5 casts fully.
// The threshold is fixed here and does not follow the main shader's uCutoff.
inline constexpr const char* kShadowFragmentShader = R"(#version 330 core
in vec2 vUV;
uniform bool uUseTex;
uniform sampler2D uTex;
void main() {
    if (uUseTex && texture(uTex, vUV).a < 0.5) discard;
}
)";

}  // namespace engine::gl
