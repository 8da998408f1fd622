/*
 * Builds small polygon meshes in memory, packs them to bytes with WriteMeshPack and reads them
 * back through ParseMeshPack, or through an AssetLibrary once the bytes are in a file. The round
 * trip is judged on two results of each asset: the flat-shaded render mesh and the collider shape.
 * Other cases damage good bytes or a good mesh and look for the reason in the error text. The
 * shared box comes from Slab, whose corner numbering the expectations rely on.
 */
#include "engine/render/mesh_pack.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/asset_library.h"

namespace gf::engine {
namespace {

// A 2 x 1 x 0.5 box with its faces wound as the pack expects (cross(b - a, c - a) inwards).
PolygonMesh Slab() {
  PolygonMesh m;
  // The bits of i choose the sides: bit 0 is x, bit 1 is y, bit 2 is z. Corner 7 has all three
  // set, so it is (1, 0.5, 0.25), and the faces below are written in this numbering.
  for (int i = 0; i < 8; ++i)
    m.positions.emplace_back(i & 1 ? 1.f : -1.f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.25f : -0.25f);
  m.faces = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}};
  return m;
}

TEST(MeshPack, MeshesReadBackFlatShadedWithOutwardNormals) {
  std::string error;
  PolygonMesh tilted = Slab();
  // Shears the box along x and moves it 5 units away, so normals copied from an upright box, or
  // measured from the origin, would fail the checks. Its faces stay flat and its shape convex.
  for (glm::vec3& p : tilted.positions) p = glm::vec3(p.x + 0.3f * p.y, p.y, p.z) + glm::vec3(5.f, 0.f, 0.f);
  const std::string bytes = WriteMeshPack({Slab(), tilted}, error);
  ASSERT_TRUE(error.empty()) << error;
  auto pack = ParseMeshPack(bytes, "slab.gfpack");
  ASSERT_TRUE(pack) << pack.error();
  ASSERT_EQ(pack->size(), 2u);
  for (const auto& asset : pack.value()) {
    const Mesh& mesh = asset->mesh;
    // Six faces of four corners give 6 x 2 = 12 triangles and 6 x 4 = 24 vertices, as corners
    // cannot be shared between faces whose normals differ.
    EXPECT_EQ(mesh.TriangleCount(), 12u);
    EXPECT_EQ(mesh.VertexCount(), 24u) << "each face its own corners";
    const glm::vec3 centre = (mesh.bounds.min + mesh.bounds.max) * 0.5f;
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
      const glm::vec3 a = mesh.positions[mesh.indices[t]], b = mesh.positions[mesh.indices[t + 1]],
                      c = mesh.positions[mesh.indices[t + 2]];
      const glm::vec3 n = mesh.normals[mesh.indices[t]];
      EXPECT_GT(glm::dot(n, (a + b + c) / 3.f - centre), 0.f) << "normals point out";
      EXPECT_LT(glm::dot(glm::cross(b - a, c - a), n), 0.f) << "front faces wind as the renderer culls";
    }
    // Colliders get each corner once, with triangles over them.
    EXPECT_EQ(asset->shape.positions.size(), 8u);
    EXPECT_EQ(asset->shape.indices.size(), 36u);
  }
  // Corner 7 of the tilted box starts at x = 1, y = 0.5: the shear adds 0.3 x 0.5 = 0.15 and the
  // move adds 5, giving 6.15. Reading it at index 7 also checks that corner order is kept.
  EXPECT_NEAR(pack.value()[1]->shape.positions[7].x, 5.f + 1.f + 0.15f, 1e-4f)
      << "corners survive the packing";
}

TEST(MeshPack, BrokenFilesAreRefusedWithTheirReason) {
  std::string error;
  const std::string good = WriteMeshPack({Slab()}, error);
  ASSERT_TRUE(error.empty());
  std::string badIndex = good;
  // That corner was 6. Slab has corners 0 to 7, so 9 is out of range while the file keeps its
  // length, and the index check is reached rather than the length checks.
  badIndex[badIndex.size() - 2] = 9;  // the last face's last corner
  const struct {
    std::string bytes;
    const char* says;
  } cases[] = {
      {"GFMESH1", "not a mesh pack"},
      {good.substr(0, good.size() - 3), "ends inside"},
      {good + "x", "unexpected bytes after the last mesh"},
      {badIndex, "corner index 9 is out of range (8 corners)"},
  };
  for (const auto& c : cases) {
    auto pack = ParseMeshPack(c.bytes, "tower.gfpack");
    ASSERT_FALSE(pack);
    EXPECT_NE(pack.error().find("mesh: tower.gfpack: "), std::string::npos) << pack.error();
    EXPECT_NE(pack.error().find(c.says), std::string::npos) << pack.error();
  }
  PolygonMesh open = Slab();
  // Two corners span no area, so the writer must report the face itself; the bytes it returns are
  // not looked at.
  open.faces[0] = {0, 1};
  WriteMeshPack({open}, error);
  EXPECT_NE(error.find("a face has 2 corners"), std::string::npos) << error;
}

TEST(MeshPack, ScenesNameOneMeshOfAPackByItsNumber) {
  std::string error;
  const std::string bytes = WriteMeshPack({Slab(), Slab()}, error);
  // Asset paths are relative to the asset folder, here the temporary one.
  const std::string name = "gf_pack_test.gfpack";
  const std::string path = ::testing::TempDir() + name;
  {
    // Binary mode keeps the bytes unaltered on platforms that translate line ends, and the file is
    // closed before the library reads it.
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  AssetLibrary assets(::testing::TempDir());
  RegisterRenderAssetLoaders(assets);
  // Numbers count from 0: #1 is the second of the two meshes, and #2 is the first number past the
  // end.
  EXPECT_NE(assets.Load<MeshAsset>(name + "#1", error), nullptr) << error;
  EXPECT_EQ(assets.Load<MeshAsset>(name + "#2", error), nullptr);
  EXPECT_NE(error.find("the pack holds 2 meshes"), std::string::npos) << error;
  EXPECT_EQ(assets.Load<MeshAsset>(name + "#x", error), nullptr);
  EXPECT_NE(error.find("expected a mesh number"), std::string::npos) << error;
  std::remove(path.c_str());
}

}  // namespace
}  // namespace gf::engine
