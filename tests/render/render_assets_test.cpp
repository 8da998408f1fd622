// Mesh and material assets as scene files name them.
#include "engine/render/render_assets.h"

#include <gtest/gtest.h>

#include "engine/core/asset_library.h"
#include "engine/render/mesh_renderer.h"

namespace gf::engine {
namespace {

// Loads go through one AssetLibrary rooted in the test data folder: names under primitives/ are
// built in code, while the material is read from a JSON file there.
TEST(RenderAssets, PrimitivesAndMaterialFilesLoadOnceEach) {
  AssetLibrary assets(std::string(GF_RENDER_TEST_DATA) + "/assets");
  RegisterRenderAssetLoaders(assets);
  std::string error;
  auto box = assets.Load<MeshAsset>("primitives/box", error);
  ASSERT_TRUE(box) << error;
  EXPECT_EQ(box->shape.boundsMin, glm::vec3(-0.5f));
  EXPECT_EQ(box->shape.boundsMax, glm::vec3(0.5f));
  // Compares the handles, not the contents: the second load must return the very same asset.
  EXPECT_EQ(assets.Load<MeshAsset>("primitives/box", error), box) << "loaded once per path";
  auto brick = assets.Load<MaterialAsset>("materials/brick.json", error);
  ASSERT_TRUE(brick) << error;
  // The red byte 0xc0 is 192, so 192 / 255, about 0.753, is expected: the value is scaled without
  // any gamma conversion.
  EXPECT_NEAR(brick->material.color.r, 0xc0 / 255.f, 1e-6f);
  EXPECT_NEAR(brick->material.emissive.x, 0.1f, 1e-6f);
  EXPECT_FALSE(assets.Load<MeshAsset>("primitives/teapot", error));
  EXPECT_NE(error.find("no such primitive"), std::string::npos);
}

// The second case gives a valid emissive but no color, which shows that color is required. An
// unknown field is an error too, so a misspelt name is reported instead of being ignored.
TEST(RenderAssets, BadMaterialFilesNameTheField) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"[1, 2]", "not a JSON object"},
      {"{\"emissive\": [1, 0, 0]}", "color: missing"},
      {"{\"color\": \"#12\"}", "color: expected"},
      {"{\"color\": [1, 0, 0], \"shiny\": true}", "shiny: unknown field"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseMaterialAsset(c.text, "materials/bad.json", error)) << c.text;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    // Both the file and the field must be in the message, so the author of a scene can find the
    // mistake.
    EXPECT_NE(error.find("materials/bad.json"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace gf::engine
