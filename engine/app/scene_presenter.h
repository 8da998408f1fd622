#pragma once
// Turns the running scene into what the renderer draws: each frame it fills a FrameDescription
// from the main camera, the mesh renderers (outlined when an Outline is on at or above them), the
// particle systems, the engine's debug lines and every canvas's UI. GPU copies of meshes,
// materials, textures and sprites are made once per asset and kept for the presenter's life.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/ref.h"
#include "engine/render/bounds.h"
#include "engine/render/font.h"
#include "engine/render/frame_description.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_tree.h"

namespace gf::engine {

class Engine;
class Scene;
struct MeshAsset;
struct MaterialAsset;
struct Sprite;
class ParticleSystem;
class MeshBatch;
class MeshRenderer;

struct PresenterStats {
  int meshItems = 0;        // from mesh renderers
  int batchedPieces = 0;    // mesh renderers drawn in the piece sets of MeshBatches
  int debugLineItems = 0;   // thin boxes drawn for debug lines
  int worldUiItems = 0;     // flat boxes drawn for images on world canvases
  int particleBatches = 0;  // camera-facing discs, one batch per system
  int particleCubes = 0;    // draw items for particles of systems with the cube look
  int uiElements = 0;
  int worldLabelItems = 0;  // label meshes drawn on world-space canvases
};

class ScenePresenter {
 public:
  // The renderer must outlive the presenter. Fonts are loaded on first use; without them texts
  // are skipped (one log line).
  explicit ScenePresenter(Renderer& renderer);

  // Clears `frame` and fills it from the engine's running scene (an empty frame without one).
  void Fill(Engine& engine, FrameDescription& frame);
  // Fill, then draw to the renderer's output.
  void Present(Engine& engine, FrameDescription& frame);

  // Lines of text on a dark panel in the bottom-left corner, over everything else (the frame-time
  // overlay). Call after Fill.
  void AddCornerText(Engine& engine, FrameDescription& frame, const std::string& text);

  const PresenterStats& lastStats() const { return stats_; }

 private:
  // A material asset's GPU copy, and a twin that casts no shadow for mesh renderers that switch
  // their shadow off (made when first needed).
  struct CachedMaterial {
    MaterialHandle handle;
    MaterialHandle shadowless;
    uint32_t version = 0;
  };
  // Particle cube materials of one base material (or none): by the tint quantised to 5 bits a
  // channel, so fading colours reuse a bounded set. Rebuilt when the base's version changes.
  struct CubeMaterials {
    std::shared_ptr<MaterialAsset> base;
    uint32_t version = 0;
    std::unordered_map<uint32_t, MaterialHandle> byTint;
  };

  // A MeshBatch's piece set and the renderers it was made from, with what each had then.
  struct BatchPiece {
    Ref<MeshRenderer> renderer;
    const MeshAsset* mesh = nullptr;
    const MaterialAsset* material = nullptr;
    bool castShadows = true;
  };
  struct CachedBatch {
    Ref<MeshBatch> owner;
    PieceSetHandle set;
    std::vector<BatchPiece> pieces;
    Bounds bounds;  // the world box of its pieces where they stood when it was made
  };

  void FillCamera(Engine& engine, FrameDescription& frame);
  void FillMeshBatches(Engine& engine, const Scene& scene, bool anyOutline, FrameDescription& frame);
  // Puts the shadow volume round the batched buildings the camera looks at, when they fill its view.
  void FitShadowToBuildings(const Bounds& buildings, FrameDescription& frame) const;
  CachedBatch MakeBatch(Engine& engine, MeshBatch& batch);
  void FillMeshes(Engine& engine, const Scene& scene, bool anyOutline, FrameDescription& frame);
  void FillParticles(const Scene& scene, FrameDescription& frame);
  void FillParticleCubes(const ParticleSystem& system, FrameDescription& frame);
  void FillDebugLines(Engine& engine, FrameDescription& frame);
  void FillUi(Engine& engine, const Scene& scene, FrameDescription& frame);
  void FillWorldImages(const Scene& scene, FrameDescription& frame);
  void FillWorldLabels(Engine& engine, const Scene& scene, FrameDescription& frame);
  MeshHandle TextMeshFor(const std::string& key, const Mesh& mesh);
  MaterialHandle TextMaterial(const Font& face);

  MeshHandle MeshFor(const std::shared_ptr<MeshAsset>& asset);
  MaterialHandle MaterialFor(Engine& engine, const std::shared_ptr<MaterialAsset>& asset,
                             bool castsShadow = true);
  // The asset's material as the renderer takes it: texture loaded, shadow cast only if both agree.
  Material GpuMaterial(Engine& engine, const MaterialAsset& asset, bool castsShadow);
  TextureHandle TextureFor(Engine& engine, const std::string& path);
  TextureHandle SpriteTexture(const std::shared_ptr<Sprite>& sprite);
  MaterialHandle LineMaterial(glm::vec4 color);
  MaterialHandle CubeMaterial(const std::shared_ptr<MaterialAsset>& base, glm::vec4 color);
  const FontSet* Fonts(Engine& engine);

  Renderer& renderer_;
  // Keyed by the asset; the map holds a share so an address is never reused by another asset.
  std::unordered_map<const MeshAsset*, std::pair<std::shared_ptr<MeshAsset>, MeshHandle>> meshes_;
  std::unordered_map<const MaterialAsset*, std::pair<std::shared_ptr<MaterialAsset>, CachedMaterial>>
      materials_;
  std::unordered_map<const Sprite*, std::pair<std::shared_ptr<Sprite>, TextureHandle>> sprites_;
  std::unordered_map<std::string, TextureHandle> textures_;     // by path; none when it failed to load
  std::unordered_map<uint32_t, MaterialHandle> lineMaterials_;  // by packed RGBA8
  std::unordered_map<const MaterialAsset*, CubeMaterials> cubeMaterials_;  // keyed like materials_
  std::unordered_map<const MeshBatch*, CachedBatch> batches_;              // checked against `owner` on use
  std::vector<const ParticleSystem*> particleScratch_;  // FillParticles, kept for its capacity
  UiElementGather uiGather_;                            // FillUi, likewise
  MaterialHandle fallbackMaterial_;                     // for mesh renderers without a material
  MeshHandle lineMesh_;
  // Labels on world-space canvases, by text, style and rectangle: meant for texts that seldom
  // change (a gate's factor), since the renderer keeps every mesh it is given.
  std::unordered_map<std::string, MeshHandle> textMeshes_;
  MaterialHandle textMaterials_[2];  // regular, bold
  std::unique_ptr<FontSet> fonts_;
  bool fontsTried_ = false;
  PresenterStats stats_;
};

}  // namespace gf::engine
