// engine/render/GlShaders.h — GLSL 3.30 sources of the built-in shaders (internal to the GL
// renderer).
//
// Lit:    meshes; per-face normals, key light + hemispheric ambient, linear fog; unlit, alpha
//         and crack-overlay variants by uniform. Textures and outputs use premultiplied alpha.
// Canvas: every quad-based thing (UI quads and text, world text and quads, particles, shadow
//         discs); the vertex carries the mode, fill and corner parameters, a variant per kind.
// Sky:    a full-screen vertical gradient.
// Copy:   the 3D picture into the frame under the UI.
// Lit and canvas sources have no #version line: the renderer prepends it with the variant's
// #defines.
#pragma once

namespace engine::glsl {

inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in mat4 aModel;     // per instance, locations 4..7
layout(location = 8) in vec4 aTint;      // per instance: the material's "_Color"
layout(location = 9) in vec4 aEmission;  // per instance: "_EmissionColor" rgb, crack amount in w
layout(location = 10) in mat3 aNormalMatrix;  // per instance, locations 10..12
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uToLight;
uniform vec3 uKeyColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uFog;          // start, end, enabled
uniform int uUnlit;
// The light is diffuse only, so it is worked out per vertex: on faceted meshes (a normal per
// face) that is exactly what per-pixel lighting gives, and software GL pays for per-pixel work
// on every pixel. Both sides are lit so that two-sided materials light their back faces.
out vec4 vColor;
out vec2 vUv;
out vec3 vLight;
out vec3 vLightBack;
out float vFog;
flat out vec4 vTint;
flat out vec4 vEmission;

void main() {
    vTint = aTint;
    vEmission = aEmission;
    vec4 world = aModel * vec4(aPosition, 1.0);
    gl_Position = uViewProj * world;
    vec3 n = normalize(aNormalMatrix * aNormal);
    // The back face's light from the front's: its ambient mixes the other way round.
    float toLight = dot(n, uToLight);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vLight = uUnlit == 0 ? ambient + uKeyColor * max(toLight, 0.0) : vec3(1.0);
    vLightBack = uUnlit == 0 ? uAmbientGround + uAmbientSky - ambient + uKeyColor * max(-toLight, 0.0) : vec3(1.0);
    vColor = aColor * aTint;
    vUv = aUv;
    float distance = distance(world.xyz, uCameraPos);
    vFog = uFog.z > 0.5 ? clamp((distance - uFog.x) / max(uFog.y - uFog.x, 1e-4), 0.0, 1.0) : 0.0;
}
)";

// Variants (prepended #defines): TEXTURED samples the main texture (without it there is none to
// sample); CRACKS draws crack lines darkening a model ("_DestroyStage"); CRACK_OVERLAY draws only
// the cracks (the overlay shader). Software GL runs both sides of a branch, so code a variant
// leaves out is the only code that costs nothing.
inline constexpr const char* kLitFragment = R"(
in vec4 vColor;
in vec2 vUv;
in vec3 vLight;
in vec3 vLightBack;
in float vFog;
flat in vec4 vTint;
flat in vec4 vEmission;
uniform vec3 uFogColor;
uniform int uBlend;         // 0 opaque, 1 alpha
uniform sampler2D uTexture; // premultiplied
out vec4 outColor;

#if defined(CRACKS) || defined(CRACK_OVERLAY)
vec2 Hash2(vec2 p) {
    p = vec2(dot(p, vec2(127.1, 311.7)), dot(p, vec2(269.5, 183.3)));
    return fract(sin(p) * 43758.5453);
}

// Crack lines in uv space: the borders of a jittered cell pattern, revealed outwards from the
// middle as `amount` (0..1) grows. Returns the line coverage.
float Cracks(vec2 uv, float amount) {
    vec2 g = uv * 3.5;
    vec2 cell = floor(g), f = fract(g);
    float d1 = 8.0, d2 = 8.0;
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            vec2 o = vec2(float(x), float(y));
            vec2 p = o + Hash2(cell + o) - f;
            float d = dot(p, p);
            if (d < d1) { d2 = d1; d1 = d; } else if (d < d2) { d2 = d; }
        }
    }
    float edge = sqrt(d2) - sqrt(d1);
    float width = 0.03 + 0.07 * amount;
    float line = 1.0 - smoothstep(width * 0.5, width, edge);
    float reach = 0.15 + 0.75 * amount;
    float mask = 1.0 - smoothstep(reach - 0.08, reach, distance(uv, vec2(0.5)));
    return line * mask * (0.55 + 0.45 * amount) * step(0.0001, amount);
}
#endif

void main() {
#ifdef CRACK_OVERLAY
    float ca = Cracks(vUv, vEmission.w) * vTint.a;
    outColor = vec4(vTint.rgb * ca, ca);
#else
    vec4 base = vColor;
#ifdef TEXTURED
    vec4 tex = texture(uTexture, vUv);
#else
    vec4 tex = vec4(1.0);
#endif
    // Opaque draws ignore alpha entirely; blended ones premultiply it.
    float a = uBlend == 0 ? 1.0 : base.a * tex.a;
    vec3 rgb = base.rgb * tex.rgb * (uBlend == 0 ? 1.0 : base.a);
#ifdef CRACKS
    rgb *= 1.0 - 0.75 * Cracks(vUv, vEmission.w);
#endif
    rgb *= gl_FrontFacing ? vLight : vLightBack;
    rgb += vEmission.rgb * a;
    outColor = vec4(mix(rgb, uFogColor * a, vFog), a);
#endif
}
)";

inline constexpr const char* kCanvasVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aColor2;
layout(location = 4) in vec2 aLocal;
layout(location = 5) in vec4 aFill;
layout(location = 6) in vec4 aParams;
layout(location = 7) in vec3 aShape;
uniform mat4 uMatrix;
// Everything but the texture and local coordinates is the same at a quad's four corners: flat
// values cost the software rasteriser nothing per pixel, interpolated ones cost every pixel.
out vec2 vUv;
flat out vec4 vPremultiplied;
flat out vec4 vColor2;
out vec2 vLocal;
flat out vec4 vFill;
flat out vec4 vParams;
flat out vec3 vShape;
void main() {
    gl_Position = uMatrix * vec4(aPosition, 1.0);
    vUv = aUv;
    vPremultiplied = vec4(aColor.rgb * aColor.a, aColor.a);
    vColor2 = aColor2;
    vLocal = aLocal;
    vFill = aFill;
    vParams = aParams;
    vShape = aShape;
}
)";

// Variants (one per batch, see CanvasVariant): PLAIN a colour, SPRITE a texture times a colour
// (both nothing more, which software GL runs on its fast path), TEXT signed-distance glyphs,
// SHAPES fills and rounded corners; with none, the general one for particles and shadow discs.
inline constexpr const char* kCanvasFragment = R"(
in vec2 vUv;
flat in vec4 vPremultiplied;
flat in vec4 vColor2;
in vec2 vLocal;
flat in vec4 vFill;    // method, origin, amount, clockwise
flat in vec4 vParams;  // mode (0 sprite, 1 text, 2 plain, 3 soft dot), additive, text outline edge
flat in vec3 vShape;   // rect width, height, corner radius (local units)
uniform sampler2D uSprite;  // premultiplied
uniform sampler2D uGlyphs;  // signed distance, edge at 128/255
out vec4 outColor;

#ifdef SHAPES
bool Filled(vec2 l) {
    int method = int(vFill.x + 0.5);
    if (method == 0 || vFill.z >= 1.0) return true;
    if (vFill.z <= 0.0) return false;
    int origin = int(vFill.y + 0.5);
    if (method == 1) return origin == 0 ? l.x <= vFill.z : l.x >= 1.0 - vFill.z;
    if (method == 2) return origin == 0 ? l.y <= vFill.z : l.y >= 1.0 - vFill.z;
    vec2 p = l - 0.5;
    vec2 o = origin == 0 ? vec2(0.0, -1.0) : origin == 1 ? vec2(1.0, 0.0) : origin == 2 ? vec2(0.0, 1.0) : vec2(-1.0, 0.0);
    float ccw = atan(o.x * p.y - o.y * p.x, dot(o, p));
    float a = vFill.w > 0.5 ? -ccw : ccw;
    if (a < 0.0) a += 6.28318531;
    return a <= vFill.z * 6.28318531;
}

float CornerMask() {
    float r = vShape.z;
    if (r <= 0.0) return 1.0;
    vec2 halfSize = vShape.xy * 0.5;
    r = min(r, min(halfSize.x, halfSize.y));
    vec2 p = (vLocal - 0.5) * vShape.xy;
    vec2 q = abs(p) - halfSize + r;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    return clamp(0.5 - d / max(fwidth(d), 1e-5), 0.0, 1.0);
}
#endif

void main() {
#if defined(PLAIN)
    outColor = vPremultiplied;
#elif defined(SPRITE)
    outColor = texture(uSprite, vUv) * vPremultiplied;
#elif defined(TEXT)
    float d = texture(uGlyphs, vUv).r;
    float w = max(fwidth(d) * 0.6, 1e-4);
    float inside = smoothstep(0.502 - w, 0.502 + w, d);
    float outline = smoothstep(vParams.z - w, vParams.z + w, d);
    vec4 o = vec4(vColor2.rgb * vColor2.a, vColor2.a);
    outColor = vPremultiplied * inside + o * outline * (1.0 - vPremultiplied.a * inside);
#else
    int mode = int(vParams.x + 0.5);
    vec4 fill = vPremultiplied;
    vec4 c;
#ifdef SHAPES
    if (!Filled(vLocal)) discard;
#endif
    if (mode == 0) c = texture(uSprite, vUv) * fill;
    else if (mode == 3) {
        float r = length(vLocal - 0.5) * 2.0;
        float s = 1.0 - smoothstep(0.0, 1.0, r);
        c = fill * (s * s);
    } else c = fill;
#ifdef SHAPES
    c *= CornerMask();
#else
    if (vParams.y > 0.5) c.a = 0.0;  // additive: premultiplied colour with zero coverage
#endif
    outColor = c;
#endif
}
)";

inline constexpr const char* kSkyVertex = R"(#version 330 core
out float vHeight;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    vHeight = p.y * 0.5 + 0.5;
    // On the far plane: drawn after the opaque pass, it only shades pixels nothing covers.
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 330 core
in float vHeight;
uniform vec4 uTop;
uniform vec4 uBottom;
out vec4 outColor;
void main() {
    // Smoothstep eases the blend so the horizon band reads softer than a straight ramp.
    float t = smoothstep(0.0, 1.0, clamp(vHeight, 0.0, 1.0));
    outColor = vec4(mix(uBottom.rgb, uTop.rgb, t), 1.0);
}
)";

// Copy: the 3D picture into the frame, a texture and nothing else so that software GL can take
// its fast path. Two triangles, not one large one: its fast path knows rectangles.
inline constexpr const char* kCopyVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    const vec2 corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(1.0, 1.0), vec2(0.0, 1.0),
                                    vec2(0.0, 0.0));
    vUv = corners[gl_VertexID];
    gl_Position = vec4(vUv * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kCopyFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
out vec4 outColor;
void main() {
    outColor = texture(uScene, vUv);
}
)";

}  // namespace engine::glsl
