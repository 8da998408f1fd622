#pragma once
// Everything one frame shows. The component layer fills it each frame; a renderer draws it.
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "engine/render/camera_view.h"
#include "engine/render/render_handles.h"
#include "engine/render/screen_fit.h"
#include "engine/render/ui_draw_list.h"

namespace gf::engine {

struct DrawItem {
  MeshHandle mesh;
  MaterialHandle material;
  glm::mat4 world{1.f};
  bool outlined = false;  // the highlighter: a coloured rim round the item's silhouette
  glm::vec4 outlineColor{1.f, 0.78f, 0.1f, 1.f};
  float outlineWidth = 8.f;  // logical pixels
};

// One frame of a piece set (Renderer::CreatePieceSet): where each piece is, in the order the set
// was made, and which pieces show. Hidden pieces cost nothing to draw.
struct PieceSetDraw {
  PieceSetHandle set;
  std::vector<glm::mat4> worlds;      // one per piece
  std::vector<std::uint8_t> visible;  // one per piece; 0: not drawn
};

struct DirectionalLight {
  glm::vec3 direction{-0.35f, -0.8f, 0.5f};  // the way the light travels (normalised by the renderer)
  glm::vec3 color{1.f, 0.95f, 0.85f};
  float intensity = 1.f;
  bool shadows = true;
  // The sphere that the shadow map covers: put it round what the camera sees.
  glm::vec3 shadowCenter{0.f};
  float shadowRadius = 30.f;
};

// Hemisphere ambient: faces looking up get `sky`, faces looking down `ground`, sides a blend.
struct AmbientLight {
  glm::vec3 sky{0.52f, 0.62f, 0.78f};
  glm::vec3 ground{0.42f, 0.38f, 0.34f};
  float intensity = 0.9f;
};

// Background gradient by view direction; fog fades distant surfaces into the horizon colour.
struct SkyAndFog {
  glm::vec3 zenith{0.24f, 0.50f, 0.86f};
  glm::vec3 horizon{0.78f, 0.88f, 0.96f};
  glm::vec3 below{0.62f, 0.70f, 0.78f};
  bool fog = true;
  float fogStart = 60.f;  // world units from the camera
  float fogEnd = 260.f;
};

struct Particle {
  glm::vec3 position{0.f};
  float size = 0.2f;  // world units across
  glm::vec4 color{1.f};
};

// Camera-facing soft discs, drawn after the opaque scene without depth writes.
struct ParticleBatch {
  std::vector<Particle> particles{};
  bool additive = false;  // glows (sparks, muzzle flash) add light; smoke and debris blend
};

struct FrameDescription {
  CameraView camera;
  DirectionalLight light;
  AmbientLight ambient;
  SkyAndFog sky;
  std::vector<DrawItem> items;
  std::vector<PieceSetDraw> pieceSets;
  std::vector<ParticleBatch> particles;
  UiDrawList ui;
  glm::vec4 clearColor{0.05f, 0.05f, 0.07f, 1.f};  // the letterbox bars
  // The logical screen the camera and the UI are laid out on (the engine's screen size); the
  // output shows it whole, letterboxed.
  glm::vec2 logicalSize = kLogicalScreenSize;
};

}  // namespace gf::engine
