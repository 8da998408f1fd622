#include "engine/app/scene_presenter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/hierarchy_order.h"
#include "engine/core/live_components.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/fx/outline.h"
#include "engine/fx/particle_system.h"
#include "engine/render/mesh_batch.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_assets.h"
#include "engine/render/sun_light.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_tree.h"

namespace gf::engine {

namespace {

constexpr float kDebugLineWidth = 0.04f;  // world units across

// The nearest Outline that is on, at or above `object`.
const Outline* OutlineOver(const SceneObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    const Outline* outline = t->object().Find<Outline>();
    if (outline && outline->isOn()) return outline;
  }
  return nullptr;
}

TextStyle StyleFor(const Label& label) {
  TextStyle style;
  style.size = label.fontSize;
  style.color = label.DrawColor().ToVec4();
  style.bold = label.bold;
  style.rich = label.richText();
  style.wrap = label.wrap;
  const int a = static_cast<int>(label.alignment);
  style.alignX = std::array{TextAlignX::Left, TextAlignX::Center, TextAlignX::Right}[a % 3];
  style.alignY = std::array{TextAlignY::Top, TextAlignY::Middle, TextAlignY::Bottom}[a / 3];
  return style;
}

// Everything that shapes a world label's mesh.
std::string WorldLabelKey(const Label& label, const UiElement& element, bool boldFace) {
  const glm::u8vec4 c = ToColor8(label.DrawColor().ToVec4());
  std::string key = label.text;
  key += '\x1f';
  for (float v :
       {label.fontSize, element.rect.min.x, element.rect.min.y, element.rect.max.x, element.rect.max.y,
        element.canvas->worldSize.x, element.canvas->worldSize.y, element.canvas->pixelsPerUnit})
    key += std::to_string(v) + ',';
  for (int v : {int(label.bold), int(label.richText()), int(label.wrap), int(label.alignment), int(boldFace),
                int(c.r), int(c.g), int(c.b), int(c.a)})
    key += std::to_string(v) + ',';
  return key;
}

// The sprite's picture centred in `rect` at its own aspect ratio.
ScreenRect FitAspect(const ScreenRect& rect, const Sprite& sprite) {
  const glm::vec2 size = rect.Size();
  if (sprite.width <= 0 || sprite.height <= 0 || size.x <= 0.f || size.y <= 0.f) return rect;
  const float aspect = static_cast<float>(sprite.width) / static_cast<float>(sprite.height);
  const glm::vec2 fitted =
      size.x / size.y > aspect ? glm::vec2(size.y * aspect, size.y) : glm::vec2(size.x, size.x / aspect);
  return ScreenRect::FromCenter(rect.Center(), fitted);
}

}  // namespace

ScenePresenter::ScenePresenter(Renderer& renderer) : renderer_(renderer) {}

void ScenePresenter::Present(Engine& engine, FrameDescription& frame) {
  Fill(engine, frame);
  renderer_.RenderFrame(frame);
}

void ScenePresenter::Fill(Engine& engine, FrameDescription& frame) {
  frame.items.clear();
  frame.particles.clear();
  // Piece sets keep their lists from frame to frame (thousands of matrices); FillMeshBatches
  // trims what it did not use.
  frame.ui.Clear();
  frame.logicalSize = glm::vec2(engine.screenSize());
  stats_ = {};
  const Scene* scene = engine.activeScene();
  if (!scene) {
    frame.pieceSets.clear();
    return;
  }
  FillCamera(engine, frame);
  const bool anyOutline = !LiveComponents<Outline>(*scene).empty();
  FillMeshBatches(engine, *scene, anyOutline, frame);
  FillMeshes(engine, *scene, anyOutline, frame);
  FillParticles(*scene, frame);
  if (engine.debugDraw()) FillDebugLines(engine, frame);
  FillWorldImages(*scene, frame);
  FillWorldLabels(engine, *scene, frame);
  FillUi(engine, *scene, frame);
}

void ScenePresenter::FillCamera(Engine& engine, FrameDescription& frame) {
  const Camera* camera = Camera::Main(engine);
  if (!camera) {
    frame.camera = CameraView{};
    return;
  }
  const Transform& t = camera->transform();
  frame.camera.position = t.position();
  frame.camera.rotation = t.rotation();
  frame.camera.verticalFovDegrees = camera->fieldOfView;
  frame.camera.nearPlane = camera->nearClip;
  frame.camera.farPlane = camera->farClip;
  if (camera->clear == CameraClear::SolidColor) {
    const glm::vec3 c(camera->backgroundColor.r, camera->backgroundColor.g, camera->backgroundColor.b);
    frame.sky.zenith = frame.sky.horizon = frame.sky.below = c;
  } else {
    frame.sky = SkyAndFog{};
  }

  frame.light = DirectionalLight{};
  // The first live sun in scene order (the live list is in the order they came live).
  const SunLight* sun = nullptr;
  for (const SunLight* s : LiveComponents<SunLight>(*engine.activeScene()))
    if (!sun || ComesBeforeInHierarchy(*s, *sun)) sun = s;
  if (sun) {
    frame.light.direction = sun->transform().forward();
    frame.light.color = {sun->color.r, sun->color.g, sun->color.b};
    frame.light.intensity = sun->intensity;
    frame.light.shadows = sun->shadows;
  }

  // The shadow map covers a sphere round the point the camera looks at: where its view meets
  // the ground, or a set distance ahead when it looks up. Its radius spans the view's height
  // there, so the whole visible scene near that point casts and receives shadows. A building the
  // camera looks at takes it over (FitShadowToBuildings), so that it stays put.
  const glm::vec3 forward = frame.camera.Forward();
  float distance = 30.f;
  if (forward.y < -0.05f) distance = -frame.camera.position.y / forward.y;
  distance = std::clamp(distance, 8.f, 90.f);
  const float halfHeight = distance * std::tan(glm::radians(frame.camera.verticalFovDegrees) * 0.5f);
  frame.light.shadowCenter = frame.camera.position + forward * distance;
  // The radius goes in 10 % steps, so texels keep their size while the camera's distance changes
  // a little (a changing size would make shadow edges crawl).
  const float wanted = std::clamp(halfHeight * 1.15f, 10.f, 120.f);
  const float steps = std::ceil(std::log(wanted / 10.f) / std::log(1.1f) - 1e-4f);
  frame.light.shadowRadius = 10.f * std::pow(1.1f, steps);
}

ScenePresenter::CachedBatch ScenePresenter::MakeBatch(Engine& engine, MeshBatch& batch) {
  CachedBatch made{.owner = &batch};
  // Inactive ones too: a building's pieces wait switched off until they are freed.
  std::vector<MeshRenderer*> renderers;
  batch.object().FindAllInChildren<MeshRenderer>(renderers, /*includeInactive=*/true);
  std::vector<PieceDef> defs;
  for (MeshRenderer* renderer : renderers) {
    if (!renderer->mesh || !renderer->material || !renderer->mesh->mesh.Validate().empty()) continue;
    defs.push_back(
        {&renderer->mesh->mesh, MaterialFor(engine, renderer->material.asset, renderer->castShadows)});
    made.pieces.push_back(
        {renderer, renderer->mesh.asset.get(), renderer->material.asset.get(), renderer->castShadows});
    const Bounds placed = renderer->mesh->mesh.bounds.Transformed(renderer->transform().localToWorld());
    made.bounds.Grow(placed.min);
    made.bounds.Grow(placed.max);
  }
  if (!defs.empty()) made.set = renderer_.CreatePieceSet(defs);  // a refused set logs; all draw alone
  if (!made.set) made.pieces.clear();
  return made;
}

void ScenePresenter::FillMeshBatches(Engine& engine, const Scene& scene, bool anyOutline,
                                     FrameDescription& frame) {
  std::size_t used = 0;
  Bounds buildings;
  for (MeshBatch* batch : LiveComponents<MeshBatch>(scene)) {
    CachedBatch& cached = batches_[batch];
    if (cached.owner.get() != batch) cached = MakeBatch(engine, *batch);
    if (!cached.set) continue;
    if (!cached.bounds.IsEmpty()) {
      buildings.Grow(cached.bounds.min);
      buildings.Grow(cached.bounds.max);
    }
    if (used == frame.pieceSets.size()) frame.pieceSets.emplace_back();
    PieceSetDraw& draw = frame.pieceSets[used++];
    draw.set = cached.set;
    draw.worlds.resize(cached.pieces.size());
    draw.visible.assign(cached.pieces.size(), 0);
    for (std::size_t i = 0; i < cached.pieces.size(); ++i) {
      const BatchPiece& piece = cached.pieces[i];
      MeshRenderer* renderer = piece.renderer.get();
      if (!renderer || !renderer->IsLive()) continue;
      // Changed since the set was made, or outlined: it draws on its own.
      if (renderer->mesh.asset.get() != piece.mesh || renderer->material.asset.get() != piece.material ||
          renderer->castShadows != piece.castShadows || (anyOutline && OutlineOver(renderer->object())))
        continue;
      renderer->drawnInBatch = true;
      draw.visible[i] = 1;
      draw.worlds[i] = renderer->transform().localToWorld();
      ++stats_.batchedPieces;
    }
  }
  frame.pieceSets.resize(used);
  if (!buildings.IsEmpty()) FitShadowToBuildings(buildings, frame);
}

void ScenePresenter::FitShadowToBuildings(const Bounds& buildings, FrameDescription& frame) const {
  // The camera's own sphere (FillCamera) moves with it, and every move of the sun's view redraws
  // the kept shadow layer of the resting pieces. While the camera looks at the buildings from
  // far enough that they fill its view, a sphere round the buildings serves as well and stays put
  // as the camera circles, climbs and sinks. The margin takes in what stands round them (the
  // gates, debris on the ground by the base); the sun's view along any ray through the buildings
  // also holds the shadows they throw on the ground. Close-ups and views away from the buildings
  // keep the camera's sphere, which is smaller there and so sharper.
  constexpr float kMargin = 1.25f;
  constexpr float kCloseUp = 0.6f;  // the camera's sphere below this share of the fit: a close-up
  const glm::vec3 centre = buildings.Center();
  const float radius = glm::length(buildings.Size()) * 0.5f * kMargin;
  const float seen = frame.light.shadowRadius;
  const bool looksAtThem = glm::length(frame.light.shadowCenter - centre) <= radius;
  if (!looksAtThem || seen < radius * kCloseUp) return;
  frame.light.shadowCenter = centre;
  frame.light.shadowRadius = std::max(radius, seen);
}

void ScenePresenter::FillMeshes(Engine& engine, const Scene& scene, bool anyOutline,
                                FrameDescription& frame) {
  // The live ones: no search of the scene's thousands of objects each frame. Their order is the
  // order they came live; the renderer sorts its batches anyway.
  for (MeshRenderer* renderer : LiveComponents<MeshRenderer>(scene)) {
    if (renderer->drawnInBatch) {
      renderer->drawnInBatch = false;  // for the next frame to decide again
      continue;
    }
    if (!renderer->IsLive() || !renderer->mesh) continue;
    DrawItem item;
    item.mesh = MeshFor(renderer->mesh.asset);
    item.material = renderer->material ? MaterialFor(engine, renderer->material.asset, renderer->castShadows)
                                       : MaterialHandle{};
    if (!item.material) {
      if (!fallbackMaterial_)
        fallbackMaterial_ = renderer_.CreateMaterial({.color = {0.8f, 0.8f, 0.82f, 1.f}});
      item.material = fallbackMaterial_;
    }
    if (!item.mesh) continue;
    item.world = renderer->transform().localToWorld();
    if (anyOutline)
      if (const Outline* outline = OutlineOver(renderer->object())) {
        item.outlined = true;
        item.outlineColor = outline->color.ToVec4();
        item.outlineWidth = outline->width;
      }
    frame.items.push_back(item);
    ++stats_.meshItems;
  }
}

void ScenePresenter::FillParticles(const Scene& scene, FrameDescription& frame) {
  // Blended batches draw in frame order, so the systems showing particles go in scene order.
  std::vector<const ParticleSystem*>& systems = particleScratch_;
  systems.clear();
  for (const ParticleSystem* system : LiveComponents<ParticleSystem>(scene))
    if (system->particleCount() > 0) systems.push_back(system);
  std::sort(systems.begin(), systems.end(),
            [](const ParticleSystem* a, const ParticleSystem* b) { return ComesBeforeInHierarchy(*a, *b); });
  for (const ParticleSystem* system : systems) {
    if (system->look == ParticleLook::Cube) {
      FillParticleCubes(*system, frame);
      continue;
    }
    const glm::vec4 tint = system->material ? system->material->material.color : glm::vec4(1.f);
    ParticleBatch batch{.additive = system->additive};
    batch.particles.reserve(system->particles().size());
    for (const LiveParticle& p : system->particles())
      batch.particles.push_back({p.position, system->SizeAt(p.age, p.lifetime),
                                 system->ColorAt(p.age, p.lifetime).ToVec4() * tint});
    frame.particles.push_back(std::move(batch));
    ++stats_.particleBatches;
  }
}

void ScenePresenter::FillParticleCubes(const ParticleSystem& system, FrameDescription& frame) {
  if (!lineMesh_) lineMesh_ = renderer_.CreateMesh(MakeBox());
  const std::shared_ptr<MaterialAsset>& base = system.material.asset;
  for (const LiveParticle& p : system.particles()) {
    const float size = system.SizeAt(p.age, p.lifetime);
    if (size <= 0.f) continue;
    // Debris tumbles: turned about the axis across its motion by how far it has flown.
    const glm::vec3 across = glm::cross(glm::vec3(0.f, 1.f, 0.f), p.velocity);
    const float acrossLength = glm::length(across);
    glm::mat4 world = glm::translate(glm::mat4(1.f), p.position);
    if (acrossLength > 1e-4f) world = glm::rotate(world, p.age * 6.f, across / acrossLength);
    world = glm::scale(world, glm::vec3(size));
    frame.items.push_back({lineMesh_, CubeMaterial(base, system.ColorAt(p.age, p.lifetime).ToVec4()), world});
    ++stats_.particleCubes;
  }
}

void ScenePresenter::FillDebugLines(Engine& engine, FrameDescription& frame) {
  if (engine.debugLines().empty()) return;
  if (!lineMesh_) lineMesh_ = renderer_.CreateMesh(MakeBox());
  for (const DebugLine& line : engine.debugLines()) {
    const glm::vec3 along = line.to - line.from;
    const float length = glm::length(along);
    if (length < 1e-5f) continue;
    // A thin unlit box from `from` to `to`: its +z turned along the line.
    const glm::vec3 dir = along / length;
    const glm::quat turn = LookRotation(dir);
    glm::mat4 world = glm::translate(glm::mat4(1.f), (line.from + line.to) * 0.5f) * glm::mat4_cast(turn);
    world = glm::scale(world, {kDebugLineWidth, kDebugLineWidth, length});
    frame.items.push_back({lineMesh_, LineMaterial(line.color.ToVec4()), world});
    ++stats_.debugLineItems;
  }
}

namespace {

// The visible part of a filled image on a world canvas: bars cut along their axis; a radial
// sweep shows whole (no world canvas uses one).
ScreenRect FilledPart(const ScreenRect& rect, const Image& image) {
  if (image.imageType != ImageType::Filled) return rect;
  const float amount = std::clamp(image.fillAmount, 0.f, 1.f);
  ScreenRect part = rect;
  const glm::vec2 size = rect.Size();
  if (image.fillMethod == FillMethod::Horizontal) {
    if (image.fillOrigin == FillOrigin::Right)
      part.min.x = rect.max.x - size.x * amount;
    else
      part.max.x = rect.min.x + size.x * amount;
  } else if (image.fillMethod == FillMethod::Vertical) {
    if (image.fillOrigin == FillOrigin::Top)
      part.min.y = rect.max.y - size.y * amount;
    else
      part.max.y = rect.min.y + size.y * amount;
  }
  return part;
}

}  // namespace

// Images on world canvases become thin unlit boxes in the scene, in the canvas's plane (pixel x
// along its +x, y along its +y, centred on its object), each later one a hair nearer the camera so
// that a bar's fill sits on its frame from whichever side it is seen.
void ScenePresenter::FillWorldImages(const Scene& scene, FrameDescription& frame) {
  constexpr float kLayerStep = 0.004f;  // world units between drawn layers
  constexpr float kThickness = 0.002f;
  const Canvas* canvas = nullptr;
  float towardCamera = 1.f;
  int layer = 0;
  for (const UiElement& element : uiGather_.World(scene)) {
    const auto* image = dynamic_cast<const Image*>(element.graphic);
    if (!image) continue;  // labels: FillWorldLabels
    if (element.canvas != canvas) {
      canvas = element.canvas;
      layer = 0;
      const Transform& t = canvas->transform();
      towardCamera = glm::dot(frame.camera.position - t.position(), t.forward()) < 0.f ? -1.f : 1.f;
    }
    ++layer;
    const ScreenRect rect = FilledPart(element.rect, *image);
    const glm::vec2 size = rect.Size();
    const glm::vec4 color = image->DrawColor().ToVec4();
    if (size.x <= 0.f || size.y <= 0.f || color.a <= 0.f || !(canvas->pixelsPerUnit > 0.f)) continue;
    if (!lineMesh_) lineMesh_ = renderer_.CreateMesh(MakeBox());
    const float unitsPerPixel = 1.f / canvas->pixelsPerUnit;
    const glm::vec2 offset = (rect.Center() - canvas->worldSize * 0.5f) * unitsPerPixel;
    glm::mat4 world = canvas->transform().localToWorld();
    world = glm::translate(world, {offset.x, offset.y, towardCamera * layer * kLayerStep});
    world = glm::scale(world, {size.x * unitsPerPixel, size.y * unitsPerPixel, kThickness});
    frame.items.push_back({lineMesh_, LineMaterial(color), world});
    ++stats_.worldUiItems;
  }
}

void ScenePresenter::FillUi(Engine& engine, const Scene& scene, FrameDescription& frame) {
  for (const UiElement& element : uiGather_.Screen(scene)) {
    ++stats_.uiElements;
    if (const auto* image = dynamic_cast<const Image*>(element.graphic)) {
      const glm::vec4 color = image->DrawColor().ToVec4();
      const TextureHandle texture = image->sprite ? SpriteTexture(image->sprite.asset) : TextureHandle{};
      const ScreenRect rect = image->preserveAspect && image->sprite
                                  ? FitAspect(element.rect, *image->sprite.asset)
                                  : element.rect;
      if (image->imageType == ImageType::Filled)
        frame.ui.AddFilledRect(rect, color,
                               {.method = image->fillMethod,
                                .origin = image->fillOrigin,
                                .amount = image->fillAmount,
                                .clockwise = image->fillClockwise},
                               texture);
      else
        frame.ui.AddRect(rect, color, texture);
    } else if (const auto* label = dynamic_cast<const Label*>(element.graphic)) {
      if (label->text.empty()) continue;
      const FontSet* fonts = Fonts(engine);
      if (!fonts) continue;
      const TextStyle style = StyleFor(*label);
      if (label->outlineWidth > 0.f) {
        // The rim: the text in the outline colour, pushed out in eight directions underneath.
        TextStyle rim = style;
        rim.color = label->outlineColor.ToVec4();
        rim.color.a *= label->DrawColor().a;
        const float w = label->outlineWidth;
        for (const glm::vec2 d :
             {glm::vec2(-1, 0), glm::vec2(1, 0), glm::vec2(0, -1), glm::vec2(0, 1), glm::vec2(-0.71f, -0.71f),
              glm::vec2(0.71f, -0.71f), glm::vec2(-0.71f, 0.71f), glm::vec2(0.71f, 0.71f)})
          frame.ui.AddText(*fonts, label->text, rim, {element.rect.min + d * w, element.rect.max + d * w});
      }
      frame.ui.AddText(*fonts, label->text, style, element.rect);
    }
  }
}

void ScenePresenter::FillWorldLabels(Engine& engine, const Scene& scene, FrameDescription& frame) {
  const std::vector<UiElement>& elements = uiGather_.World(scene);
  if (elements.empty()) return;
  const FontSet* fonts = Fonts(engine);
  if (!fonts) return;
  for (const UiElement& element : elements) {
    const auto* label = dynamic_cast<const Label*>(element.graphic);
    if (!label || label->text.empty() || !(element.canvas->pixelsPerUnit > 0.f)) continue;
    const TextStyle style = StyleFor(*label);
    // The canvas's centre is its object's origin.
    const glm::vec2 origin = element.canvas->worldSize * 0.5f;
    const glm::mat4 world = element.canvas->transform().localToWorld();
    TextLayout layout;
    bool laidOut = false;
    for (const bool bold : {false, true}) {
      const std::string key = WorldLabelKey(*label, element, bold);
      MeshHandle mesh;
      if (auto it = textMeshes_.find(key); it != textMeshes_.end()) {
        mesh = it->second;
      } else {
        if (!laidOut) layout = LayoutText(*fonts, label->text, style, element.rect);
        laidOut = true;
        const Mesh built = MakeTextMesh(layout, bold, origin, 1.f / element.canvas->pixelsPerUnit);
        mesh = TextMeshFor(key, built);
      }
      if (!mesh) continue;
      frame.items.push_back({mesh, TextMaterial(fonts->Face(bold)), world});
      ++stats_.worldLabelItems;
    }
  }
}

void ScenePresenter::AddCornerText(Engine& engine, FrameDescription& frame, const std::string& text) {
  const FontSet* fonts = Fonts(engine);
  if (!fonts) return;
  constexpr float kMargin = 16.f, kPadding = 12.f, kLineHeight = 40.f, kWidth = 620.f;
  const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  // Bottom left: the game keeps its counter at the top and its test switch at the bottom right.
  const ScreenRect panel{{kMargin, kMargin},
                         {kMargin + kWidth, kMargin + 2.f * kPadding + lines * kLineHeight}};
  frame.ui.AddRoundedRect(panel, 10.f, {0.f, 0.f, 0.f, 0.6f});
  TextStyle style;
  style.size = 30.f;
  style.color = {1.f, 1.f, 1.f, 1.f};
  style.alignX = TextAlignX::Left;
  style.alignY = TextAlignY::Top;
  frame.ui.AddText(*fonts, text, style, {panel.min + kPadding, panel.max - kPadding});
}

MeshHandle ScenePresenter::TextMeshFor(const std::string& key, const Mesh& mesh) {
  // A face with no glyph in the text is kept as none, so it is not built again.
  const MeshHandle handle = mesh.positions.empty() ? MeshHandle{} : renderer_.CreateMesh(mesh);
  textMeshes_.emplace(key, handle);
  return handle;
}

MaterialHandle ScenePresenter::TextMaterial(const Font& face) {
  MaterialHandle& handle = textMaterials_[&face == &fonts_->bold ? 1 : 0];
  // Alpha just below 1 puts the glyphs in the blended pass; their coverage is the atlas's alpha.
  if (!handle)
    handle = renderer_.CreateMaterial(
        {.color = {1.f, 1.f, 1.f, 0.998f}, .texture = face.texture, .unlit = true, .castsShadow = false});
  return handle;
}

MeshHandle ScenePresenter::MeshFor(const std::shared_ptr<MeshAsset>& asset) {
  auto it = meshes_.find(asset.get());
  if (it != meshes_.end()) return it->second.second;
  const MeshHandle handle = renderer_.CreateMesh(asset->mesh);  // an invalid mesh logs and stays none
  meshes_.emplace(asset.get(), std::make_pair(asset, handle));
  return handle;
}

MaterialHandle ScenePresenter::MaterialFor(Engine& engine, const std::shared_ptr<MaterialAsset>& asset,
                                           bool castsShadow) {
  auto it = materials_.find(asset.get());
  if (it == materials_.end()) {
    const CachedMaterial fresh{
        renderer_.CreateMaterial(GpuMaterial(engine, *asset, true)), {}, asset->version};
    it = materials_.emplace(asset.get(), std::make_pair(asset, fresh)).first;
  } else if (CachedMaterial& cached = it->second.second; cached.version != asset->version) {
    renderer_.UpdateMaterial(cached.handle, GpuMaterial(engine, *asset, true));
    if (cached.shadowless) renderer_.UpdateMaterial(cached.shadowless, GpuMaterial(engine, *asset, false));
    cached.version = asset->version;
  }
  CachedMaterial& cached = it->second.second;
  if (castsShadow || !asset->material.castsShadow) return cached.handle;
  if (!cached.shadowless) cached.shadowless = renderer_.CreateMaterial(GpuMaterial(engine, *asset, false));
  return cached.shadowless;
}

Material ScenePresenter::GpuMaterial(Engine& engine, const MaterialAsset& asset, bool castsShadow) {
  Material material = asset.material;
  if (!asset.texturePath.empty()) material.texture = TextureFor(engine, asset.texturePath);
  material.castsShadow = material.castsShadow && castsShadow;
  return material;
}

TextureHandle ScenePresenter::TextureFor(Engine& engine, const std::string& path) {
  auto it = textures_.find(path);
  if (it != textures_.end()) return it->second;
  TextureHandle handle;
  auto image = LoadPngFile(engine.assets().Resolve(path));
  if (image)
    handle = renderer_.CreateTexture(image.value(), {.repeat = true});
  else
    engine.log().Write("render: material texture " + path + ": " + image.error());
  textures_.emplace(path, handle);
  return handle;
}

TextureHandle ScenePresenter::SpriteTexture(const std::shared_ptr<Sprite>& sprite) {
  auto it = sprites_.find(sprite.get());
  if (it != sprites_.end()) return it->second.second;
  const TextureHandle handle = sprite->bitmap ? renderer_.CreateTexture(*sprite->bitmap) : TextureHandle{};
  sprites_.emplace(sprite.get(), std::make_pair(sprite, handle));
  return handle;
}

MaterialHandle ScenePresenter::LineMaterial(glm::vec4 color) {
  const glm::u8vec4 c = ToColor8(color);
  const uint32_t key = (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | c.a;
  auto it = lineMaterials_.find(key);
  if (it != lineMaterials_.end()) return it->second;
  const MaterialHandle handle =
      renderer_.CreateMaterial({.color = color, .unlit = true, .castsShadow = false});
  lineMaterials_.emplace(key, handle);
  return handle;
}

namespace {
uint32_t TintKey(glm::vec4 color) {
  const glm::u8vec4 c = ToColor8(color);
  return (uint32_t{c.r} >> 3 << 15) | (uint32_t{c.g} >> 3 << 10) | (uint32_t{c.b} >> 3 << 5) |
         (uint32_t{c.a} >> 3);
}

Material CubeMaterialFor(const MaterialAsset* base, uint32_t tintKey) {
  Material material = base ? base->material : Material{};
  const glm::vec4 tint(float(tintKey >> 15 & 31), float(tintKey >> 10 & 31), float(tintKey >> 5 & 31),
                       float(tintKey & 31));
  material.color *= tint / 31.f;
  material.texture = {};
  // Flying debris would make the kept shadow map redraw every frame.
  material.castsShadow = false;
  return material;
}
}  // namespace

MaterialHandle ScenePresenter::CubeMaterial(const std::shared_ptr<MaterialAsset>& base, glm::vec4 color) {
  CubeMaterials& cache = cubeMaterials_[base.get()];
  if (!cache.base && base) cache = {base, base->version, {}};
  if (base && cache.version != base->version) {
    for (auto& [key, handle] : cache.byTint)
      renderer_.UpdateMaterial(handle, CubeMaterialFor(base.get(), key));
    cache.version = base->version;
  }
  const uint32_t key = TintKey(color);
  auto it = cache.byTint.find(key);
  if (it != cache.byTint.end()) return it->second;
  const MaterialHandle handle = renderer_.CreateMaterial(CubeMaterialFor(base.get(), key));
  cache.byTint.emplace(key, handle);
  return handle;
}

const FontSet* ScenePresenter::Fonts(Engine& engine) {
  if (fonts_ || fontsTried_) return fonts_.get();
  fontsTried_ = true;
  auto loaded = LoadDefaultFonts();
  if (!loaded) {
    engine.log().Write("render: UI texts are not drawn: " + loaded.error());
    return nullptr;
  }
  fonts_ = std::make_unique<FontSet>(std::move(loaded.value()));
  fonts_->regular.texture = renderer_.CreateTexture(fonts_->regular.Atlas());
  fonts_->bold.texture = renderer_.CreateTexture(fonts_->bold.Atlas());
  return fonts_.get();
}

}  // namespace gf::engine
