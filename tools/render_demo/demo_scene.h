#pragma once
// The render demo's content, shared by the demo program, the screenshot test and the benchmark:
// a lit tower of boxes on a ground plane, a spark burst and a game-like UI.
#include <string>
#include <vector>

#include "engine/render/font.h"
#include "engine/render/frame_description.h"
#include "engine/render/renderer.h"

namespace gf::demo {

struct DemoOptions {
  int towerColumns = 4;  // boxes along x and z per floor
  int towerFloors = 12;
  float fillAmount = 0.4f;  // the unlock bar and the gun picture
  std::string spritePath;   // a PNG for the gun picture; empty: drawn in code
};

struct DemoContent {
  engine::FontSet fonts;
  engine::MeshHandle box, ground, cylinder;
  std::vector<engine::MaterialHandle> floorMaterials;
  engine::MaterialHandle groundMaterial, accentMaterial;
  engine::TextureHandle gunSprite;
  DemoOptions options;
};

// Where the demo UI puts things, so tests can find them on a 1080x1920 capture.
struct DemoLayout {
  static constexpr float barLeft = 200.f, barRight = 880.f, barBottom = 420.f, barTop = 464.f;
  static constexpr glm::vec3 testBoxCenter{-8.f, 1.5f, -10.f};  // a lone 3-unit box in front of the tower
};

engine::RenderResult<DemoContent> LoadDemoContent(engine::Renderer& renderer, const DemoOptions& options);
// A pistol-like badge drawn in code (RGBA, transparent background).
engine::Bitmap MakeGunIconImage(int size);
// The frame at `time` seconds (the particle burst and a slow camera sway move with time).
void BuildDemoFrame(const DemoContent& content, float time, engine::FrameDescription& frame);
// Only the 3D part: `columns` x `columns` x `floors` boxes (the benchmark's 3,000 pieces).
void AddTower(const DemoContent& content, int columns, int floors, engine::FrameDescription& frame);
void AddDemoUi(const DemoContent& content, float time, engine::UiDrawList& ui);

}  // namespace gf::demo
