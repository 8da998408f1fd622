#include "engine/render/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstring>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>
#include <limits>
#include <span>
#include <tuple>
#include <vector>

#include "engine/render/background_job.h"
#include "engine/render/draw_batches.h"
#include "engine/render/gl_piece_set.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_shader_sources.h"
#include "engine/render/mesh_vertex_floats.h"
#include "engine/render/occlusion_buffer.h"
#include "engine/render/screen_fit.h"
#include "engine/render/shadow_cover_grid.h"
#include "engine/render/view_volume.h"

namespace gf::engine {
namespace {

constexpr int kInstanceFloats = 16 + 9;  // world matrix, normal matrix
constexpr GLsizei kInstanceStride = kInstanceFloats * sizeof(float);
constexpr int kParticleFloats = 8;  // centre 3, size 1, colour 4

// Nearly see-through materials let the light pass.
bool CastsShadow(const Material& material) {
  return material.castsShadow && material.color.a >= 0.5f;
}

// Drawn blended, after the sky and without writing depth.
bool Blends(const Material& material) {
  return material.color.a < 0.999f;
}

struct GlMeshBuffers {
  GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
  GLsizei indexCount = 0;
};

struct GlMesh : GlMeshBuffers {
  Bounds bounds;
  GlMeshBuffers shadowStandIn;  // the coarser caster of round meshes; no vao: the mesh casts itself

  const GlMeshBuffers& ShadowCaster() const { return shadowStandIn.vao ? shadowStandIn : *this; }
};

struct Programs {
  GLuint lit = 0, shadow = 0, outline = 0, sky = 0, particle = 0, ui = 0, litPiece = 0, shadowPiece = 0;
};

// A piece that has not moved, shown or hidden for this many frames joins the kept shadow layer
// the next time that layer is drawn; it is drawn anew once this many such pieces wait, or once
// any has waited this long.
constexpr std::int64_t kRestFrames = 30;
constexpr int kRestingPiecesForRedraw = 64;
constexpr std::int64_t kMostFramesResting = 60;

GLint Uniform(GLuint program, const char* name) {
  return glGetUniformLocation(program, name);
}

// Points the instance attributes (4..10) of the bound VAO at instance `first` of the instance buffer.
void BindInstanceAttributes(GLuint instanceBuffer, std::uint32_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  const std::uintptr_t base = static_cast<std::uintptr_t>(first) * kInstanceStride;
  for (int column = 0; column < 4; ++column)
    glVertexAttribPointer(4 + column, 4, GL_FLOAT, GL_FALSE, kInstanceStride,
                          reinterpret_cast<const void*>(base + column * 4 * sizeof(float)));
  for (int column = 0; column < 3; ++column)
    glVertexAttribPointer(8 + column, 3, GL_FLOAT, GL_FALSE, kInstanceStride,
                          reinterpret_cast<const void*>(base + (16 + column * 3) * sizeof(float)));
}

}  // namespace

struct GlRenderer::State {
  GlRendererDef config;
  Programs programs;
  std::vector<GlMesh> meshes;
  std::vector<GLuint> textures;
  std::vector<Material> materials;
  GLuint whiteTexture = 0;
  GLuint instanceBuffer = 0;        // the lit pass's instances, in batched.ordered's order
  GLuint shadowInstanceBuffer = 0;  // the shadow passes', in shadowOrdered's
  GLuint particleVao = 0, particleBuffer = 0;
  GLuint uiVao = 0, uiVertexBuffer = 0, uiIndexBuffer = 0;
  GLuint emptyVao = 0;
  GLuint shadowFramebuffer = 0, shadowDepth = 0;
  GLuint offscreenFramebuffer = 0, offscreenColor = 0, offscreenDepthStencil = 0;
  glm::ivec2 offscreenSize{0};
  glm::ivec2 outputSize{540, 960};
  RenderStats stats;
  BatchedItems batched;
  // The same items again for the shadow passes, their instances after the camera-ordered ones in
  // the instance buffer: in each batch first those in the kept layer, then the rest, each part
  // nearest-to-the-sun first. keptInBatch counts the first part of each batch.
  BatchedItems fromSun;
  std::vector<const DrawItem*> shadowOrdered, shadowScratch;
  std::vector<std::uint32_t> keptInBatch;
  // Items stand still as pieces do (props, guards between steps, gates at a turn's end): each
  // shadow-casting item is known by its mesh, material and place, and one that has stood
  // kRestFrames joins the kept layer with the resting pieces. itemRest: last frame's items by key,
  // with the frame since which each stood where it is; keptItems: the keys in the kept layer.
  struct ItemRest {
    std::uint64_t key;
    std::int64_t since;
  };
  std::vector<ItemRest> itemRest, itemRestScratch;
  std::vector<std::uint64_t> keptItems, shadowKeys, keyScratch;  // shadowKeys: per shadowOrdered item
  // What the moving casters were last drawn from: when it is the same, the map is kept.
  std::vector<std::uint64_t> movingInputs, lastMovingInputs;
  bool shadowMapValid = false;
  std::vector<float> instanceData, shadowInstanceData;
  std::vector<float> particleData;

  // Piece sets (index = handle id - 1) and the shadow layers. shadowDepth is the map the scene
  // reads when something moves: a copy of the kept layer (staticShadowDepth, resting pieces) with
  // the moving casters drawn over it.
  std::vector<GlPieceSet> pieceSets;
  GLuint staticShadowFramebuffer = 0, staticShadowDepth = 0;
  GLuint sampledShadow = 0;  // the map the lit pass reads this frame
  std::int64_t frameNumber = 0;
  std::int64_t staticBuiltAt = 0;
  glm::mat4 staticLightViewProjection{0.f};
  bool staticValid = false;
  bool staticEmpty = true;     // no piece is in the kept layer
  bool movingValid = false;    // shadowDepth holds this frame's moving casters over the kept layer
  bool movingWasEmpty = true;  // last frame had nothing to draw over the kept layer
  // The texels the moving casters were last drawn over (ends exclusive). While shadowDepth holds
  // the kept layer as it stands with only these drawn over (overKeptCopy), a redraw copies back
  // from the kept layer just these and the ones it will draw now, not the whole map.
  struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  TexelRect movingTexels;
  bool overKeptCopy = false;
  // Where this frame's moving casters were drawn, while they are still being rasterised
  // (movingDrawnNow): receivers their shadows cannot reach read the kept layer and are drawn first,
  // so the lit pass need not wait for them.
  ShadowCoverGrid movingCover;
  bool movingDrawnNow = false;
  // Per batch while movingDrawnNow: how many of its first items (batched.ordered) no moving shadow
  // of this frame can reach; those after them it may.
  std::vector<std::uint32_t> unreachedInBatch;
  std::vector<const DrawItem*> reachedScratch;
  // What the camera sees and which way the sunlight travels, and how far: a moving piece whose
  // shadow cannot fall inside the view is not drawn over the kept layer (behind the tower, debris
  // casts onto ground nobody sees). casterMargin covers the lit pass's filter taps round a texel.
  ViewVolume cameraVolume{};
  glm::vec3 sunTravel{0.f, -1.f, 0.f};
  float shadowReach = 0.f, casterMargin = 0.f;

  // The pieces wholly hidden behind others in the camera's view, found on the CPU each frame that
  // the camera, the output or a piece changed (GlPieceSet::hidden), and left out of the lit pass.
  OcclusionBuffer occlusion;
  struct OcclusionCandidate {
    std::uint32_t set, piece, slot, firstPoint, pointCount, firstCorner;
    // A solid's face planes: those facing the eye however little (what it covers), then those
    // surely facing it (how near it may be).
    std::uint32_t firstPlane, coverPlanes, testPlanes;
    float nearest, farthest;
    bool hides;  // opaque, closed, convex and wholly before the far plane
  };
  std::vector<OcclusionCandidate> occlusionCandidates;
  std::vector<glm::vec2> occlusionOutlines, occlusionPoints, occlusionOutline;
  std::vector<float> occlusionNearness;  // 1/w of each of a piece's corners, beside occlusionPoints
  // Every candidate's corners on screen and their 1/w, for the second look at its triangles.
  std::vector<glm::vec2> occlusionCorners;
  std::vector<float> occlusionCornerNearness;
  std::vector<DepthPlane> occlusionPlanes, occlusionTestPlanes;
  glm::mat4 occlusionViewProjection{0.f};
  glm::ivec2 occlusionSize{0};
  bool occlusionValid = false;
  int piecesHidden = 0, trianglesHidden = 0;
  // It runs on a thread of its own while this one hands the shadow passes to the driver (none
  // when no thread could be made: then it runs here). It reads the pieces' places, the camera and
  // the materials, which nothing changes meanwhile, and writes only the fields above and each
  // set's `hidden`.
  // The second look at what shows (SecondLook) is shared with a thread of its own: it only reads
  // the finished buffer and writes each candidate's own marks. Declared first, so that it outlives
  // the job that starts it.
  std::unique_ptr<BackgroundJob> secondLookJob;
  int secondLookHidden = 0, secondLookTriangles = 0;  // what secondLookJob found
  std::unique_ptr<BackgroundJob> hiddenPiecesJob;
  glm::mat4 hiddenPiecesViewProjection{1.f};
  glm::ivec2 hiddenPiecesViewport{0};

  ~State() {
    for (GlPieceSet& set : pieceSets) DestroyGlPieceSet(set);
    glDeleteTextures(1, &staticShadowDepth);
    glDeleteFramebuffers(1, &staticShadowFramebuffer);
    for (GlMesh& mesh : meshes)
      for (GlMeshBuffers* m : {static_cast<GlMeshBuffers*>(&mesh), &mesh.shadowStandIn}) {
        glDeleteVertexArrays(1, &m->vao);
        glDeleteBuffers(1, &m->vertexBuffer);
        glDeleteBuffers(1, &m->indexBuffer);
      }
    if (!textures.empty()) glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    for (GLuint p : {programs.lit, programs.shadow, programs.outline, programs.sky, programs.particle,
                     programs.ui, programs.litPiece, programs.shadowPiece})
      glDeleteProgram(p);
    glDeleteTextures(1, &whiteTexture);
    glDeleteTextures(1, &shadowDepth);
    glDeleteTextures(1, &offscreenColor);
    glDeleteRenderbuffers(1, &offscreenDepthStencil);
    GLuint framebuffers[] = {shadowFramebuffer, offscreenFramebuffer};
    glDeleteFramebuffers(2, framebuffers);
    GLuint buffers[] = {instanceBuffer, shadowInstanceBuffer, particleBuffer, uiVertexBuffer, uiIndexBuffer};
    glDeleteBuffers(5, buffers);
    GLuint vaos[] = {particleVao, uiVao, emptyVao};
    glDeleteVertexArrays(3, vaos);
  }

  const Material& MaterialOf(MaterialHandle h) const {
    assert(h.id >= 1 && h.id <= materials.size() && "draw item material was not made by this renderer");
    return materials[h.id - 1];
  }
  const GlMesh& MeshOf(MeshHandle h) const {
    assert(h.id >= 1 && h.id <= meshes.size() && "draw item mesh was not made by this renderer");
    return meshes[h.id - 1];
  }
  GLuint TextureOf(TextureHandle h) const {
    if (!h) return whiteTexture;
    assert(h.id <= textures.size() && "texture handle was not made by this renderer");
    return textures[h.id - 1];
  }

  void DrawFrame(const FrameDescription& frame, GLuint framebuffer, glm::ivec2 size);
  GlPieceSet* PieceSetOf(PieceSetHandle h) {
    return h.id >= 1 && h.id <= pieceSets.size() && pieceSets[h.id - 1].vao ? &pieceSets[h.id - 1] : nullptr;
  }
  // Finds what each drawn piece set changed since the last frame and uploads the moved pieces.
  // Returns whether a piece in the kept shadow layer moved, showed or hid (or a set of it left).
  bool UpdatePieceSets(const FrameDescription& frame, int& restingOutsideLayer);
  // Marks the pieces that cannot be seen because others wholly cover them nearer the camera
  // (GlPieceSet::hidden). `viewport`: the output pixels the camera's view fills.
  void FindHiddenPieces(const glm::mat4& viewProjection, glm::ivec2 viewport);
  void StartFindingHiddenPieces(const glm::mat4& viewProjection, glm::ivec2 viewport);
  void FinishFindingHiddenPieces();
  // The planes of piece `piece`'s faces on screen, from its corners just projected
  // (occlusionPoints, occlusionNearness): into occlusionPlanes those facing the eye however little,
  // into occlusionTestPlanes those surely facing it.
  void AddFacePlanes(const GlPieceSet& set, std::uint32_t piece, float farthestNearness);
  // Marks the slot's triangles that surely face away from the camera (GlPieceSet::unseenTriangles),
  // from its corners just projected.
  void MarkFacingAway(GlPieceSet& set, const GlPieceSet::Slot& slot) const;
  // Marks the candidate's triangles facing the eye that lie wholly behind what the finished
  // buffer holds (GlPieceSet::unseenTriangles).
  int LeaveOutHiddenTriangles(GlPieceSet& set, const OcclusionCandidate& c);
  // The second look at every `parts`-th candidate from `part` on, once the buffer is finished:
  // adds to `hidden` the pieces and to `triangles` the triangles it finds hidden.
  void SecondLook(std::uint32_t part, std::uint32_t parts, int& hidden, int& triangles);
  // Decides before the instances are uploaded which items and pieces the kept shadow layer holds
  // this frame (ordering shadowOrdered to match); DrawShadows then draws what needs drawing.
  struct ShadowPlan {
    bool rebuildLayer = false, itemsMoving = false, itemsChanged = false;
  };
  ShadowPlan PlanShadows(const glm::mat4& lightViewProjection, bool layerBroken, int restingOutsideLayer);
  bool TrackItemRest(int& restingOutsideLayer);
  void SplitKeptItems();
  bool MovingItemsChanged(const glm::mat4& lightViewProjection);
  void DrawShadows(const ShadowPlan& plan, const glm::mat4& lightViewProjection);
  // The texels of the map that this frame's moving casters (items and pieces) can cover; marks
  // each caster's own in movingCover too.
  TexelRect MovingCasterTexels(const glm::mat4& lightViewProjection);
  // Where a sphere lands on the map: its centre and its reach in texels, and its depth (0 nearest
  // the sun, 1 farthest) with its reach in depth.
  struct SunFootprint {
    glm::vec2 centre;
    float reach, depth, depthReach;
  };
  SunFootprint OnShadowMap(const glm::mat4& lightViewProjection, const glm::vec4& sphere) const;
  // Puts first in each opaque batch the items no moving shadow of this frame can reach
  // (unreachedInBatch), each part in the order it had.
  void PutUnreachedFirst(const glm::mat4& lightViewProjection);
  // Brings shadowDepth back to the kept layer (or clear, when that is empty) within `area`.
  void RestoreKeptLayer(const TexelRect& area);
  // Whether a piece is drawn over the kept shadow layer: shown, not in the kept layer, inside the
  // sun's box, and able to shadow something the camera sees.
  bool CastsOverKeptLayer(const GlPieceSet& set, std::uint32_t piece, const ViewVolume& sun) const;
  // Brings each set's list of pieces drawn over the kept layer up to date. Returns whether the
  // map drawn from them changes: a piece joins or leaves, one held moves, shows or hides, or a
  // held piece's material starts or stops casting. `anyCasting`: some piece is to be drawn.
  bool UpdateMovingPieces(const glm::mat4& lightViewProjection, bool& anyCasting);
  void BeginShadowPass(GLuint framebuffer, bool clear);
  void DrawStaticShadowLayer(const glm::mat4& lightViewProjection);
  void DrawMovingShadowCasters(const glm::mat4& lightViewProjection);
  void UseShadowProgram(GLuint program, const glm::mat4& lightViewProjection);
  // Draws `count` of a casting batch's sun-ordered instances from its `skip`-th (program bound).
  void DrawShadowItems(const DrawBatch& batch, std::uint32_t skip, std::uint32_t count);
  void SetLitUniforms(GLuint program, const FrameDescription& frame, const glm::mat4& viewProjection,
                      const glm::mat4& lightViewProjection);
  void BindShadowMap(GLuint texture);
  // Pieces wholly outside the camera's view are left out, as the shadow passes leave out those
  // outside the sun's.
  void DrawPieceSets(const FrameDescription& frame, const glm::mat4& viewProjection, bool transparent);
  void UploadLitInstances();
  void UploadShadowInstances();
  glm::mat4 LightViewProjection(const DirectionalLight& light) const;
  void DrawSky(const FrameDescription& frame, const glm::mat4& viewProjection);
  void DrawItems(const FrameDescription& frame, const glm::mat4& viewProjection,
                 const glm::mat4& lightViewProjection, bool transparent);
  void DrawOutlines(const glm::mat4& viewProjection, const ScreenFit& fit);
  void DrawParticles(const FrameDescription& frame, const glm::mat4& viewProjection);
  void DrawUi(const UiDrawList& ui, glm::vec2 logicalSize);
};

GlRenderer::GlRenderer(std::unique_ptr<State> state) : state_(std::move(state)) {}
GlRenderer::~GlRenderer() = default;

RenderResult<std::unique_ptr<GlRenderer>> GlRenderer::Create(const GlRendererDef& config) {
  using Result = RenderResult<std::unique_ptr<GlRenderer>>;
  if (epoxy_gl_version() < 30)
    return Result::Fail("render: no usable GL context is current (need GL 3.3 or GLES 3.0)");
  auto state = std::make_unique<State>();
  state->config = config;
  struct Source {
    const char* name;
    const char *vertex, *fragment;
    GLuint* out;
  } sources[] = {
      {"lit", gl_shaders::kLitVertex, gl_shaders::kLitFragment, &state->programs.lit},
      {"shadow", gl_shaders::kShadowVertex, gl_shaders::kShadowFragment, &state->programs.shadow},
      {"outline", gl_shaders::kOutlineVertex, gl_shaders::kOutlineFragment, &state->programs.outline},
      {"sky", gl_shaders::kSkyVertex, gl_shaders::kSkyFragment, &state->programs.sky},
      {"particle", gl_shaders::kParticleVertex, gl_shaders::kParticleFragment, &state->programs.particle},
      {"ui", gl_shaders::kUiVertex, gl_shaders::kUiFragment, &state->programs.ui},
      {"lit pieces", gl_shaders::kLitPieceVertex, gl_shaders::kLitFragment, &state->programs.litPiece},
      {"shadow pieces", gl_shaders::kShadowPieceVertex, gl_shaders::kShadowFragment,
       &state->programs.shadowPiece},
  };
  for (const Source& s : sources) {
    auto program = BuildGlProgram(s.name, s.vertex, s.fragment);
    if (!program) return Result::Fail(program.error());
    *s.out = program.value();
  }

  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &state->whiteTexture);
  glBindTexture(GL_TEXTURE_2D, state->whiteTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenBuffers(1, &state->instanceBuffer);
  glGenBuffers(1, &state->shadowInstanceBuffer);
  glGenVertexArrays(1, &state->emptyVao);

  glGenVertexArrays(1, &state->particleVao);
  glGenBuffers(1, &state->particleBuffer);
  glBindVertexArray(state->particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, state->particleBuffer);
  for (GLuint loc : {0u, 1u}) {
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, kParticleFloats * sizeof(float),
                          reinterpret_cast<const void*>(loc * 4 * sizeof(float)));
    glVertexAttribDivisor(loc, 1);
  }

  glGenVertexArrays(1, &state->uiVao);
  glGenBuffers(1, &state->uiVertexBuffer);
  glGenBuffers(1, &state->uiIndexBuffer);
  glBindVertexArray(state->uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, state->uiVertexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state->uiIndexBuffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<const void*>(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                        reinterpret_cast<const void*>(offsetof(UiVertex, color)));
  glBindVertexArray(0);

  // The map the scene reads and the kept layer of resting pieces: the same depth format, so one
  // is copied into the other.
  for (const auto& [depth, framebuffer, what] :
       {std::tuple{&state->shadowDepth, &state->shadowFramebuffer, "shadow map"},
        std::tuple{&state->staticShadowDepth, &state->staticShadowFramebuffer, "kept shadow layer"}}) {
    glGenTextures(1, depth);
    glBindTexture(GL_TEXTURE_2D, *depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, config.shadowMapSize, config.shadowMapSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, *framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, *depth, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      const std::string error = std::string("render: the ") + what + " framebuffer is incomplete (status " +
                                std::to_string(status) + ")";
      return Result::Fail(error);
    }
  }
  state->sampledShadow = state->shadowDepth;
  state->secondLookJob = BackgroundJob::Make([raw = state.get()] {
    raw->secondLookHidden = raw->secondLookTriangles = 0;
    raw->SecondLook(1, 2, raw->secondLookHidden, raw->secondLookTriangles);
  });
  state->hiddenPiecesJob = BackgroundJob::Make([raw = state.get()] {
    raw->FindHiddenPieces(raw->hiddenPiecesViewProjection, raw->hiddenPiecesViewport);
  });
  return Result::Ok(std::unique_ptr<GlRenderer>(new GlRenderer(std::move(state))));
}

namespace {

// The mesh's vertices and indices on the GPU, its VAO reading the per-item matrices from the
// instance buffer.
GlMeshBuffers UploadMesh(const Mesh& mesh, GLuint instanceBuffer) {
  std::vector<float> vertices;
  vertices.reserve(mesh.VertexCount() * kMeshFloatsPerVertex);
  for (std::size_t i = 0; i < mesh.VertexCount(); ++i) {
    AppendMeshVertex(mesh, i, vertices);
  }
  GlMeshBuffers gl;
  gl.indexCount = static_cast<GLsizei>(mesh.indices.size());
  glGenVertexArrays(1, &gl.vao);
  glGenBuffers(1, &gl.vertexBuffer);
  glGenBuffers(1, &gl.indexBuffer);
  glBindVertexArray(gl.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gl.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(float), vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.size() * sizeof(std::uint32_t), mesh.indices.data(),
               GL_STATIC_DRAW);
  const int sizes[4] = {3, 3, 2, 4}, offsets[4] = {0, 3, 6, 8};
  for (int a = 0; a < 4; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, kMeshFloatsPerVertex * sizeof(float),
                          reinterpret_cast<const void*>(offsets[a] * sizeof(float)));
  }
  for (int a = 4; a <= 10; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  BindInstanceAttributes(instanceBuffer, 0);
  glBindVertexArray(0);
  return gl;
}

}  // namespace

MeshHandle GlRenderer::CreateMesh(const Mesh& mesh) {
  if (std::string problem = mesh.Validate(); !problem.empty()) {
    state_->config.log("render: mesh \"" + mesh.name + "\" refused: it " + problem);
    return {};
  }
  GlMesh gl;
  static_cast<GlMeshBuffers&>(gl) = UploadMesh(mesh, state_->instanceBuffer);
  gl.bounds = mesh.bounds;
  if (mesh.shadowStandIn) {
    if (std::string problem = mesh.shadowStandIn->Validate(); problem.empty())
      gl.shadowStandIn = UploadMesh(*mesh.shadowStandIn, state_->instanceBuffer);
    else  // the mesh still casts, from itself
      state_->config.log("render: the shadow stand-in of mesh \"" + mesh.name + "\" refused: it " + problem);
  }
  state_->meshes.push_back(gl);
  return MeshHandle{static_cast<std::uint32_t>(state_->meshes.size())};
}

TextureHandle GlRenderer::CreateTexture(const Bitmap& image, const TextureOptions& options) {
  assert(image.width > 0 && image.height > 0 &&
         image.pixels.size() == std::size_t(image.width) * image.height * 4 &&
         "CreateTexture: the image is empty or its pixel array does not match its size");
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.pixels.data());
  const GLint mag = options.smooth ? GL_LINEAR : GL_NEAREST;
  GLint min = mag;
  if (options.mipmaps) {
    glGenerateMipmap(GL_TEXTURE_2D);
    min = options.smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  const GLint wrap = options.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  state_->textures.push_back(texture);
  return TextureHandle{static_cast<std::uint32_t>(state_->textures.size())};
}

MaterialHandle GlRenderer::CreateMaterial(const Material& material) {
  state_->materials.push_back(material);
  return MaterialHandle{static_cast<std::uint32_t>(state_->materials.size())};
}

PieceSetHandle GlRenderer::CreatePieceSet(const std::vector<PieceDef>& pieces) {
  GlPieceSet set;
  std::string error;
  if (!BuildGlPieceSet(pieces, set, error)) {
    state_->config.log("render: piece set refused: " + error);
    return {};
  }
  state_->pieceSets.push_back(std::move(set));
  return PieceSetHandle{static_cast<std::uint32_t>(state_->pieceSets.size())};
}

void GlRenderer::UpdateMaterial(MaterialHandle handle, const Material& material) {
  assert(handle.id >= 1 && handle.id <= state_->materials.size() &&
         "UpdateMaterial: handle was not made by this renderer");
  state_->materials[handle.id - 1] = material;
  state_->occlusionValid = false;  // it may have turned see-through, or solid
}

void GlRenderer::SetOutputSize(glm::ivec2 pixels) {
  state_->outputSize = pixels;
}

const RenderStats& GlRenderer::LastFrameStats() const {
  return state_->stats;
}

void GlRenderer::RenderFrame(const FrameDescription& frame) {
  state_->DrawFrame(frame, 0, state_->outputSize);
}

RenderResult<Bitmap> GlRenderer::RenderToImage(const FrameDescription& frame, glm::ivec2 size) {
  State& s = *state_;
  if (size.x <= 0 || size.y <= 0 || size.x > 8192 || size.y > 8192)
    return RenderResult<Bitmap>::Fail("render: cannot capture at " + std::to_string(size.x) + "x" +
                                      std::to_string(size.y));
  if (s.offscreenSize != size) {
    if (!s.offscreenFramebuffer) {
      glGenFramebuffers(1, &s.offscreenFramebuffer);
      glGenTextures(1, &s.offscreenColor);
      glGenRenderbuffers(1, &s.offscreenDepthStencil);
    }
    glBindTexture(GL_TEXTURE_2D, s.offscreenColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindRenderbuffer(GL_RENDERBUFFER, s.offscreenDepthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, s.offscreenFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.offscreenColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              s.offscreenDepthStencil);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      s.offscreenSize = {0, 0};
      return RenderResult<Bitmap>::Fail("render: the capture framebuffer is incomplete (status " +
                                        std::to_string(status) + ")");
    }
    s.offscreenSize = size;
  }
  s.DrawFrame(frame, s.offscreenFramebuffer, size);
  Bitmap image = Bitmap::Filled(size.x, size.y, {0, 0, 0, 0});
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.offscreenFramebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<std::uint8_t> rows(image.pixels.size());
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  const std::size_t stride = static_cast<std::size_t>(size.x) * 4;
  for (int y = 0; y < size.y; ++y)  // GL reads bottom row first
    std::memcpy(&image.pixels[y * stride], &rows[(size.y - 1 - y) * stride], stride);
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  return RenderResult<Bitmap>::Ok(std::move(image));
}

RenderResult<Bitmap> GlRenderer::ReadOutput() {
  const glm::ivec2 size = state_->outputSize;
  if (size.x <= 0 || size.y <= 0) return RenderResult<Bitmap>::Fail("render: the output has no size");
  Bitmap image = Bitmap::Filled(size.x, size.y, {0, 0, 0, 255});
  std::vector<std::uint8_t> rows(image.pixels.size());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  const std::size_t stride = static_cast<std::size_t>(size.x) * 4;
  for (int y = 0; y < size.y; ++y)
    std::memcpy(&image.pixels[y * stride], &rows[(size.y - 1 - y) * stride], stride);
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  return RenderResult<Bitmap>::Ok(std::move(image));
}

// ---- one frame ----

void GlRenderer::State::DrawFrame(const FrameDescription& frame, GLuint framebuffer, glm::ivec2 size) {
  BuildDrawBatches(frame.items, batched);
  stats = RenderStats{};
  stats.drawItems = static_cast<int>(batched.ordered.size());
  stats.batches = static_cast<int>(batched.batches.size());
  for (const DrawBatch& batch : batched.batches)
    SortBatchByDepth(batched, batch, frame.camera.position, frame.camera.Forward(),
                     Blends(MaterialOf(batch.material)));

  const ScreenFit fit = FitLogicalScreen(size, frame.logicalSize);
  const float aspect = frame.logicalSize.x / frame.logicalSize.y;
  const glm::mat4 viewProjection = frame.camera.ProjectionMatrix(aspect) * frame.camera.ViewMatrix();
  const glm::mat4 lightViewProjection = LightViewProjection(frame.light);

  ++frameNumber;
  cameraVolume = ViewVolume::Of(viewProjection);
  sunTravel = glm::normalize(frame.light.direction);
  const float sunRadius = std::max(frame.light.shadowRadius, 0.1f);
  shadowReach = 4.f * sunRadius;  // the sun's box, nearest to farthest
  casterMargin = 2.f * (2.f * sunRadius / static_cast<float>(config.shadowMapSize));
  int restingOutsideLayer = 0;
  const bool layerBroken = UpdatePieceSets(frame, restingOutsideLayer);
  ShadowPlan shadowPlan;
  if (frame.light.shadows) {
    shadowPlan = PlanShadows(lightViewProjection, layerBroken, restingOutsideLayer);
  } else {  // what moved meanwhile is not tracked: the next frame with shadows draws them anew
    staticValid = false;
    shadowMapValid = false;
    movingValid = false;
    movingDrawnNow = false;
  }
  StartFindingHiddenPieces(viewProjection, fit.size);
  if (frame.light.shadows) {
    UploadShadowInstances();
    DrawShadows(shadowPlan, lightViewProjection);
    if (movingDrawnNow) PutUnreachedFirst(lightViewProjection);
  }
  UploadLitInstances();

  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, size.x, size.y);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glClearColor(frame.clearColor.r, frame.clearColor.g, frame.clearColor.b, frame.clearColor.a);
  glClearDepth(1.0);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glViewport(fit.offset.x, fit.offset.y, fit.size.x, fit.size.y);
  glScissor(fit.offset.x, fit.offset.y, fit.size.x, fit.size.y);
  glEnable(GL_SCISSOR_TEST);

  DrawItems(frame, viewProjection, lightViewProjection, false);
  DrawSky(frame, viewProjection);
  DrawItems(frame, viewProjection, lightViewProjection, true);
  ++stats.drawCalls;  // the sky
  DrawOutlines(viewProjection, fit);
  DrawParticles(frame, viewProjection);
  DrawUi(frame.ui, frame.logicalSize);

  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
}

namespace {

// Orphan then fill, so the driver need not wait for last frame's draws.
void FillStreamBuffer(GLuint buffer, const std::vector<float>& data) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, data.size() * sizeof(float), nullptr, GL_STREAM_DRAW);
  if (!data.empty()) glBufferSubData(GL_ARRAY_BUFFER, 0, data.size() * sizeof(float), data.data());
}

}  // namespace

void GlRenderer::State::UploadLitInstances() {
  instanceData.resize(batched.ordered.size() * kInstanceFloats);
  float* out = instanceData.data();
  for (const DrawItem* item : batched.ordered) {
    std::memcpy(out, glm::value_ptr(item->world), 16 * sizeof(float));
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(item->world)));
    std::memcpy(out + 16, glm::value_ptr(normal), 9 * sizeof(float));
    out += kInstanceFloats;
  }
  FillStreamBuffer(instanceBuffer, instanceData);
}

void GlRenderer::State::UploadShadowInstances() {
  // The shadow shader reads only the world matrix. A buffer apart from the lit pass's: the lit
  // pass fills its own once the shadow passes are queued, with no wait for them.
  shadowInstanceData.resize(shadowOrdered.size() * kInstanceFloats);
  float* out = shadowInstanceData.data();
  for (const DrawItem* item : shadowOrdered) {
    std::memcpy(out, glm::value_ptr(item->world), 16 * sizeof(float));
    out += kInstanceFloats;
  }
  FillStreamBuffer(shadowInstanceBuffer, shadowInstanceData);
}

glm::mat4 GlRenderer::State::LightViewProjection(const DirectionalLight& light) const {
  const glm::vec3 toLight = -glm::normalize(light.direction);
  const float r = std::max(light.shadowRadius, 0.1f);
  const glm::vec3 up = std::abs(toLight.y) > 0.99f ? glm::vec3(0.f, 0.f, 1.f) : glm::vec3(0.f, 1.f, 0.f);
  // The sun's axes stay fixed to the world and the centre moves in whole texels across them, so a
  // moving camera slides the map under the scene without shadow edges crawling.
  const glm::mat4 view = glm::lookAtLH(glm::vec3(0.f), -toLight, up);
  const float texel = 2.f * r / static_cast<float>(config.shadowMapSize);
  glm::vec3 c = glm::vec3(view * glm::vec4(light.shadowCenter, 1.f));
  c.x = std::round(c.x / texel) * texel;
  c.y = std::round(c.y / texel) * texel;
  return glm::orthoLH_NO(c.x - r, c.x + r, c.y - r, c.y + r, c.z - 2.f * r, c.z + 2.f * r) * view;
}

namespace {

// An item's mesh, material and place in one number: the same number next frame means it stood still.
std::uint64_t ItemKey(const DrawItem& item) {
  std::uint64_t key = (std::uint64_t{item.mesh.id} << 32 | item.material.id) ^ 0x9E3779B97F4A7C15ull;
  const float* world = glm::value_ptr(item.world);
  for (int i = 0; i < 16; ++i) {
    std::uint32_t bits;
    std::memcpy(&bits, world + i, sizeof bits);
    key = (key ^ bits) * 0xFF51AFD7ED558CCDull;
    key ^= key >> 33;
  }
  return key;
}

}  // namespace

bool GlRenderer::State::TrackItemRest(int& restingOutsideLayer) {
  // This frame's casting items by key, each with the frame since which it stood where it is:
  // from last frame's list where it was there too (a key's repeats paired off in turn), else now.
  itemRestScratch.clear();
  shadowKeys.assign(shadowOrdered.size(), 0);
  for (const DrawBatch& batch : batched.batches) {
    if (!CastsShadow(MaterialOf(batch.material))) continue;
    for (std::uint32_t i = batch.first; i < batch.first + batch.count; ++i) {
      shadowKeys[i] = ItemKey(*shadowOrdered[i]);
      itemRestScratch.push_back({shadowKeys[i], frameNumber});
    }
  }
  const auto byKey = [](const ItemRest& a, const ItemRest& b) { return a.key < b.key; };
  std::sort(itemRestScratch.begin(), itemRestScratch.end(), byKey);
  auto last = itemRest.begin();
  for (ItemRest& now : itemRestScratch) {
    while (last != itemRest.end() && last->key < now.key) ++last;
    if (last != itemRest.end() && last->key == now.key) now.since = (last++)->since;
  }
  itemRest.swap(itemRestScratch);
  // The kept layer is broken when one of its items is no longer where it was drawn.
  // Both lists are sorted, so one walk pairs each kept key with one of this frame's.
  bool broken = false;
  auto now = itemRest.begin();
  for (std::uint64_t key : keptItems) {
    while (now != itemRest.end() && now->key < key) ++now;
    if (now == itemRest.end() || now->key != key) {
      broken = true;
      break;
    }
    ++now;
  }
  for (const ItemRest& item : itemRest)
    if (frameNumber - item.since >= kRestFrames &&
        !std::binary_search(keptItems.begin(), keptItems.end(), item.key))
      ++restingOutsideLayer;
  return broken;
}

void GlRenderer::State::SplitKeptItems() {
  // Each casting batch: the kept layer's items first, then the rest, both in the sun's order.
  keptInBatch.assign(batched.batches.size(), 0);
  for (std::size_t b = 0; b < batched.batches.size(); ++b) {
    const DrawBatch& batch = batched.batches[b];
    if (keptItems.empty() || !CastsShadow(MaterialOf(batch.material))) continue;
    shadowScratch.clear();
    keyScratch.clear();
    std::uint32_t kept = 0;
    for (const bool keptPart : {true, false})
      for (std::uint32_t i = batch.first; i < batch.first + batch.count; ++i)
        if (std::binary_search(keptItems.begin(), keptItems.end(), shadowKeys[i]) == keptPart) {
          shadowScratch.push_back(shadowOrdered[i]);
          keyScratch.push_back(shadowKeys[i]);
          kept += keptPart ? 1 : 0;
        }
    std::copy(shadowScratch.begin(), shadowScratch.end(), shadowOrdered.begin() + batch.first);
    std::copy(keyScratch.begin(), keyScratch.end(), shadowKeys.begin() + batch.first);
    keptInBatch[b] = kept;
  }
}

bool GlRenderer::State::MovingItemsChanged(const glm::mat4& lightViewProjection) {
  // Only what casts and is drawn over the kept layer counts: bullets, sparks and anything else
  // that casts no shadow may move without redrawing the map.
  movingInputs.clear();
  const float* light = glm::value_ptr(lightViewProjection);
  for (int i = 0; i < 16; ++i) {
    std::uint32_t bits;
    std::memcpy(&bits, light + i, sizeof bits);
    movingInputs.push_back(bits);
  }
  for (std::size_t b = 0; b < batched.batches.size(); ++b) {
    const DrawBatch& batch = batched.batches[b];
    if (!CastsShadow(MaterialOf(batch.material))) continue;
    movingInputs.push_back(std::uint64_t{batch.mesh.id} << 32 | (batch.count - keptInBatch[b]));
    for (std::uint32_t i = batch.first + keptInBatch[b]; i < batch.first + batch.count; ++i)
      movingInputs.push_back(shadowKeys[i]);
  }
  const bool changed = !shadowMapValid || movingInputs != lastMovingInputs;
  lastMovingInputs.swap(movingInputs);
  shadowMapValid = true;
  return changed;
}

bool GlRenderer::State::UpdatePieceSets(const FrameDescription& frame, int& restingOutsideLayer) {
  bool layerBroken = false;
  for (GlPieceSet& set : pieceSets) set.drawnThisFrame = false;
  for (const PieceSetDraw& draw : frame.pieceSets) {
    GlPieceSet* set = PieceSetOf(draw.set);
    if (!set || set->drawnThisFrame) continue;
    if (draw.worlds.size() != set->pieceCount || draw.visible.size() != set->pieceCount) {
      if (!set->warnedMismatch)
        config.log("render: piece set " + std::to_string(draw.set.id) + " has " +
                   std::to_string(set->pieceCount) + " pieces but was given " +
                   std::to_string(draw.worlds.size()) + " places and " + std::to_string(draw.visible.size()) +
                   " visibility flags; it is not drawn");
      set->warnedMismatch = true;
      continue;
    }
    set->drawnThisFrame = true;
    set->changedThisFrame = !set->hasFrame;
    // A set seen for the first time starts at rest, so it goes straight into the kept layer.
    const bool first = !set->hasFrame;
    std::uint32_t firstChanged = set->pieceCount, lastChanged = 0;
    for (std::uint32_t i = 0; i < set->pieceCount; ++i) {
      const bool visible = draw.visible[i] != 0;
      const bool moved = first || draw.worlds[i] != set->lastWorlds[i];
      const bool shownOrHidden = !first && visible != (set->lastVisible[i] != 0);
      if (moved) {
        set->lastWorlds[i] = draw.worlds[i];
        WritePieceTransform(*set, i, draw.worlds[i]);
        firstChanged = std::min(firstChanged, i);
        lastChanged = i;
      }
      if (first) {
        set->changedAt[i] = frameNumber - kRestFrames;
      } else if (moved || shownOrHidden) {
        set->changedAt[i] = frameNumber;
        set->changedThisFrame = true;
        if (set->inStaticShadow[i]) layerBroken = true;
      }
      set->lastVisible[i] = visible ? 1 : 0;
      if (visible && !set->inStaticShadow[i] && frameNumber - set->changedAt[i] >= kRestFrames)
        ++restingOutsideLayer;
    }
    set->hasFrame = true;
    if (firstChanged <= lastChanged) UploadPieceRows(*set, firstChanged, lastChanged);
    for (const GlPieceSet::Group& group : set->groups)
      if (CastsShadow(MaterialOf(group.material)) != group.castAtStaticBuild && set->inStaticLayer)
        layerBroken = true;
  }
  for (const GlPieceSet& set : pieceSets)
    if (set.inStaticLayer && !set.drawnThisFrame) layerBroken = true;  // it left the frame
  return layerBroken;
}

GlRenderer::State::ShadowPlan GlRenderer::State::PlanShadows(const glm::mat4& lightViewProjection,
                                                             bool layerBroken, int restingOutsideLayer) {
  // Two layers: the kept one holds what rests (a building's pieces, nearly all of them nearly
  // always, and the items that stand still) and is drawn only when one of them moves, shows or
  // hides, or the sun's view changes; everything else that casts is drawn each time it changes
  // over a copy of it.
  ShadowPlan plan;

  // Sorting from the sun lets the depth test reject buried faces before they are rasterised further.
  fromSun.ordered.assign(batched.ordered.begin(), batched.ordered.end());
  fromSun.batches.assign(batched.batches.begin(), batched.batches.end());
  for (const DrawBatch& batch : fromSun.batches)
    SortBatchByDepth(fromSun, batch, glm::vec3(0.f), sunTravel, false);
  shadowOrdered.swap(fromSun.ordered);
  if (TrackItemRest(restingOutsideLayer)) layerBroken = true;

  const bool lightChanged = lightViewProjection != staticLightViewProjection;
  const bool restingWait = restingOutsideLayer > 0 && (restingOutsideLayer >= kRestingPiecesForRedraw ||
                                                       frameNumber - staticBuiltAt >= kMostFramesResting);
  plan.rebuildLayer = !staticValid || lightChanged || layerBroken || restingWait;
  if (plan.rebuildLayer) {
    keptItems.clear();
    for (const ItemRest& item : itemRest)  // sorted by key, as keptItems must be
      if (frameNumber - item.since >= kRestFrames) keptItems.push_back(item.key);
  }
  SplitKeptItems();
  plan.itemsChanged = MovingItemsChanged(lightViewProjection);
  for (std::size_t b = 0; b < batched.batches.size() && !plan.itemsMoving; ++b)
    plan.itemsMoving =
        keptInBatch[b] < batched.batches[b].count && CastsShadow(MaterialOf(batched.batches[b].material));
  return plan;
}

bool GlRenderer::State::CastsOverKeptLayer(const GlPieceSet& set, std::uint32_t piece,
                                           const ViewVolume& sun) const {
  if (!set.lastVisible[piece] || set.inStaticShadow[piece]) return false;
  const glm::vec4& sphere = set.worldSpheres[piece];
  return sun.MaySee(sphere) && cameraVolume.MaySeeSweep(glm::vec4(glm::vec3(sphere), sphere.w + casterMargin),
                                                        sunTravel, shadowReach);
}

bool GlRenderer::State::UpdateMovingPieces(const glm::mat4& lightViewProjection, bool& anyCasting) {
  const ViewVolume sun = ViewVolume::Of(lightViewProjection);
  bool changed = false;
  anyCasting = false;
  for (GlPieceSet& set : pieceSets) {
    std::uint32_t casting = 0;
    if (set.drawnThisFrame) {
      if (UpdatePieceList(set, set.overKeptShadow,
                          [&](std::uint32_t piece) { return CastsOverKeptLayer(set, piece, sun); }))
        changed = true;
      for (std::size_t g = 0; g < set.groups.size(); ++g) {
        const GlPieceSet::Group& group = set.groups[g];
        if (!CastsShadow(MaterialOf(group.material))) continue;
        casting += set.overKeptShadow.groupPieces[g];
        for (std::uint32_t s = group.firstSlot; s < group.firstSlot + group.slotCount && !changed; ++s)
          changed = set.overKeptShadow.holds[s] && set.changedAt[set.slots[s].piece] == frameNumber;
      }
    }
    // A set that left the frame, or whose held pieces' materials started or stopped casting.
    if (casting != set.castingOverKept) changed = true;
    set.castingOverKept = casting;
    stats.movingShadowPieces += static_cast<int>(casting);
    if (casting > 0) anyCasting = true;
  }
  return changed;
}

void GlRenderer::State::DrawShadows(const ShadowPlan& plan, const glm::mat4& lightViewProjection) {
  movingDrawnNow = false;
  if (plan.rebuildLayer) DrawStaticShadowLayer(lightViewProjection);
  stats.staticShadowRedrawn = plan.rebuildLayer;
  // Only now is it settled which pieces the kept layer holds.
  bool piecesMoving = false;
  const bool piecesChanged = UpdateMovingPieces(lightViewProjection, piecesMoving);
  if (plan.rebuildLayer) overKeptCopy = false;
  if (!plan.itemsMoving && !piecesMoving) {
    // Nothing over the kept layer: the scene reads it as it is.
    sampledShadow = staticShadowDepth;
    stats.shadowMapRedrawn = plan.rebuildLayer;
    movingValid = false;
    movingWasEmpty = true;
    return;
  }
  sampledShadow = shadowDepth;
  const bool redraw =
      plan.rebuildLayer || plan.itemsChanged || piecesChanged || !movingValid || movingWasEmpty;
  movingWasEmpty = false;
  stats.shadowMapRedrawn = redraw;
  if (!redraw) return;
  const TexelRect now = MovingCasterTexels(lightViewProjection);
  TexelRect restore{0, 0, config.shadowMapSize, config.shadowMapSize};
  if (overKeptCopy)
    restore = {std::min(now.x0, movingTexels.x0), std::min(now.y0, movingTexels.y0),
               std::max(now.x1, movingTexels.x1), std::max(now.y1, movingTexels.y1)};
  RestoreKeptLayer(restore);
  BeginShadowPass(shadowFramebuffer, /*clear=*/false);
  DrawMovingShadowCasters(lightViewProjection);
  movingTexels = now;
  overKeptCopy = true;
  movingValid = true;
  movingDrawnNow = true;
}

GlRenderer::State::SunFootprint GlRenderer::State::OnShadowMap(const glm::mat4& lightViewProjection,
                                                               const glm::vec4& sphere) const {
  // The sun's view is a box: a world unit is the same number of texels every way, and the same
  // depth wherever it is.
  const float size = static_cast<float>(config.shadowMapSize);
  const float texelsPerUnit = glm::length(glm::vec3(lightViewProjection[0][0], lightViewProjection[1][0],
                                                    lightViewProjection[2][0])) *
                              0.5f * size;
  const float depthPerUnit = glm::length(glm::vec3(lightViewProjection[0][2], lightViewProjection[1][2],
                                                   lightViewProjection[2][2])) *
                             0.5f;
  const glm::vec4 clip = lightViewProjection * glm::vec4(glm::vec3(sphere), 1.f);
  return {(glm::vec2(clip) * 0.5f + 0.5f) * size, sphere.w * texelsPerUnit, clip.z * 0.5f + 0.5f,
          sphere.w * depthPerUnit};
}

namespace {

// An item's bounding sphere in the world, from its mesh's bounds.
glm::vec4 ItemSphere(const glm::mat4& world, const Bounds& bounds) {
  const float scale = std::max(
      {glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])), glm::length(glm::vec3(world[2]))});
  return glm::vec4(glm::vec3(world * glm::vec4(bounds.Center(), 1.f)),
                   glm::length(bounds.Size()) * 0.5f * scale);
}

}  // namespace

GlRenderer::State::TexelRect GlRenderer::State::MovingCasterTexels(const glm::mat4& lightViewProjection) {
  // Each caster's bounding sphere in the sun's view, one texel more all round for the rasteriser's
  // rounding.
  const float size = static_cast<float>(config.shadowMapSize);
  movingCover.Reset(config.shadowMapSize);
  glm::vec2 low(size), high(0.f);
  const auto cover = [&](const glm::vec4& sphere) {
    const SunFootprint on = OnShadowMap(lightViewProjection, sphere);
    const float reach = on.reach + 1.f;
    low = glm::min(low, on.centre - reach);
    high = glm::max(high, on.centre + reach);
    movingCover.Mark(on.centre, reach, on.depth - on.depthReach);
  };
  for (std::size_t b = 0; b < batched.batches.size(); ++b) {
    const DrawBatch& batch = batched.batches[b];
    if (!CastsShadow(MaterialOf(batch.material))) continue;
    const Bounds& bounds = MeshOf(batch.mesh).bounds;
    for (std::uint32_t i = batch.first + keptInBatch[b]; i < batch.first + batch.count; ++i)
      cover(ItemSphere(shadowOrdered[i]->world, bounds));
  }
  for (const GlPieceSet& set : pieceSets) {
    if (!set.drawnThisFrame || set.castingOverKept == 0) continue;
    for (const GlPieceSet::Group& group : set.groups) {
      if (!CastsShadow(MaterialOf(group.material))) continue;
      for (std::uint32_t s = group.firstSlot; s < group.firstSlot + group.slotCount; ++s)
        if (set.overKeptShadow.holds[s]) cover(set.worldSpheres[set.slots[s].piece]);
    }
  }
  const int mapSize = config.shadowMapSize;
  const auto texel = [&](float v) { return std::clamp(static_cast<int>(std::floor(v)), 0, mapSize); };
  return {texel(low.x), texel(low.y), texel(std::ceil(high.x)), texel(std::ceil(high.y))};
}

void GlRenderer::State::PutUnreachedFirst(const glm::mat4& lightViewProjection) {
  // The lit pass's filter reads texels up to two and a half from where a fragment falls on the map.
  // A caster farther from the sun than all of a receiver shadows none of it: the depths it leaves
  // in the map lie behind every fragment's, and the map keeps the nearest. kDepthMargin stands
  // for the map's 24-bit steps.
  constexpr float kFilterReach = 3.f, kDepthMargin = 1e-4f;
  unreachedInBatch.assign(batched.batches.size(), 0);
  for (std::size_t b = 0; b < batched.batches.size(); ++b) {
    const DrawBatch& batch = batched.batches[b];
    const Material& material = MaterialOf(batch.material);
    if (Blends(material)) continue;  // blending keeps its far-to-near order
    const Bounds& bounds = MeshOf(batch.mesh).bounds;
    reachedScratch.clear();
    std::uint32_t unreached = 0;
    for (std::uint32_t i = batch.first; i < batch.first + batch.count; ++i) {
      const DrawItem* item = batched.ordered[i];
      const SunFootprint on = OnShadowMap(lightViewProjection, ItemSphere(item->world, bounds));
      if (!material.unlit &&
          movingCover.Reaches(on.centre, on.reach + kFilterReach, on.depth + on.depthReach + kDepthMargin))
        reachedScratch.push_back(item);
      else
        batched.ordered[batch.first + unreached++] = item;
    }
    std::copy(reachedScratch.begin(), reachedScratch.end(),
              batched.ordered.begin() + batch.first + unreached);
    unreachedInBatch[b] = unreached;
  }
}

void GlRenderer::State::RestoreKeptLayer(const TexelRect& area) {
  if (area.x1 <= area.x0 || area.y1 <= area.y0) return;
  if (staticEmpty) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, staticShadowFramebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFramebuffer);
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(area.x0, area.y0, area.x1, area.y1, area.x0, area.y0, area.x1, area.y1,
                    GL_DEPTH_BUFFER_BIT, GL_NEAREST);
}

void GlRenderer::State::DrawShadowItems(const DrawBatch& batch, std::uint32_t skip, std::uint32_t count) {
  if (count == 0) return;
  const GlMeshBuffers& caster = MeshOf(batch.mesh).ShadowCaster();
  glBindVertexArray(caster.vao);
  BindInstanceAttributes(shadowInstanceBuffer, batch.first + skip);
  glDrawElementsInstanced(GL_TRIANGLES, caster.indexCount, GL_UNSIGNED_INT, nullptr, count);
  ++stats.drawCalls;
}

void GlRenderer::State::BeginShadowPass(GLuint framebuffer, bool clear) {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, config.shadowMapSize, config.shadowMapSize);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  // Only sun-facing faces go in the map: half the work, and a closed mesh casts the same shadow.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  if (clear) {
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.f);
}

void GlRenderer::State::DrawStaticShadowLayer(const glm::mat4& lightViewProjection) {
  BeginShadowPass(staticShadowFramebuffer, /*clear=*/true);
  staticEmpty = true;
  UseShadowProgram(programs.shadow, lightViewProjection);
  for (std::size_t b = 0; b < batched.batches.size(); ++b) {
    if (keptInBatch[b] == 0 || !CastsShadow(MaterialOf(batched.batches[b].material))) continue;
    DrawShadowItems(batched.batches[b], 0, keptInBatch[b]);
    staticEmpty = false;
  }
  UseShadowProgram(programs.shadowPiece, lightViewProjection);
  glUniform1i(Uniform(programs.shadowPiece, "uPieceTransforms"), 2);
  const ViewVolume sun = ViewVolume::Of(lightViewProjection);
  for (GlPieceSet& set : pieceSets) {
    set.inStaticLayer = false;
    if (!set.drawnThisFrame) {
      std::fill(set.inStaticShadow.begin(), set.inStaticShadow.end(), std::uint8_t{0});
      continue;
    }
    // Every visible piece at rest joins the layer; the rest wait in the moving layer.
    for (std::uint32_t i = 0; i < set.pieceCount; ++i)
      set.inStaticShadow[i] = set.lastVisible[i] && frameNumber - set.changedAt[i] >= kRestFrames;
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, set.transforms);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(set.shadowVao);
    UpdatePieceList(set, set.inKeptShadow, [&](std::uint32_t piece) {
      return set.inStaticShadow[piece] != 0 && sun.MaySee(set.worldSpheres[piece]);
    });
    for (std::size_t g = 0; g < set.groups.size(); ++g) {
      GlPieceSet::Group& group = set.groups[g];
      group.castAtStaticBuild = CastsShadow(MaterialOf(group.material));
      if (group.castAtStaticBuild && DrawPieceList(set.inKeptShadow, g, stats.drawCalls) > 0)
        staticEmpty = false;
    }
    // Pieces of materials that cast no shadow count as kept too, so that a material that starts
    // casting (or a set that leaves the frame) is noticed.
    set.inStaticLayer = std::find(set.inStaticShadow.begin(), set.inStaticShadow.end(), std::uint8_t{1}) !=
                        set.inStaticShadow.end();
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  staticLightViewProjection = lightViewProjection;
  staticBuiltAt = frameNumber;
  staticValid = true;
}

// Both shadow programs draw from the sun's view.
void GlRenderer::State::UseShadowProgram(GLuint program, const glm::mat4& lightViewProjection) {
  glUseProgram(program);
  glUniformMatrix4fv(Uniform(program, "uLightViewProjection"), 1, GL_FALSE,
                     glm::value_ptr(lightViewProjection));
}

void GlRenderer::State::DrawMovingShadowCasters(const glm::mat4& lightViewProjection) {
  UseShadowProgram(programs.shadow, lightViewProjection);
  for (std::size_t b = 0; b < batched.batches.size(); ++b) {
    const DrawBatch& batch = batched.batches[b];
    if (CastsShadow(MaterialOf(batch.material)))
      DrawShadowItems(batch, keptInBatch[b], batch.count - keptInBatch[b]);
  }
  UseShadowProgram(programs.shadowPiece, lightViewProjection);
  glUniform1i(Uniform(programs.shadowPiece, "uPieceTransforms"), 2);
  for (GlPieceSet& set : pieceSets) {
    if (!set.drawnThisFrame || set.castingOverKept == 0) continue;
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, set.transforms);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(set.shadowVao);
    for (std::size_t g = 0; g < set.groups.size(); ++g)
      if (CastsShadow(MaterialOf(set.groups[g].material)))
        DrawPieceList(set.overKeptShadow, g, stats.drawCalls);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void GlRenderer::State::DrawSky(const FrameDescription& frame, const glm::mat4& viewProjection) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  const GLuint p = programs.sky;
  glUseProgram(p);
  glUniformMatrix4fv(Uniform(p, "uInverseViewProjection"), 1, GL_FALSE,
                     glm::value_ptr(glm::inverse(viewProjection)));
  glUniform3fv(Uniform(p, "uZenith"), 1, glm::value_ptr(frame.sky.zenith));
  glUniform3fv(Uniform(p, "uHorizon"), 1, glm::value_ptr(frame.sky.horizon));
  glUniform3fv(Uniform(p, "uBelow"), 1, glm::value_ptr(frame.sky.below));
  const glm::vec3 toLight = -glm::normalize(frame.light.direction);
  glUniform3fv(Uniform(p, "uToLight"), 1, glm::value_ptr(toLight));
  const glm::vec3 sun = frame.light.color * frame.light.intensity;
  glUniform3fv(Uniform(p, "uLightColor"), 1, glm::value_ptr(sun));
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

void GlRenderer::State::SetLitUniforms(GLuint p, const FrameDescription& frame,
                                       const glm::mat4& viewProjection,
                                       const glm::mat4& lightViewProjection) {
  glUseProgram(p);
  glUniformMatrix4fv(Uniform(p, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniformMatrix4fv(Uniform(p, "uLightViewProjection"), 1, GL_FALSE, glm::value_ptr(lightViewProjection));
  const glm::vec3 toLight = -glm::normalize(frame.light.direction);
  glUniform3fv(Uniform(p, "uToLight"), 1, glm::value_ptr(toLight));
  const glm::vec3 sun = frame.light.color * frame.light.intensity;
  glUniform3fv(Uniform(p, "uLightColor"), 1, glm::value_ptr(sun));
  const glm::vec3 sky = frame.ambient.sky * frame.ambient.intensity,
                  ground = frame.ambient.ground * frame.ambient.intensity;
  glUniform3fv(Uniform(p, "uSkyAmbient"), 1, glm::value_ptr(sky));
  glUniform3fv(Uniform(p, "uGroundAmbient"), 1, glm::value_ptr(ground));
  glUniform3fv(Uniform(p, "uCameraPosition"), 1, glm::value_ptr(frame.camera.position));
  glUniform3fv(Uniform(p, "uFogColor"), 1, glm::value_ptr(frame.sky.horizon));
  const glm::vec2 fogRange =
      frame.sky.fog ? glm::vec2(frame.sky.fogStart, frame.sky.fogEnd) : glm::vec2(1e9f, 2e9f);
  glUniform2fv(Uniform(p, "uFogRange"), 1, glm::value_ptr(fogRange));
  glUniform1i(Uniform(p, "uShadows"), frame.light.shadows ? 1 : 0);
  glUniform1f(Uniform(p, "uShadowTexel"), 1.f / config.shadowMapSize);
  glUniform1i(Uniform(p, "uTexture"), 0);
  glUniform1i(Uniform(p, "uShadowMap"), 1);
  const GLint pieceTransforms = Uniform(p, "uPieceTransforms");
  if (pieceTransforms >= 0) glUniform1i(pieceTransforms, 2);
  BindShadowMap(sampledShadow);
}

// The lit programs read the shadow map from texture unit 1.
void GlRenderer::State::BindShadowMap(GLuint texture) {
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, texture);
  glActiveTexture(GL_TEXTURE0);
}

void GlRenderer::State::DrawItems(const FrameDescription& frame, const glm::mat4& viewProjection,
                                  const glm::mat4& lightViewProjection, bool transparent) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  if (transparent) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
  } else {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  const GLuint p = programs.lit;
  SetLitUniforms(p, frame, viewProjection, lightViewProjection);
  const GLint colorLocation = Uniform(p, "uColor"), emissiveLocation = Uniform(p, "uEmissive"),
              unlitLocation = Uniform(p, "uUnlit");
  // Draws `count` of the batch's items from its `skip`-th.
  const auto draw = [&](const DrawBatch& batch, std::uint32_t skip, std::uint32_t count) {
    if (count == 0) return;
    const Material& material = MaterialOf(batch.material);
    const GlMesh& mesh = MeshOf(batch.mesh);
    glUniform4fv(colorLocation, 1, glm::value_ptr(material.color));
    glUniform3fv(emissiveLocation, 1, glm::value_ptr(material.emissive));
    glUniform1i(unlitLocation, material.unlit ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, TextureOf(material.texture));
    glBindVertexArray(mesh.vao);
    BindInstanceAttributes(instanceBuffer, batch.first + skip);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, count);
    ++stats.drawCalls;
  };
  const auto isTransparent = [&](const DrawBatch& batch) { return Blends(MaterialOf(batch.material)); };
  if (!transparent && movingDrawnNow) {
    // The driver may still be rasterising this frame's moving casters, and a draw reading the map
    // waits for them. Items none of their shadows can reach read the kept layer (the same depths
    // there) and go first; the rest follow once the driver has had that long.
    BindShadowMap(staticShadowDepth);
    for (std::size_t b = 0; b < batched.batches.size(); ++b)
      if (!isTransparent(batched.batches[b])) {
        draw(batched.batches[b], 0, unreachedInBatch[b]);
        stats.itemsBeforeMovingShadow += static_cast<int>(unreachedInBatch[b]);
      }
    BindShadowMap(shadowDepth);
    for (std::size_t b = 0; b < batched.batches.size(); ++b) {
      const DrawBatch& batch = batched.batches[b];
      if (!isTransparent(batch)) draw(batch, unreachedInBatch[b], batch.count - unreachedInBatch[b]);
    }
  } else {
    for (const DrawBatch& batch : batched.batches)
      if (isTransparent(batch) == transparent) draw(batch, 0, batch.count);
  }
  // The pieces come last, so that the shadow passes and the items give the hidden pieces' search
  // time to finish.
  if (!transparent) FinishFindingHiddenPieces();
  if (!frame.pieceSets.empty()) {
    SetLitUniforms(programs.litPiece, frame, viewProjection, lightViewProjection);
    DrawPieceSets(frame, viewProjection, transparent);
  }
}

void GlRenderer::State::StartFindingHiddenPieces(const glm::mat4& viewProjection, glm::ivec2 viewport) {
  hiddenPiecesViewProjection = viewProjection;
  hiddenPiecesViewport = viewport;
  if (hiddenPiecesJob)
    hiddenPiecesJob->Start();
  else
    FindHiddenPieces(viewProjection, viewport);
}

void GlRenderer::State::FinishFindingHiddenPieces() {
  if (hiddenPiecesJob) hiddenPiecesJob->Wait();
  stats.piecesHidden = piecesHidden;
  stats.pieceTrianglesHidden = trianglesHidden;
}

namespace {

// The plane through three corners on screen (x, y and 1/w, in double: thin triangles make the
// slopes large); none when they span too little to trust it. Returns twice their area on screen,
// positive when they turn counter-clockwise (as GL's front faces).
double FitDepthPlane(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, double u0, double u1, double u2,
                     DepthPlane& plane, bool& fitted) {
  const glm::dvec2 d1 = glm::dvec2(p1) - glm::dvec2(p0), d2 = glm::dvec2(p2) - glm::dvec2(p0);
  const double twiceArea = d1.x * d2.y - d2.x * d1.y;
  const double du1 = u1 - u0, du2 = u2 - u0;
  fitted = twiceArea > 1e-6;
  if (fitted) {
    plane.a = static_cast<float>((du1 * d2.y - du2 * d1.y) / twiceArea);
    plane.b = static_cast<float>((d1.x * du2 - d2.x * du1) / twiceArea);
    plane.x0 = p0.x, plane.y0 = p0.y, plane.u0 = static_cast<float>(u0);
  }
  return twiceArea;
}

// The share of its own nearness a piece or triangle, nearest at `nearest`, must lie behind the cover
// to count as hidden: by more than the depth buffer's steps at that distance can blur, 0.2 % and
// 0.01 of its nearest distance, so at least as much wherever it is farther.
float HiddenBehindFactor(float nearest) {
  return 1.f - 0.002f - 0.01f / nearest;
}

}  // namespace

void GlRenderer::State::FindHiddenPieces(const glm::mat4& viewProjection, glm::ivec2 viewport) {
  // Unchanged camera, output and pieces hide the same pieces as last frame.
  bool same = occlusionValid && viewport == occlusionSize && viewProjection == occlusionViewProjection;
  for (const GlPieceSet& set : pieceSets)
    if (set.drawnThisFrame != set.inOcclusion || (set.drawnThisFrame && set.changedThisFrame)) same = false;
  if (same) return;
  occlusionValid = true;
  occlusionSize = viewport;
  occlusionViewProjection = viewProjection;
  occlusion.Reset(viewport);
  occlusionCandidates.clear();
  occlusionOutlines.clear();
  occlusionPlanes.clear();
  occlusionCorners.clear();
  occlusionCornerNearness.clear();
  const glm::vec2 halfViewport = glm::vec2(viewport) * 0.5f;
  // Every piece in view gets its outline on screen, between its nearest and farthest corner; the
  // opaque closed convex ones cover theirs at their farthest, then each piece is tested against
  // what they cover. A piece is never hidden by itself: it covers at its farthest, and is tested
  // at its nearest.
  for (std::uint32_t s = 0; s < pieceSets.size(); ++s) {
    GlPieceSet& set = pieceSets[s];
    std::fill(set.hidden.begin(), set.hidden.end(), std::uint8_t{0});
    std::fill(set.unseenTriangles.begin(), set.unseenTriangles.end(), std::uint8_t{0});
    set.unseenChanged = true;
    set.inOcclusion = set.drawnThisFrame;
    if (!set.drawnThisFrame) continue;
    for (const GlPieceSet::Group& group : set.groups) {
      const bool opaque = !Blends(MaterialOf(group.material));
      for (std::uint32_t slot = group.firstSlot; slot < group.firstSlot + group.slotCount; ++slot) {
        const std::uint32_t piece = set.slots[slot].piece;
        if (!set.lastVisible[piece] || !cameraVolume.MaySee(set.worldSpheres[piece])) continue;
        const glm::mat4 toClip = viewProjection * set.lastWorlds[piece];
        float nearest = std::numeric_limits<float>::infinity(), farthest = 0.f;
        bool beforeEye = true, beforeFarPlane = true;
        occlusionPoints.clear();
        occlusionNearness.clear();
        for (std::uint32_t c = set.cornerFirst[piece]; c < set.cornerFirst[piece + 1] && beforeEye; ++c) {
          const glm::vec4 clip = toClip * glm::vec4(set.corners[c], 1.f);
          beforeEye = clip.w > 1e-4f && clip.z >= -clip.w;
          beforeFarPlane = beforeFarPlane && clip.z <= clip.w;
          occlusionPoints.push_back((glm::vec2(clip) / clip.w + 1.f) * halfViewport);
          occlusionNearness.push_back(1.f / clip.w);
          nearest = std::min(nearest, clip.w);
          farthest = std::max(farthest, clip.w);
        }
        if (!beforeEye) continue;  // reaching past the near plane: always drawn
        MarkFacingAway(set, set.slots[slot]);
        OcclusionBuffer::Outline(occlusionPoints, occlusionOutline);
        if (occlusionOutline.size() < 3) continue;
        // Cut off by the far plane, it would cover less than its outline.
        const bool hides = opaque && set.solid[piece] && beforeFarPlane;
        const auto firstPlane = static_cast<std::uint32_t>(occlusionPlanes.size());
        occlusionTestPlanes.clear();
        if (set.solid[piece]) AddFacePlanes(set, piece, 1.f / farthest);
        const auto coverPlanes = static_cast<std::uint32_t>(occlusionPlanes.size()) - firstPlane;
        occlusionPlanes.insert(occlusionPlanes.end(), occlusionTestPlanes.begin(), occlusionTestPlanes.end());
        occlusionCandidates.push_back({s, piece, slot, static_cast<std::uint32_t>(occlusionOutlines.size()),
                                       static_cast<std::uint32_t>(occlusionOutline.size()),
                                       static_cast<std::uint32_t>(occlusionCorners.size()), firstPlane,
                                       coverPlanes, static_cast<std::uint32_t>(occlusionTestPlanes.size()),
                                       nearest, farthest, hides});
        occlusionOutlines.insert(occlusionOutlines.end(), occlusionOutline.begin(), occlusionOutline.end());
        occlusionCorners.insert(occlusionCorners.end(), occlusionPoints.begin(), occlusionPoints.end());
        occlusionCornerNearness.insert(occlusionCornerNearness.end(), occlusionNearness.begin(),
                                       occlusionNearness.end());
      }
    }
  }

  // Nearest first: whatever can hide a piece has its farthest point nearer than the piece's
  // nearest, so it has been drawn into the buffer by the time the piece is tested. A hidden
  // piece adds nothing the buffer does not already hold nearer.
  std::sort(occlusionCandidates.begin(), occlusionCandidates.end(),
            [](const OcclusionCandidate& a, const OcclusionCandidate& b) { return a.nearest < b.nearest; });
  piecesHidden = 0;
  trianglesHidden = 0;
  for (const OcclusionCandidate& c : occlusionCandidates) {
    const std::span<const glm::vec2> outline(occlusionOutlines.data() + c.firstPoint, c.pointCount);
    const std::span<const DepthPlane> cover(occlusionPlanes.data() + c.firstPlane, c.coverPlanes),
        facing(occlusionPlanes.data() + c.firstPlane + c.coverPlanes, c.testPlanes);
    if (occlusion.Hides(outline, c.nearest, facing, HiddenBehindFactor(c.nearest))) {
      pieceSets[c.set].hidden[c.piece] = 1;
      ++piecesHidden;
    } else if (c.hides) {
      occlusion.AddOccluder(outline, c.farthest, cover);
    }
  }

  // A second look, once everything that shows has covered what it covers, half of it on a thread
  // of its own.
  if (secondLookJob) {
    secondLookJob->Start();
    SecondLook(0, 2, piecesHidden, trianglesHidden);
    secondLookJob->Wait();
    piecesHidden += secondLookHidden;
    trianglesHidden += secondLookTriangles;
  } else {
    SecondLook(0, 1, piecesHidden, trianglesHidden);
  }
}

void GlRenderer::State::SecondLook(std::uint32_t part, std::uint32_t parts, int& hidden, int& triangles) {
  // Each piece that shows, and then each of its triangles facing the eye, may be wholly behind
  // pieces that came later in the order. Sure all the same: at each pixel centre the nearest piece
  // of the buffer is never found hidden there (its own cover is no nearer than itself), so
  // whatever is found hidden there lies behind a piece that is drawn.
  for (std::size_t i = part; i < occlusionCandidates.size(); i += parts) {
    const OcclusionCandidate& c = occlusionCandidates[i];
    GlPieceSet& set = pieceSets[c.set];
    if (set.hidden[c.piece]) continue;
    const std::span<const glm::vec2> outline(occlusionOutlines.data() + c.firstPoint, c.pointCount);
    const std::span<const DepthPlane> facing(occlusionPlanes.data() + c.firstPlane + c.coverPlanes,
                                             c.testPlanes);
    if (occlusion.Hides(outline, c.nearest, facing, HiddenBehindFactor(c.nearest))) {
      set.hidden[c.piece] = 1;
      ++hidden;
    } else {
      triangles += LeaveOutHiddenTriangles(set, c);
    }
  }
}

int GlRenderer::State::LeaveOutHiddenTriangles(GlPieceSet& set, const OcclusionCandidate& c) {
  int left = 0;
  const GlPieceSet::Slot& slot = set.slots[c.slot];
  const std::uint32_t* corner = set.triangleCorners.data() + slot.firstIndex;
  std::uint8_t* unseen = set.unseenTriangles.data() + slot.firstIndex / 3;
  const glm::vec2* points = occlusionCorners.data() + c.firstCorner;
  const float* nearness = occlusionCornerNearness.data() + c.firstCorner;
  for (std::uint32_t t = 0; t < slot.indexCount / 3; ++t, corner += 3) {
    if (unseen[t]) continue;
    const std::array<glm::vec2, 3> outline{points[corner[0]], points[corner[1]], points[corner[2]]};
    const float u0 = nearness[corner[0]], u1 = nearness[corner[1]], u2 = nearness[corner[2]];
    DepthPlane plane;
    bool fitted = false;
    // Facing the eye by less than a float's width: left to GL.
    const double twiceArea = FitDepthPlane(outline[0], outline[1], outline[2], u0, u1, u2, plane, fitted);
    if (!(twiceArea > 0.0)) continue;
    const float nearest = 1.f / std::max({u0, u1, u2});
    const std::span<const DepthPlane> facing(&plane, twiceArea > 1.0 ? 1 : 0);
    if (occlusion.Hides(outline, nearest, facing, HiddenBehindFactor(nearest)) ||
        occlusion.ReachesNothing(outline)) {
      unseen[t] = 1;
      ++left;
    }
  }
  return left;
}

void GlRenderer::State::MarkFacingAway(GlPieceSet& set, const GlPieceSet::Slot& slot) const {
  // Turning clockwise on screen by more than a tenth of a pixel at each corner could move it (our
  // projection against GL's, and its snapping to the sub-pixel grid): GL culls it too, so leaving
  // it out changes no pixel. Twice the area changes by at most that times the perimeter (taken
  // along the axes, which is no shorter).
  const std::uint32_t* corner = set.triangleCorners.data() + slot.firstIndex;
  std::uint8_t* away = set.unseenTriangles.data() + slot.firstIndex / 3;
  for (std::uint32_t t = 0; t < slot.indexCount / 3; ++t, corner += 3) {
    const glm::vec2 a = occlusionPoints[corner[0]], b = occlusionPoints[corner[1]],
                    c = occlusionPoints[corner[2]];
    const glm::vec2 ab = b - a, ac = c - a, bc = c - b;
    const float twiceArea = ab.x * ac.y - ac.x * ab.y;
    const float perimeter =
        std::abs(ab.x) + std::abs(ab.y) + std::abs(ac.x) + std::abs(ac.y) + std::abs(bc.x) + std::abs(bc.y);
    away[t] = twiceArea < -0.1f * perimeter ? 1 : 0;
  }
}

void GlRenderer::State::AddFacePlanes(const GlPieceSet& set, std::uint32_t piece, float farthestNearness) {
  // Faces turning counter-clockwise draw; a face seen so nearly edge-on that its slopes are not to
  // be trusted covers at the piece's farthest corner, and does not say how near the piece may be.
  for (std::uint32_t f = set.planeFirst[piece]; f < set.planeFirst[piece + 1]; ++f) {
    const std::uint32_t* corner = set.planeCorners.data() + 3 * f;
    DepthPlane plane{0.f, 0.f, 0.f, 0.f, farthestNearness};
    bool fitted = false;
    const double twiceArea =
        FitDepthPlane(occlusionPoints[corner[0]], occlusionPoints[corner[1]], occlusionPoints[corner[2]],
                      occlusionNearness[corner[0]], occlusionNearness[corner[1]],
                      occlusionNearness[corner[2]], plane, fitted);
    if (!(twiceArea > 0.0)) continue;  // facing away (or a float's width from edge-on)
    occlusionPlanes.push_back(plane);
    if (twiceArea > 1.0) occlusionTestPlanes.push_back(plane);
  }
}

void GlRenderer::State::DrawPieceSets(const FrameDescription& frame, const glm::mat4& viewProjection,
                                      bool transparent) {
  const ViewVolume view = ViewVolume::Of(viewProjection);
  const GLuint p = programs.litPiece;
  const GLint colorLocation = Uniform(p, "uColor"), emissiveLocation = Uniform(p, "uEmissive"),
              unlitLocation = Uniform(p, "uUnlit");
  for (const PieceSetDraw& draw : frame.pieceSets) {
    GlPieceSet* set = PieceSetOf(draw.set);
    if (!set || !set->drawnThisFrame) continue;
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, set->transforms);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(set->vao);
    if (!transparent)  // the opaque pass comes first each frame and packs for both
      UpdatePieceList(*set, set->inView, [&](std::uint32_t piece) {
        return draw.visible[piece] != 0 && !set->hidden[piece] && view.MaySee(set->worldSpheres[piece]);
      });
    for (std::size_t g = 0; g < set->groups.size(); ++g) {
      const Material& material = MaterialOf(set->groups[g].material);
      if (Blends(material) != transparent) continue;
      glUniform4fv(colorLocation, 1, glm::value_ptr(material.color));
      glUniform3fv(emissiveLocation, 1, glm::value_ptr(material.emissive));
      glUniform1i(unlitLocation, material.unlit ? 1 : 0);
      glBindTexture(GL_TEXTURE_2D, TextureOf(material.texture));
      stats.pieces += DrawPieceList(set->inView, g, stats.drawCalls);
    }
  }
}

void GlRenderer::State::DrawOutlines(const glm::mat4& viewProjection, const ScreenFit& fit) {
  std::vector<std::uint32_t> outlined;
  for (std::uint32_t i = 0; i < batched.ordered.size(); ++i)
    if (batched.ordered[i]->outlined) outlined.push_back(i);
  stats.outlined = static_cast<int>(outlined.size());
  if (outlined.empty()) return;

  // Mark the outlined items' own pixels, then draw the pushed-out hulls only where not marked:
  // what is left is the rim.
  glEnable(GL_STENCIL_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  const GLuint p = programs.outline;
  glUseProgram(p);
  glUniformMatrix4fv(Uniform(p, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
  const glm::vec2 pixelsToClip = 2.f / glm::vec2(fit.size);
  glUniform2fv(Uniform(p, "uPixelsToClip"), 1, glm::value_ptr(pixelsToClip));
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 0) {
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glStencilFunc(GL_ALWAYS, 1, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
      glDisable(GL_BLEND);
    } else {
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    for (std::uint32_t index : outlined) {
      const DrawItem& item = *batched.ordered[index];
      const GlMesh& mesh = MeshOf(item.mesh);
      const glm::vec3 center = mesh.bounds.Center();
      glUniform3fv(Uniform(p, "uMeshCenter"), 1, glm::value_ptr(center));
      glUniform1f(Uniform(p, "uWidthPixels"), pass == 0 ? 0.f : item.outlineWidth * fit.scale);
      glUniform4fv(Uniform(p, "uColor"), 1, glm::value_ptr(item.outlineColor));
      glBindVertexArray(mesh.vao);
      BindInstanceAttributes(instanceBuffer, index);
      glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, 1);
      ++stats.drawCalls;
    }
  }
  glDisable(GL_STENCIL_TEST);
}

void GlRenderer::State::DrawParticles(const FrameDescription& frame, const glm::mat4& viewProjection) {
  std::size_t total = 0;
  for (const ParticleBatch& batch : frame.particles) total += batch.particles.size();
  stats.particles = static_cast<int>(total);
  if (total == 0) return;
  particleData.resize(total * kParticleFloats);
  float* out = particleData.data();
  for (const ParticleBatch& batch : frame.particles)
    for (const Particle& particle : batch.particles) {
      const float v[kParticleFloats] = {particle.position.x, particle.position.y, particle.position.z,
                                        particle.size,       particle.color.r,    particle.color.g,
                                        particle.color.b,    particle.color.a};
      std::memcpy(out, v, sizeof v);
      out += kParticleFloats;
    }
  glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
  glBufferData(GL_ARRAY_BUFFER, particleData.size() * sizeof(float), particleData.data(), GL_STREAM_DRAW);

  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  const GLuint p = programs.particle;
  glUseProgram(p);
  glUniformMatrix4fv(Uniform(p, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
  const glm::vec3 right = frame.camera.Right(), up = frame.camera.Up();
  glUniform3fv(Uniform(p, "uCameraRight"), 1, glm::value_ptr(right));
  glUniform3fv(Uniform(p, "uCameraUp"), 1, glm::value_ptr(up));
  glBindVertexArray(particleVao);
  std::size_t first = 0;
  for (const ParticleBatch& batch : frame.particles) {
    if (batch.particles.empty()) continue;
    if (batch.additive)
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (GLuint loc : {0u, 1u})
      glVertexAttribPointer(
          loc, 4, GL_FLOAT, GL_FALSE, kParticleFloats * sizeof(float),
          reinterpret_cast<const void*>((first * kParticleFloats + loc * 4) * sizeof(float)));
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(batch.particles.size()));
    ++stats.drawCalls;
    first += batch.particles.size();
  }
}

void GlRenderer::State::DrawUi(const UiDrawList& ui, glm::vec2 logicalSize) {
  stats.uiTriangles = static_cast<int>(ui.TriangleCount());
  stats.uiCommands = static_cast<int>(ui.Commands().size());
  if (ui.Indices().empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  const GLuint p = programs.ui;
  glUseProgram(p);
  glUniform2f(Uniform(p, "uLogicalSize"), logicalSize.x, logicalSize.y);
  glUniform1i(Uniform(p, "uTexture"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, ui.Vertices().size() * sizeof(UiVertex), ui.Vertices().data(),
               GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIndexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, ui.Indices().size() * sizeof(std::uint32_t), ui.Indices().data(),
               GL_STREAM_DRAW);
  for (const UiDrawCommand& command : ui.Commands()) {
    glBindTexture(GL_TEXTURE_2D, TextureOf(command.texture));
    glDrawElements(GL_TRIANGLES, command.indexCount, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(command.firstIndex * sizeof(std::uint32_t)));
    ++stats.drawCalls;
  }
}

}  // namespace gf::engine
