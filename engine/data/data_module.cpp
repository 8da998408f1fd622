/*
 * Connects the engine's asset, scene and service registries to the readers of this module.
 * Templates and scenes are given as functions for the engine to call, while the layer table is
 * read at once. That read comes last and is the one step that can return false.
 */
#include "engine/data/data_module.h"

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/data/layer_file.h"
#include "engine/data/object_template.h"
#include "engine/data/scene_file_builder.h"
#include "engine/data/state_dump.h"

namespace gf::engine {

bool InstallDataModule(Engine& engine, std::string& error) {
  Engine* e = &engine;
  // Holds a plain pointer, so the engine must outlive every call of this loader.
  engine.assets().RegisterLoader(ObjectTemplate::kAssetKind, [e](const std::string& path, std::string& why) {
    return std::static_pointer_cast<void>(LoadObjectTemplate(*e, path, why));
  });
  engine.scenes().SetBuilderFactory([](Engine& en, const SceneEntry& entry, int buildIndex) {
    return std::make_unique<SceneFileBuilder>(en, entry, buildIndex);
  });
  if (!engine.services().Get<DumpSections>()) engine.services().Provide(std::make_shared<DumpSections>());
  // The one layer table: scene files, the dump and physics all read this copy.
  if (!engine.services().Get<LayerTable>()) {
    const std::string file = engine.assets().Resolve("layers.json");
    std::error_code ec;
    auto layers = std::make_shared<LayerTable>();
    // With an error code exists() does not throw; a failed query counts as no file and the default
    // table is provided.
    if (std::filesystem::exists(file, ec)) {
      auto loaded = LoadLayerTable(file, &error);
      // Leaves before Provide, so no layer table is registered, though the loader and builder
      // factory above stay set.
      if (!loaded) return false;
      *layers = std::move(*loaded);
    }
    engine.services().Provide(layers);
  }
  return true;
}

}  // namespace gf::engine
