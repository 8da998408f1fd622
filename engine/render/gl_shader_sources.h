#pragma once
// GLSL bodies shared by desktop GL 3.3 and GLES 3.0: only the #version header differs
// (GlShaderHeader), so keep to the common subset (no implicit int/float casts, explicit precision).
namespace gf::engine::gl_shaders {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kLitPieceVertex;
extern const char* const kShadowVertex;
extern const char* const kShadowPieceVertex;
extern const char* const kShadowFragment;
extern const char* const kOutlineVertex;
extern const char* const kOutlineFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace gf::engine::gl_shaders
