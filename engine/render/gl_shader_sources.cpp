/*
 * GLSL sources for the scene, its shadow map, outlines, sky, particles and UI, held as string
 * constants to be compiled in vertex and fragment pairs. The macros paste shared declarations into
 * several strings, so both lit vertex shaders feed the one lit fragment shader, and their outputs
 * must match its inputs in name and type. The shadow shaders place geometry with the same light
 * matrix that the lit ones later use to look the depth up. The strings carry no #version line; it
 * has to be put in front before compiling, since the layout qualifiers need one.
 */
#include "engine/render/gl_shader_sources.h"

namespace gf::engine::gl_shaders {

// The mesh vertex (locations 0..3: position, normal, uv, colour) as every lit vertex shader reads it.
#define GF_MESH_INPUTS                        \
  "layout(location = 0) in vec3 aPosition;\n" \
  "layout(location = 1) in vec3 aNormal;\n"   \
  "layout(location = 2) in vec2 aUv;\n"       \
  "layout(location = 3) in vec4 aColor;\n"

// What the lit vertex shaders hand the lit fragment shader.
#define GF_LIT_VERTEX_OUTPUTS            \
  "uniform mat4 uViewProjection;\n"      \
  "uniform mat4 uLightViewProjection;\n" \
  "out vec3 vWorldPosition;\n"           \
  "out vec3 vNormal;\n"                  \
  "out vec2 vUv;\n"                      \
  "out vec4 vColor;\n"                   \
  "out vec4 vShadowPosition;\n"

// Per-instance attributes (locations 4..10): the world matrix by columns, then the normal matrix.
#define GF_INSTANCE_INPUTS                   \
  "layout(location = 4) in vec4 iWorld0;\n"  \
  "layout(location = 5) in vec4 iWorld1;\n"  \
  "layout(location = 6) in vec4 iWorld2;\n"  \
  "layout(location = 7) in vec4 iWorld3;\n"  \
  "layout(location = 8) in vec3 iNormal0;\n" \
  "layout(location = 9) in vec3 iNormal1;\n" \
  "layout(location = 10) in vec3 iNormal2;\n"

// The normal has its own matrix because a world matrix with uneven scale would tilt it off the
// surface; the fragment shader restores its length. The shadow position comes from the same world
// position as gl_Position and is left undivided, so the fragment shader divides by w. The v flip
// turns 0.25 into 0.75.
const char* const kLitVertex = GF_MESH_INPUTS GF_INSTANCE_INPUTS GF_LIT_VERTEX_OUTPUTS R"(
void main() {
  mat4 world = mat4(iWorld0, iWorld1, iWorld2, iWorld3);
  vec4 worldPosition = world * vec4(aPosition, 1.0);
  vWorldPosition = worldPosition.xyz;
  vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
  // Mesh uvs have v up; textures are stored top row first.
  vUv = vec2(aUv.x, 1.0 - aUv.y);
  vColor = aColor;
  vShadowPosition = uLightViewProjection * worldPosition;
  gl_Position = uViewProjection * worldPosition;
}
)";

// Unlit surfaces skip sun, ambient and shadow but are still fogged. Faces turned from the light
// skip the four shadow taps, as their sun term is zero anyway; points outside the shadow map count
// as lit. The bias grows as light grazes: one texel at facing 1, three at facing 0.2. Fog is
// squared to start gently: with a range of 50 to 150, a distance of 100 gives 0.5, so a quarter
// fog. The 0.001 floor prevents a division by zero when both ends of the range are equal.
const char* const kLitFragment = R"(
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadowPosition;
uniform vec4 uColor;
uniform vec3 uEmissive;
uniform sampler2D uTexture;
uniform highp sampler2DShadow uShadowMap;
uniform int uUnlit;
uniform int uShadows;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform float uShadowTexel;
layout(location = 0) out vec4 fragColor;

float SunVisibility(float facing) {
  if (uShadows == 0) return 1.0;
  vec3 p = vShadowPosition.xyz / vShadowPosition.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  // Slope-scaled bias keeps faces at grazing light from shadowing themselves.
  float bias = uShadowTexel * (1.0 + 2.5 * (1.0 - facing));
  // Four bilinear 2x2 compares a texel apart: 16 texels blended into an edge about three texels
  // wide, at a quarter of the cost of 16 taps (software GL shades every pixel on the CPU).
  float sum = texture(uShadowMap, vec3(p.xy + vec2(-uShadowTexel, -uShadowTexel), p.z - bias));
  sum += texture(uShadowMap, vec3(p.xy + vec2(uShadowTexel, -uShadowTexel), p.z - bias));
  sum += texture(uShadowMap, vec3(p.xy + vec2(-uShadowTexel, uShadowTexel), p.z - bias));
  sum += texture(uShadowMap, vec3(p.xy + vec2(uShadowTexel, uShadowTexel), p.z - bias));
  return sum * 0.25;
}

void main() {
  vec4 albedo = uColor * vColor * texture(uTexture, vUv);
  vec3 color;
  if (uUnlit != 0) {
    color = albedo.rgb + uEmissive;
  } else {
    vec3 n = normalize(vNormal);
    float facing = max(dot(n, uToLight), 0.0);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 sun = uLightColor * facing * (facing > 0.0 ? SunVisibility(facing) : 0.0);
    color = albedo.rgb * (ambient + sun) + uEmissive;
  }
  float distanceToCamera = length(vWorldPosition - uCameraPosition);
  float fog = clamp((distanceToCamera - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
  color = mix(color, uFogColor, fog * fog);
  fragColor = vec4(color, albedo.a);
}
)";

// World placement must stay the same as in kLitVertex, or shadows would drift from the items that
// cast them. The instance attributes keep locations 4 to 10 here too, so one instance layout
// serves both passes.
const char* const kShadowVertex = "layout(location = 0) in vec3 aPosition;\n" GF_INSTANCE_INPUTS
                                  R"(
uniform mat4 uLightViewProjection;
void main() {
  mat4 world = mat4(iWorld0, iWorld1, iWorld2, iWorld3);
  gl_Position = uLightViewProjection * world * vec4(aPosition, 1.0);
}
)";

// Pieces of a piece set: the piece's number (attribute 11) picks its world and normal matrices,
// six texels a piece (three rows of each), 256 pieces a row of the transform texture.
#define GF_PIECE_INPUTS                                                                \
  "layout(location = 11) in float aPiece;\n"                                           \
  "uniform highp sampler2D uPieceTransforms;\n"                                        \
  "mat4 PieceWorld(ivec2 at) {\n"                                                      \
  "  return transpose(mat4(texelFetch(uPieceTransforms, at, 0),\n"                     \
  "                        texelFetch(uPieceTransforms, at + ivec2(1, 0), 0),\n"       \
  "                        texelFetch(uPieceTransforms, at + ivec2(2, 0), 0),\n"       \
  "                        vec4(0.0, 0.0, 0.0, 1.0)));\n"                              \
  "}\n"                                                                                \
  "mat3 PieceNormal(ivec2 at) {\n"                                                     \
  "  return transpose(mat3(texelFetch(uPieceTransforms, at + ivec2(3, 0), 0).xyz,\n"   \
  "                        texelFetch(uPieceTransforms, at + ivec2(4, 0), 0).xyz,\n"   \
  "                        texelFetch(uPieceTransforms, at + ivec2(5, 0), 0).xyz));\n" \
  "}\n"                                                                                \
  "ivec2 PieceTexel() {\n"                                                             \
  "  int piece = int(aPiece + 0.5);\n"                                                 \
  "  return ivec2((piece % 256) * 6, piece / 256);\n"                                  \
  "}\n"

// Piece 300 reads row 1 from x = 44 * 6 = 264: texels 264 to 266 hold the world rows, 267 to 269
// the normal rows. A full row therefore needs 1536 texels. GLSL matrix constructors take columns,
// hence the transposes. The piece number arrives as a float, and adding 0.5 before the cast stops
// 299.999 from becoming 299.
const char* const kLitPieceVertex = GF_MESH_INPUTS GF_PIECE_INPUTS GF_LIT_VERTEX_OUTPUTS R"(
void main() {
  ivec2 at = PieceTexel();
  vec4 worldPosition = PieceWorld(at) * vec4(aPosition, 1.0);
  vWorldPosition = worldPosition.xyz;
  vNormal = PieceNormal(at) * aNormal;
  vUv = vec2(aUv.x, 1.0 - aUv.y);
  vColor = aColor;
  vShadowPosition = uLightViewProjection * worldPosition;
  gl_Position = uViewProjection * worldPosition;
}
)";

// Fetches just the three world texels. The transform texture must be bound for this pass too, with
// the same contents the lit pass reads, or shadow and piece part ways.
const char* const kShadowPieceVertex = "layout(location = 0) in vec3 aPosition;\n" GF_PIECE_INPUTS
                                       R"(
uniform mat4 uLightViewProjection;
void main() {
  gl_Position = uLightViewProjection * PieceWorld(PieceTexel()) * vec4(aPosition, 1.0);
}
)";

// Depth only: no colour output, so software GL can skip shading these fragments.
const char* const kShadowFragment = R"(
void main() {}
)";

// The rim is the mesh pushed outwards on screen by a fixed pixel width, along the direction from
// the mesh's centre (smooth even for flat-shaded boxes, whose face normals would split at corners).
const char* const kOutlineVertex =
    "layout(location = 0) in vec3 aPosition;\n"
    "layout(location = 1) in vec3 aNormal;\n" GF_INSTANCE_INPUTS
    R"(
uniform mat4 uViewProjection;
uniform vec3 uMeshCenter;
uniform vec2 uPixelsToClip;
uniform float uWidthPixels;
void main() {
  mat4 world = mat4(iWorld0, iWorld1, iWorld2, iWorld3);
  vec3 outward = aPosition - uMeshCenter;
  outward = dot(outward, outward) > 1e-8 ? normalize(outward) : aNormal;
  vec4 clip = uViewProjection * world * vec4(aPosition, 1.0);
  vec4 pushed = uViewProjection * world * vec4(aPosition + outward * 0.01, 1.0);
  vec2 screenDirection = pushed.xy / pushed.w - clip.xy / clip.w;
  if (dot(screenDirection, screenDirection) > 1e-12) screenDirection = normalize(screenDirection);
  clip.xy += screenDirection * uPixelsToClip * uWidthPixels * clip.w;
  gl_Position = clip;
}
)";

// Flat colour with no light or fog. The rim's width is settled in the vertex shader, where
// multiplying by clip.w cancels the later perspective divide and keeps it constant in pixels.
const char* const kOutlineFragment = R"(
uniform vec4 uColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// One triangle over the screen; the direction per pixel picks the sky colour.
const char* const kSkyVertex = R"(
uniform mat4 uInverseViewProjection;
out vec3 vDirection;
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 farPoint = uInverseViewProjection * vec4(corner, 1.0, 1.0);
  vec4 nearPoint = uInverseViewProjection * vec4(corner, -1.0, 1.0);
  vDirection = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
  // On the far plane: drawn after the opaque scene, the depth test leaves only the open sky to shade.
  gl_Position = vec4(corner, 1.0, 1.0);
}
)";

// Both gradient halves give uHorizon at d.y = 0, so no seam shows. Upwards, d.y = 0.25 is already
// halfway to the zenith; downwards, uBelow is reached at d.y = -0.25. The sun is a tight disc
// (s^512) plus a wide glow (s^16): at s = 0.99 the disc has fallen to about 0.006, the glow only
// to 0.85. uToLight must be unit length, since these powers explode above 1.
const char* const kSkyFragment = R"(
in vec3 vDirection;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uBelow;
uniform vec3 uToLight;
uniform vec3 uLightColor;
layout(location = 0) out vec4 fragColor;
void main() {
  vec3 d = normalize(vDirection);
  // Squares and square roots instead of pow(): software GL runs this for every sky pixel.
  vec3 color = d.y >= 0.0 ? mix(uHorizon, uZenith, sqrt(d.y)) : mix(uHorizon, uBelow, min(-d.y * 4.0, 1.0));
  float s = max(dot(d, uToLight), 0.0);
  float s4 = (s * s) * (s * s);
  float s16 = (s4 * s4) * (s4 * s4);
  float s512 = s16 * s16;  // s^32
  s512 *= s512;
  s512 *= s512;
  s512 *= s512;
  s512 *= s512;
  color += uLightColor * (s512 * 0.8 + s16 * 0.18);
  fragColor = vec4(color, 1.0);
}
)";

// Vertex ids 0 to 3 give the corners (-1,-1), (1,-1), (-1,1), (1,1), the order of a triangle
// strip, so no corner buffer is needed. Both attributes must advance per instance, not per vertex.
// The w of iCenterSize is the full width, hence the half; the camera axes must be unit length for
// it to hold in world units.
const char* const kParticleVertex = R"(
layout(location = 0) in vec4 iCenterSize;
layout(location = 1) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vCorner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
  vec3 position = iCenterSize.xyz + (uCameraRight * vCorner.x + uCameraUp * vCorner.y) * (iCenterSize.w * 0.5);
  vColor = iColor;
  gl_Position = uViewProjection * vec4(position, 1.0);
}
)";

// Makes the square a soft round dot: full alpha up to 0.55 of the radius, half at 0.775, none from
// 1.0 outwards. Discarding the nearly clear rest spares blending and keeps the corners from
// writing depth. The colour is not multiplied by alpha, so blending has to do that.
const char* const kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
  float d = length(vCorner);
  float alpha = vColor.a * (1.0 - smoothstep(0.55, 1.0, d));
  if (alpha <= 0.002) discard;
  fragColor = vec4(vColor.rgb, alpha);
}
)";

// Positions are in logical units with the origin at the bottom left: on an 800 by 600 area, (400,
// 150) lands at clip (0, -0.5). The uvs pass through without the flip the lit shaders make.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uLogicalSize;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uLogicalSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

}  // namespace gf::engine::gl_shaders
