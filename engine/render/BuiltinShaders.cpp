/*
 * Holds the GLSL of the renderer's own shaders as text pieces and joins them, on first use, into a
 * table of named vertex and fragment sources. GLSL needs a name declared before it is used, so
 * Build() fixes the order: the frame block with ToLinear, the atmosphere functions, the lighting,
 * the stage's inputs, and last a piece with main(). Vertex stages work out haze, cloud shadow and
 * shadow map points and pass them on as varyings, so both stages of a pair must agree on those
 * names and types. All() owns the finished table, and Find() hands out pointers into it.
 */
#include "engine/render/BuiltinShaders.h"

namespace engine {

namespace {

// The per-frame block; its layout matches FrameUniforms in Renderer.cpp (std140, vec4 aligned).
const char* kFrameBlock = R"(
layout(std140) uniform FrameData {
    mat4 _ViewProj;
    mat4 _InvViewProj;
    mat4 _ShadowMatrix;
    vec4 _CameraPos;      // xyz; w: shader time (s)
    vec4 _SunDirection;   // xyz towards the sun; w: shadow strength
    vec4 _SunColor;       // rgb, intensity applied
    vec4 _AmbientSky;
    vec4 _AmbientGround;
    vec4 _FogColor;       // rgb (linear light); w: fog density (1/m)
    vec4 _CloudParams;    // xy: cloud drift (uv); z: uv per metre; w: cloud shadow strength
    vec4 _CloudShape;     // x: coverage threshold; y: softness; z: layer height (m); w: unused
    vec4 _ShadowParams;   // x: map texel (uv, across); y: 1 with shadows; z: normal offset (m); w: exposure
    vec4 _CloudShadowDrift; // xy: drift of the clouds' shadows (uv); zw: unused
    vec4 _ShadowCascades; // x: cascades (1 or 2); y: map texel (uv, up); z: 1 for a single filtered tap; w: unused
    mat4 _ShadowMatrix1;  // the far cascade (the near one is _ShadowMatrix)
};

// Colours are authored as they look (sRGB); light adds up in linear space.
vec3 ToLinear(vec3 c) {
    // A close polynomial fit of the display curve: a few multiply-adds instead of a power.
    c = max(c, vec3(0.0));
    return c * (c * (c * 0.305306011 + 0.682171111) + 0.012522878);
}

)";

// The cloud layer and the haze: smooth over tens of metres, so meshes work them out per vertex
// and hand them to their pixels (vAtmosphere: x the cloud shadow, y the haze's share).
const char* kAtmosphere = R"(
uniform sampler2D _CloudTex;

float CloudDensity(vec2 uv) {
    float c = texture(_CloudTex, uv).r;
    return smoothstep(_CloudShape.x, _CloudShape.x + _CloudShape.y, c);
}

// Where the sun ray through this point crosses the cloud layer, and how much cloud is there.
float CloudShadow(vec3 wp) {
    if (_CloudParams.w <= 0.0) return 1.0;
    float up = max(_SunDirection.y, 0.2);
    vec2 at = wp.xz + _SunDirection.xz * ((_CloudShape.z - wp.y) / up);
    return 1.0 - _CloudParams.w * CloudDensity(at * _CloudParams.z + _CloudShadowDrift.xy);
}

// Aerial perspective: how much of the haze colour lies between the camera and the point.
float HazeAmount(vec3 wp) {
    return 1.0 - exp(-length(wp - _CameraPos.xyz) * _FogColor.w);
}

vec2 Atmosphere(vec3 wp) {
    return vec2(CloudShadow(wp), HazeAmount(wp));
}

// Where a point looks up the sun's shadow map in each cascade: pushed out along its normal, so a
// lit surface does not shadow itself.
void ShadowCoords(vec3 wp, vec3 n, out vec3 near, out vec3 far) {
    vec4 q = vec4(wp + n * _ShadowParams.z, 1.0);
    near = (_ShadowMatrix * q).xyz;
    far = (_ShadowMatrix1 * q).xyz;
}
)";

const char* kLighting = R"(
uniform highp sampler2DShadow _ShadowMap;

// The map has no mip levels, so each read names its level: no derivatives to work out, and the
// same result wherever the pixels of a block look up different cascades.
float ShadowTaps(vec3 p, vec2 t) {
#ifdef SHADOW_SINGLE_TAP
    // One bilinear compare (a 2x2 texel filter) on the cheapest setting.
    return textureLod(_ShadowMap, p, 0.0);
#else
    // Four bilinear compares at half-texel offsets: a 3x3 texel tent, smooth without banding.
    return 0.25 * (textureLod(_ShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * t, p.z), 0.0)
                 + textureLod(_ShadowMap, vec3(p.xy + vec2(0.5, -0.5) * t, p.z), 0.0)
                 + textureLod(_ShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * t, p.z), 0.0)
                 + textureLod(_ShadowMap, vec3(p.xy + vec2(0.5, 0.5) * t, p.z), 0.0));
#endif
}

// The near cascade where it covers the point (its half of the map), the far one elsewhere. The
// points in each cascade's map (`near`, `far`) come from the vertices (ShadowCoords): the map is
// an affine image of the world, so interpolating them is exact. The cascade is chosen before the
// one lookup, without branches: a software rasteriser runs every side of a branch, so branches
// would pay for both cascades' reads on every pixel.
float SunShadow(vec3 near, vec3 far) {
    vec2 t = vec2(_ShadowParams.x, _ShadowCascades.y);
    float half_ = _ShadowCascades.x > 1.5 ? 0.5 : 1.0;
    float margin = 2.0 * t.x;
    bool inNear = near.x > margin && near.x < half_ - margin && near.y > margin && near.y < 1.0 - margin && near.z < 1.0;
    bool inFar = _ShadowCascades.x > 1.5 && far.x > 0.5 && far.x < 1.0 && far.y > 0.0 && far.y < 1.0 && far.z < 1.0;
    vec3 p = inNear ? near : far;
    return (_ShadowParams.y > 0.5 && (inNear || inFar)) ? mix(1.0, ShadowTaps(p, t), _SunDirection.w) : 1.0;
}


// Filmic curve (a fit of the usual film response): soft shoulder for the sunlit highlights, a
// gentle toe, saturation kept in the mid-tones. In and out in linear light.
vec3 ToneMap(vec3 c) {
    c *= _ShadowParams.w;
    return clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
}

// Sun, sky and ground light on a linear albedo; the result is tone mapped, linear. `sunlit` is a
// share of the sun known to reach the point (the terrain's baked shadow), `atmosphere` what
// Atmosphere() gives for it.
vec3 ShadeLinear(vec3 a, vec3 n, vec3 shadowNear, vec3 shadowFar, float sunlit, vec2 atmosphere) {
    float ndl = max(dot(n, _SunDirection.xyz), 0.0);
    float lit = ndl > 0.0 ? SunShadow(shadowNear, shadowFar) * atmosphere.x * sunlit : 0.0;
    vec3 ambient = mix(_AmbientGround.rgb, _AmbientSky.rgb, n.y * 0.5 + 0.5);
    return ToneMap(mix(a * (ambient + _SunColor.rgb * (ndl * lit)), _FogColor.rgb, atmosphere.y));
}
// The same on an albedo given as it looks (sRGB).
vec3 Shade(vec3 albedo, vec3 n, vec3 shadowNear, vec3 shadowFar, vec2 atmosphere) {
    return ShadeLinear(ToLinear(albedo), n, shadowNear, shadowFar, 1.0, atmosphere);
}
)";

// The vertex layout of every mesh (Mesh::kStride).
const char* kMeshAttributes = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
)";

// For terrain, vertex colour is data: g is the vertex's level and r the height offset to the
// coarser surface, so only vertices tagged with the level being drawn move. With a far distance of
// 200 m and a share of 0.25, the slide starts at 150 m, and at 175 m k is 0.5, which adds half of
// r. It must run before the varyings are filled, or shading would use the unmoved height. The fade
// between instanced meshes is measured from the instance's origin, not the vertex, so a whole
// model shares one value. Skinning is applied inside the model matrix, which makes normals follow
// the bones too.
const char* kMeshVertex = R"(
#ifdef INSTANCED
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
#else
uniform mat4 _Model;
#endif
#ifdef TERRAIN_MORPH
// The level this draw's chunks are at, and each level's far distance (xyz, m) with the share of
// it (w) over which a level's own vertices slide onto the next coarser surface (see TerrainChunks).
uniform float _TerrainLevel;
uniform vec4 _TerrainMorph;
#endif
#ifdef INSTANCED
// Cross-fade between an instanced model's near and far mesh: x where the fade starts (m from
// the camera to the instance's origin), y 1 / its width, z 0 off, 1 drawing the near mesh, 2 the far.
uniform vec4 _LodFade;
out float vLodFade;
#endif
#ifdef SKINNED
// Linear-blend skinning: up to four bones a vertex, matrices in the model frame times the inverse
// bind matrices (Renderer::kMaxSkinBones of them).
layout(location = 9) in vec4 aBoneIndices;
layout(location = 10) in vec4 aBoneWeights;
uniform mat4 _Bones[32];
#endif
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec2 vAtmosphere;
out vec3 vShadowNear;
out vec3 vShadowFar;
void main() {
#ifdef INSTANCED
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vColor = aColor * iColor;
#else
    mat4 model = _Model;
    vColor = aColor;
#endif
#ifdef SKINNED
    mat4 skin = _Bones[int(aBoneIndices.x)] * aBoneWeights.x + _Bones[int(aBoneIndices.y)] * aBoneWeights.y
              + _Bones[int(aBoneIndices.z)] * aBoneWeights.z + _Bones[int(aBoneIndices.w)] * aBoneWeights.w;
    model = model * skin;
#endif
    vec4 wp = model * vec4(aPosition, 1.0);
#ifdef TERRAIN_MORPH
    if (abs(aColor.g - _TerrainLevel) < 0.5) {
        float far = _TerrainLevel < 0.5 ? _TerrainMorph.x : _TerrainLevel < 1.5 ? _TerrainMorph.y : _TerrainMorph.z;
        float band = far * _TerrainMorph.w;
        float k = clamp((length(wp.xyz - _CameraPos.xyz) - (far - band)) / max(band, 1e-3), 0.0, 1.0);
        wp.y += aColor.r * k;
    }
#endif
#ifdef INSTANCED
    vLodFade = _LodFade.z > 0.5 ? clamp((length(model[3].xyz - _CameraPos.xyz) - _LodFade.x) * _LodFade.y, 0.0, 1.0) : 0.0;
#endif
    vWorldPos = wp.xyz;
    // The inverse transpose keeps normals perpendicular on stretched parts (hoses, coils). Its
    // direction is the cofactor matrix's (three cross products; the sign of the determinant keeps
    // a mirrored model's normals outward), and every reader normalises it: much less work a vertex
    // than a full inverse.
    mat3 m3 = mat3(model);
    mat3 cofactor = mat3(cross(m3[1], m3[2]), cross(m3[2], m3[0]), cross(m3[0], m3[1]));
    vNormal = cofactor * aNormal * sign(dot(m3[0], cofactor[0]));
    vUv = aUv;
#ifdef DEPTH_ONLY
    vAtmosphere = vec2(1.0, 0.0);
    vShadowNear = vec3(0.0);
    vShadowFar = vec3(0.0);
#else
    vAtmosphere = Atmosphere(wp.xyz);
    ShadowCoords(wp.xyz, normalize(vNormal), vShadowNear, vShadowFar);
#endif
    gl_Position = _ViewProj * wp;
}
)";

// What kMeshVertex hands to the fragment shaders of meshes.
const char* kMeshVaryings = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec2 vAtmosphere;
in vec3 vShadowNear;
in vec3 vShadowFar;
#ifdef INSTANCED
uniform vec4 _LodFade;
in float vLodFade;
// Inside the cross-fade each pixel is drawn by exactly one of the two meshes: the near one where
// a 4x4 ordered dither lies at or above the fade, the far one where it lies below.
void LodDither() {
    if (_LodFade.z < 0.5) return;
    ivec2 q = ivec2(mod(gl_FragCoord.xy, 4.0));
    int i = q.x + q.y * 4;
    float m[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0, 3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
    float d = (m[i] + 0.5) / 16.0;
    if ((_LodFade.z < 1.5) == (d < vLodFade)) discard;
}
#else
void LodDither() {}
#endif
)";

// The fragment stage of both "Lit" and "Cloth", so kClothVertex has to write the same varyings as
// kMeshVertex. LodDither comes first, so a pixel that belongs to the other mesh is dropped before
// any shading. The normal is normalised here because kMeshVertex passes on an unscaled cofactor
// product, and interpolation changes its length again. Tint, vertex colour and texture are
// multiplied as sRGB values and turned linear once, inside Shade; alpha goes through without being
// lit.
const char* kLitFragment = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
layout(location = 0) out vec4 oColor;
void main() {
    LodDither();
    vec4 albedo = _Color * vColor * texture(_MainTex, vUv);
    vec3 n = normalize(vNormal);
    oColor = vec4(Shade(albedo.rgb, n, vShadowNear, vShadowFar, vAtmosphere), albedo.a);
}
)";

// A texture projected along the three world axes and blended by the normal, so a model without
// uvs (a ramp, a deck, a boulder) is textured at a steady scale on every face.
const char* kTriplanarFragment = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _TriplanarScale;   // texture tiles per metre
layout(location = 0) out vec4 oColor;
void main() {
    LodDither();
    vec3 n = normalize(vNormal);
    vec3 w = pow(abs(n), vec3(4.0));
    w /= w.x + w.y + w.z;
    vec3 p = vWorldPos * _TriplanarScale;
    vec3 t = texture(_MainTex, p.zy).rgb * w.x + texture(_MainTex, p.xz).rgb * w.y + texture(_MainTex, p.xy).rgb * w.z;
    vec4 albedo = _Color * vColor * vec4(t, 1.0);
    oColor = vec4(Shade(albedo.rgb, n, vShadowNear, vShadowFar, vAtmosphere), albedo.a);
}
)";

// Skips light, haze and the tone curve, so exposure has no effect on these colours. They still go
// through ToLinear because the camera target holds linear light: an authored 0.5 is written as
// about 0.215, which the encoding in kPresentFragment brings back to about 0.50. Without the
// conversion, lines and markers would come out too bright.
const char* kUnlitFragment = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
layout(location = 0) out vec4 oColor;
void main() {
    vec4 c = _Color * vColor * texture(_MainTex, vUv);
    oColor = vec4(ToLinear(c.rgb), c.a);
}
)";

// The splat weights are divided by their sum, so (1, 1, 0, 0) gives half of each of the first two
// layers; the floor of 0.0001 keeps an empty texel from dividing by zero. Layers are laid out by
// world xz, not by uv, so their pattern runs on across chunk borders at a steady scale, and each
// component of _LayerTiling must be above zero. Only the alpha of the vertex colour is read, since
// kMeshVertex uses red and green for the level morph. The baked shadow dims the sun alone and
// leaves ambient light as it is.
const char* kTerrainFragment = R"(
uniform sampler2D _Splat;
uniform sampler2D _Layer0;
uniform sampler2D _Layer1;
uniform sampler2D _Layer2;
uniform sampler2D _Layer3;
uniform vec4 _LayerTiling;   // metres covered by one tile of each layer
layout(location = 0) out vec4 oColor;
void main() {
    vec4 w = texture(_Splat, vUv);
    w /= max(w.x + w.y + w.z + w.w, 0.0001);
    vec2 p = vWorldPos.xz;
    // All four read without branches: a software rasteriser runs both sides of a branch anyway, and
    // reads outside branches may pick their mip level from the screen's own derivatives, which
    // are cheaper than given ones.
    vec3 albedo = texture(_Layer0, p / _LayerTiling.x).rgb * w.x + texture(_Layer1, p / _LayerTiling.y).rgb * w.y
                + texture(_Layer2, p / _LayerTiling.z).rgb * w.z + texture(_Layer3, p / _LayerTiling.w).rgb * w.w;
    // The vertex alpha holds the terrain's baked shadow on itself.
    oColor = vec4(ShadeLinear(ToLinear(albedo), normalize(vNormal), vShadowNear, vShadowFar, vColor.a, vAtmosphere), 1.0);
}
)";

// The order is yaw, scale, wind, push, then the tuft's position. Wind and push act along world
// directions, so applying them before the yaw would turn them with each tuft. The gust is mapped
// to 0..1, so blades lean downwind and return but never swing into the wind, and the position term
// shifts its phase across the field. With a _GrassDistance of 80 m a tuft is whole up to 60 m,
// half faded at 70 m and gone at 80 m. A pusher reach of 0 turns the push off, and it also ends
// 1.5 m above or below the tuft. The mesh normal is not turned by the yaw.
const char* kGrassVertex = R"(
layout(location = 4) in vec4 iPosScale;   // world position of the tuft; w: scale
layout(location = 5) in vec4 iParams;     // x: yaw (rad); y: brightness (its tint and macro variation); z: wind phase (rad); w: sunlit share
uniform vec4 _GrassBase;
uniform vec4 _GrassTip;
uniform vec4 _Wind;             // xy: direction (world xz); z: sway (m per m of height); w: rate (rad/s)
uniform float _GrassDistance;   // tufts fade out over the last quarter before this distance (m)
uniform vec4 _GrassPusher;      // xyz: a body that bends the grass away from it (the bike); w: its reach (m)
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
out float vFade;
out float vSunlit;
out vec2 vAtmosphere;
out vec3 vShadowNear;
out vec3 vShadowFar;
void main() {
    vSunlit = iParams.w;
    float c = cos(iParams.x);
    float s = sin(iParams.x);
    float d = length(iPosScale.xyz - _CameraPos.xyz);
    vFade = 1.0 - smoothstep(_GrassDistance * 0.75, _GrassDistance, d);
    vec3 lp = vec3(aPosition.x * c - aPosition.z * s, aPosition.y, aPosition.x * s + aPosition.z * c);
    lp *= iPosScale.w;
    // Bend grows with the square of the height along the blade, so roots stay planted.
    float bend = aUv.y * aUv.y;
    float gust = sin(_CameraPos.w * _Wind.w + iParams.z + dot(iPosScale.xz, vec2(0.21, 0.17)));
    lp.xz += _Wind.xy * (gust * 0.5 + 0.5) * _Wind.z * bend * iPosScale.w;
    // Pressed down and outwards near the pusher.
    vec3 away = iPosScale.xyz - _GrassPusher.xyz;
    float near = _GrassPusher.w > 0.0 ? 1.0 - smoothstep(0.0, _GrassPusher.w, length(away.xz)) : 0.0;
    near *= 1.0 - smoothstep(0.5, 1.5, abs(away.y));
    vec2 outwards = length(away.xz) > 1e-3 ? normalize(away.xz) : vec2(0.0);
    lp.xz += outwards * near * bend * iPosScale.w * 0.35;
    lp.y *= 1.0 - 0.6 * near * aUv.y;
    vec3 wp = iPosScale.xyz + lp;
    vColor = mix(_GrassBase, _GrassTip, aUv.y) * aColor * iParams.y;
    vWorldPos = wp;
    vNormal = aNormal;
    vAtmosphere = Atmosphere(wp);
    ShadowCoords(wp, aNormal, vShadowNear, vShadowFar);
    gl_Position = _ViewProj * vec4(wp, 1.0);
}
)";

// In dither mode a pixel survives when vFade * 16 is above its table value plus 0.5: a fade of 1
// keeps all 16 pixels of a block (16 against at most 15.5), 0.5 keeps the 8 with values 0 to 7,
// and 0 keeps none. In the other mode the fade leaves through alpha, and only fully faded pixels
// are discarded. The stage declares its own inputs because kGrassVertex passes a fade and a sunlit
// share that the mesh varyings lack; the sunlit share takes the place the terrain gives its baked
// shadow.
const char* kGrassFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
in float vFade;
in float vSunlit;
in vec2 vAtmosphere;
in vec3 vShadowNear;
in vec3 vShadowFar;
uniform float _GrassDither;   // 1: the fade is an ordered dither; 0: it goes to coverage (MSAA)
layout(location = 0) out vec4 oColor;
void main() {
    if (_GrassDither > 0.5) {
        // 4x4 ordered dither on the screen: the fade thins the blades' pixels evenly.
        ivec2 q = ivec2(mod(gl_FragCoord.xy, 4.0));
        int i = q.x + q.y * 4;
        float m[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0, 3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
        if (vFade * 16.0 <= m[i] + 0.5) discard;
    } else if (vFade <= 0.0) {
        discard;
    }
    oColor = vec4(ShadeLinear(ToLinear(vColor.rgb), normalize(vNormal), vShadowNear, vShadowFar, vSunlit, vAtmosphere), vFade);
}
)";

// Needs no vertex attributes, just a draw of three vertices: indices 0, 1 and 2 land at (-1,-1),
// (3,-1) and (-1,3) in clip space, and clipping leaves the screen with uv 0..1. A single triangle
// has no diagonal seam where pixels would be shaded twice. Depth is set to 1, the far plane, so
// when the sky is depth tested it can only show where no geometry has been drawn, and the test has
// to let equal depth pass.
const char* kFullscreenVertex = R"(
out vec2 vUv;
void main() {
    // One triangle that covers the screen: (0,0), (2,0), (0,2) in uv.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

// The view ray comes from unprojecting the pixel on the far plane; the divide by w has to come
// before the camera position is subtracted. The square root makes the gradient climb fast near the
// horizon: at up = 0.25 it is already halfway to the top colour. Below the horizon the ground
// colour is reached at up = -1/6. For clouds, the floor of 0.02 bounds the distance along flat
// rays: a layer 400 m above the camera is met at no more than 20000 m. A second density read,
// shifted towards the sun, darkens cloud that has more cloud on its sunward side.
const char* kSkyFragment = R"(
in vec2 vUv;
uniform vec4 _SkyTop;
uniform vec4 _SkyHorizon;
uniform vec4 _SkyGround;
uniform vec4 _CloudColor;
uniform vec4 _CloudShadeColor;
layout(location = 0) out vec4 oColor;
void main() {
    vec4 farPoint = _InvViewProj * vec4(vUv * 2.0 - 1.0, 1.0, 1.0);
    vec3 dir = normalize(farPoint.xyz / farPoint.w - _CameraPos.xyz);
    float up = dir.y;
    vec3 sky = mix(ToLinear(_SkyHorizon.rgb), ToLinear(_SkyTop.rgb), sqrt(clamp(up, 0.0, 1.0)));
    if (up < 0.0) sky = mix(ToLinear(_SkyHorizon.rgb), ToLinear(_SkyGround.rgb), clamp(-up * 6.0, 0.0, 1.0));
    // The sun's disc (sd^1500) and glow (sd^16) by squaring: exact, and far cheaper than two
    // powers on a software rasteriser. 1500 = 1024 + 256 + 128 + 64 + 16 + 8 + 4.
    float sd = clamp(dot(dir, _SunDirection.xyz), 0.0, 1.0);
    float p4 = sd * sd;
    p4 *= p4;
    float p8 = p4 * p4;
    float p16 = p8 * p8;
    float p64 = p16 * p16;
    p64 *= p64;
    float p128 = p64 * p64;
    float p256 = p128 * p128;
    float p1024 = p256 * p256;
    p1024 *= p1024;
    float disc = p1024 * p256 * p128 * p64 * p16 * p8 * p4;
    sky += _SunColor.rgb * (disc * 3.0 + p16 * 0.12);
    if (up > 0.0) {
        // The ray meets the cloud layer at a height above the camera; far clouds fade into haze.
        float t = (_CloudShape.z - _CameraPos.y) / max(up, 0.02);
        vec2 at = _CameraPos.xz + dir.xz * t;
        float c = CloudDensity(at * _CloudParams.z + _CloudParams.xy);
        float thick = CloudDensity(at * _CloudParams.z + _CloudParams.xy + _SunDirection.xz * 0.01);
        vec3 cloud = mix(ToLinear(_CloudColor.rgb), ToLinear(_CloudShadeColor.rgb), thick * 0.6);
        // Blended in linear light a thin cloud would read as thick: squared, its edges keep the
        // softness they were tuned with.
        sky = mix(sky, cloud, c * c * smoothstep(0.0, 0.25, up));
    }
    oColor = vec4(ToneMap(sky), 1.0);
}
)";

// Nothing is written but the depth the rasteriser produces, so this stage needs neither the frame
// block nor any varyings. It also discards nothing: casters throw the shadow of their full
// geometry, whatever their texture's alpha or their level-of-detail fade.
const char* kShadowFragment = R"(
void main() {
}
)";

// Copies all four channels with no tone curve or encoding, so source and target must hold colour
// in the same form. The read goes through the sampler, so a target of another size gets a scaled
// copy, filtered as the texture is set up.
const char* kBlitFragment = R"(
in vec2 vUv;
uniform sampler2D _MainTex;
layout(location = 0) out vec4 oColor;
void main() {
    oColor = texture(_MainTex, vUv);
}
)";

// The camera target (sRGB, sampled as linear light) onto the output, encoded for the display;
// with FXAA, edges found by the luminance contrast are smoothed along their direction first.
// (Desktop GL without FXAA copies the target instead: see Renderer::Render.)
const char* kPresentFragment = R"(
in vec2 vUv;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;   // xy: 1 / size of the source
layout(location = 0) out vec4 oColor;
// The display's curve, c^(1/2.2), as a least-squares fit on square roots (within a fifth of a code
// step of 255 everywhere): three square roots cost far less than a power on a software rasteriser.
vec3 Encode(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    vec3 s1 = sqrt(c);
    vec3 s2 = sqrt(s1);
    vec3 s3 = sqrt(s2);
    return clamp(0.92455348 * s1 + 0.14747355 * s2 - 0.02693443 * s3 - 0.04584466 * c, 0.0, 1.0);
}
vec3 At(vec2 uv) {
    return texture(_MainTex, uv).rgb;
}
vec3 Texel(ivec2 p) {
    return texelFetch(_MainTex, clamp(p, ivec2(0), ivec2(_MainTex_TexelSize.zw) - 1), 0).rgb;
}
// Perceived brightness of a linear colour: the square root stands in for the display's curve,
// close enough to find edges at a fraction of its cost.
float Luma(vec3 c) {
    return sqrt(dot(c, vec3(0.299, 0.587, 0.114)));
}
void main() {
#ifdef FXAA
    // FXAA draws on the source's own pixel grid (Renderer::Present), so the centre and its
    // diagonal neighbours are whole texels: read without filtering, one texel decode each.
    vec2 px = _MainTex_TexelSize.xy;
    ivec2 at = ivec2(gl_FragCoord.xy);
    vec3 m = Texel(at);
    vec3 nw = Texel(at + ivec2(-1, -1)), ne = Texel(at + ivec2(1, -1));
    vec3 sw = Texel(at + ivec2(-1, 1)), se = Texel(at + ivec2(1, 1));
    float lm = Luma(m), lnw = Luma(nw), lne = Luma(ne), lsw = Luma(sw), lse = Luma(se);
    float lo = min(lm, min(min(lnw, lne), min(lsw, lse)));
    float hi = max(lm, max(max(lnw, lne), max(lsw, lse)));
    if (hi - lo < max(0.0312, hi * 0.125)) {
        oColor = vec4(Encode(m), 1.0);
        return;
    }
    vec2 dir = vec2(-((lnw + lne) - (lsw + lse)), (lnw + lsw) - (lne + lse));
    float reduce = max((lnw + lne + lsw + lse) * (0.25 * 0.125), 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * px;
    vec3 a = 0.5 * (At(vUv + dir * (1.0 / 3.0 - 0.5)) + At(vUv + dir * (2.0 / 3.0 - 0.5)));
    vec3 b = a * 0.5 + 0.25 * (At(vUv + dir * -0.5) + At(vUv + dir * 0.5));
    float lb = Luma(b);
    oColor = vec4(Encode((lb < lo || lb > hi) ? a : b), 1.0);
#else
    oColor = vec4(Encode(At(vUv)), 1.0);
#endif
}
)";

// The uniform names must stay equal to kOffsetName and kStrengthName in BlurPass, which are how
// the pass refers to them. With an offset of 2 and a strength of 1 each tap lies 2.5 source texels
// out on both axes; at strength 0.5 it lies 1.5 out. The added 0.5 puts taps between texels, where
// linear filtering averages four of them, and it remains at strength 0, so even then a pass
// softens slightly instead of copying. The four equal weights add up to 1, so repeated passes keep
// the brightness.
const char* kBlurFragment = R"(
in vec2 vUv;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;   // xy: 1 / size
uniform float _blurOffset;
uniform float _strength;
layout(location = 0) out vec4 oColor;
void main() {
    // Four diagonal taps _blurOffset texels out: successive passes at growing offsets give a
    // wide, nearly Gaussian blur from few samples. The strength scales the reach.
    vec2 o = _MainTex_TexelSize.xy * (_blurOffset * _strength + 0.5);
    vec4 sum = texture(_MainTex, vUv + vec2(-o.x, -o.y)) + texture(_MainTex, vUv + vec2(o.x, -o.y))
             + texture(_MainTex, vUv + vec2(-o.x, o.y)) + texture(_MainTex, vUv + vec2(o.x, o.y));
    oColor = sum * 0.25;
}
)";

// Fabric that flutters harder the faster its object moves: "_objectVelocity" (xyz, the motion's
// direction scaled by how far between the flutter speeds it is, squared) and the flutter clock
// "_t". uv.x runs 0 at the fixed edge (the pole) to 1 at the free edge, which moves most.
const char* kClothVertex = R"(
uniform mat4 _Model;
uniform vec4 _objectVelocity;
uniform float _t;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec2 vAtmosphere;
out vec3 vShadowNear;
out vec3 vShadowFar;
void main() {
    vec4 wp = _Model * vec4(aPosition, 1.0);
    vec3 n = normalize(transpose(inverse(mat3(_Model))) * aNormal);
    float k = length(_objectVelocity.xyz);
    float free = aUv.x;
    float wave = sin(_t * 11.0 - aUv.x * 9.0) * 0.6 + sin(_t * 17.0 - aUv.y * 7.0 + aUv.x * 3.0) * 0.4;
    // Streams back against the motion and ripples along its normal, both from the free edge.
    wp.xyz += (-_objectVelocity.xyz * 0.25 + n * (wave * 0.12 * k)) * free;
    vWorldPos = wp.xyz;
    vNormal = n;
    vUv = aUv;
    vColor = aColor;
    vAtmosphere = Atmosphere(wp.xyz);
    ShadowCoords(wp.xyz, n, vShadowNear, vShadowFar);
    gl_Position = _ViewProj * wp;
}
)";

// Tyre tracks draped on the ground: two treads across the tiled u, knobs along v, faded out
// towards the decal's border. "_Tracks_Color" (alpha: opacity), "_Tiling" (xy), "_Tracks_Falloff"
// (sharpness of a tread's edge) and "_Decal_Falloff" (width of the border fade, as a share of
// the half-size).
const char* kDecalFragment = R"(
uniform vec4 _Tracks_Color;
uniform vec4 _Tiling;
uniform float _Tracks_Falloff;
uniform float _Decal_Falloff;
layout(location = 0) out vec4 oColor;
void main() {
    float edge = 2.0 * min(min(vUv.x, 1.0 - vUv.x), min(vUv.y, 1.0 - vUv.y));
    float fade = smoothstep(0.0, 1.0, clamp(edge / max(_Decal_Falloff * 0.5, 0.001), 0.0, 1.0));
#ifdef TRAIL_SIGN
    // A trail sign painted on the ground: _Tiling.y chevrons pointing along v (the way to ride),
    // their strokes' soft edge from _Tracks_Falloff, the paint worn in patches.
    vec2 q = vec2(vUv.x * 2.0 - 1.0, vUv.y * _Tiling.y);
    float y = fract(q.y) - 0.75 + abs(q.x) * 0.55;
    float stroke = 1.0 - smoothstep(0.12, 0.12 + 0.04 * _Tracks_Falloff, abs(y));
    float paint = stroke * (1.0 - smoothstep(0.8, 0.9, abs(q.x)));
    float worn = 0.8 + 0.2 * step(0.35, fract(sin(dot(floor(vWorldPos.xz * 9.0), vec2(12.9898, 78.233))) * 43758.5453));
    vec3 c = Shade(_Tracks_Color.rgb, normalize(vNormal), vShadowNear, vShadowFar, vAtmosphere);
    oColor = vec4(c, _Tracks_Color.a * paint * worn * fade);
#else
    vec2 uv = vUv * _Tiling.xy;
    float across = abs(fract(uv.x) - 0.5) * 2.0;
    float tread = pow(clamp(1.0 - across, 0.0, 1.0), max(_Tracks_Falloff, 0.01));
    float knobs = 0.7 + 0.3 * step(0.5, fract(uv.y * 6.0));
    vec3 c = Shade(_Tracks_Color.rgb, normalize(vNormal), vShadowNear, vShadowFar, vAtmosphere);
    oColor = vec4(c, _Tracks_Color.a * tread * knobs * fade);
#endif
}
)";

// Pairs the stages under the names that Find() matches. A #define has to stand before the text
// whose #ifdef tests it, so TERRAIN_MORPH and DEPTH_ONLY go at the very front. Both are given to
// the vertex stage alone, as no fragment piece tests them. A new shader should take only the
// prefix it needs: each prefix brings declarations that may clash with its own.
std::vector<BuiltinShader> Build() {
    // A std::string from here on, since + on two plain character pointers does not compile. Both
    // stages of a program take the block from this one text, because GLSL requires a uniform block
    // shared by linked stages to be declared identically in each.
    std::string block = kFrameBlock;
    // The cloud and haze functions read the block's fields, so they can only follow it.
    std::string atmosphere = block + kAtmosphere;
    // For vertex stages only: the attributes sit at fixed locations 0 to 3, and the instanced and
    // skinned inputs continue from 4.
    std::string meshInput = atmosphere + kMeshAttributes;
    // Sky and Grass use this prefix directly. Sky needs ToneMap from the lighting and CloudDensity
    // from the atmosphere; Grass declares its own varyings, which would be declared twice with
    // meshLit.
    std::string lit = atmosphere + kLighting;
    // For fragment stages fed by kMeshVertex or kClothVertex. Unlit joins the varyings to the
    // atmosphere text instead, which leaves out the shadow map sampler it has no use for.
    std::string meshLit = lit + kMeshVaryings;
    // The fullscreen shaders that read the block (the sky) get it; the plain copies do not need it.
    return {
        {"Lit", meshInput + kMeshVertex, meshLit + kLitFragment},
        {"Unlit", meshInput + kMeshVertex, atmosphere + kMeshVaryings + kUnlitFragment},
        {"Triplanar", meshInput + kMeshVertex, meshLit + kTriplanarFragment},
        {"Terrain", std::string("#define TERRAIN_MORPH\n") + meshInput + kMeshVertex, meshLit + kTerrainFragment},
        {"Grass", meshInput + kGrassVertex, lit + kGrassFragment},
        {"Sky", block + kFullscreenVertex, lit + kSkyFragment},
        {"ShadowCaster", std::string("#define DEPTH_ONLY\n") + meshInput + kMeshVertex, kShadowFragment},
        {"Blit", kFullscreenVertex, kBlitFragment},
        {"Present", kFullscreenVertex, kPresentFragment},
        {"Blur", kFullscreenVertex, kBlurFragment},
        {"Cloth", meshInput + kClothVertex, meshLit + kLitFragment},
        {"Decal", meshInput + kMeshVertex, meshLit + kDecalFragment},
    };
}

}  // namespace

// Gives out a reference to the one shared table, so callers pay for no copy of the long source
// strings.
const std::vector<BuiltinShader>& BuiltinShaders::All() {
    // Built on the first call and not at program start, and C++ guarantees that this happens once
    // even if several threads arrive together. The vector is const and never grows afterwards, so
    // the addresses Find() returns stay valid until the program shuts down.
    static const std::vector<BuiltinShader> s_shaders = Build();
    return s_shaders;
}

// A plain scan is enough for a table this short. The match is exact and case-sensitive: "Lit" is
// found, "lit" is not. The result points into the table, so the caller must not delete it.
const BuiltinShader* BuiltinShaders::Find(const std::string& name) {
    // Bound by reference on purpose: with a copy, the address returned below would point to a loop
    // variable that is gone once the function returns.
    for (const BuiltinShader& s : All()) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

}  // namespace engine
