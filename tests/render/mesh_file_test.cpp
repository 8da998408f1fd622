/*
 * Checks the text format for meshes in both directions. A mesh built in code is written to text
 * and parsed back, sample files are loaded from disk, and a table of broken texts is run through
 * the parser, each with the part of the error it must give. Parsing, loading and saving report
 * problems as text, so the failure tests search that text for the place and the reason. Saving is
 * tested for a bad mesh and for a path that cannot be written.
 */
#include "engine/render/mesh_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/render/mesh_primitives.h"

namespace gf::engine {
namespace {

TEST(MeshFileTest, WrittenMeshReadsBackTheSame) {
  Mesh box = MakeBox({1.5f, 2.f, 0.25f});
  // One colour per vertex, with values that binary floats hold exactly, so the comparison below
  // can be exact.
  box.colors.assign(box.positions.size(), glm::vec4(0.25f, 0.5f, 0.75f, 1.f));
  auto loaded = ParseMeshText(WriteMeshText(box), "box.gfmesh");
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->name, "box");
  EXPECT_EQ(loaded->positions, box.positions);
  EXPECT_EQ(loaded->normals, box.normals);
  EXPECT_EQ(loaded->uvs, box.uvs);
  EXPECT_EQ(loaded->colors, box.colors);
  EXPECT_EQ(loaded->indices, box.indices);
  EXPECT_EQ(loaded->bounds.max, box.bounds.max);
}

TEST(MeshFileTest, LoadsTheCommittedSampleWithCommentsAndUvs) {
  auto mesh = LoadMeshFile(GF_RENDER_TEST_DATA "/small_box_corner.gfmesh");
  ASSERT_TRUE(mesh) << mesh.error();
  // Differs from the file's own name, so the name must have come from inside the file.
  EXPECT_EQ(mesh->name, "corner");
  // Two triangles over four vertices: they share two of them through the indices.
  EXPECT_EQ(mesh->VertexCount(), 4u);
  EXPECT_EQ(mesh->TriangleCount(), 2u);
  EXPECT_EQ(mesh->uvs.size(), 4u);
  EXPECT_TRUE(mesh->colors.empty());
  EXPECT_EQ(mesh->bounds.max, glm::vec3(1, 0, 1));
}

TEST(MeshFileTest, FileErrorsNameTheFileLineAndProblem) {
  const std::string path = GF_RENDER_TEST_DATA "/bad_index.gfmesh";
  auto mesh = LoadMeshFile(path);
  ASSERT_FALSE(mesh);
  EXPECT_NE(mesh.error().find(path + ":7:"), std::string::npos) << mesh.error();
  EXPECT_NE(mesh.error().find("vertex index 3 is out of range"), std::string::npos) << mesh.error();

  // A file that does not exist has no line to point at, so only the path precedes the reason.
  auto missing = LoadMeshFile("/nonexistent/tower.gfmesh");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("/nonexistent/tower.gfmesh: no such file"), std::string::npos)
      << missing.error();
}

struct BadText {
  const char* text;
  const char* expected;  // part of the error
};

class MeshTextErrorTest : public testing::TestWithParam<BadText> {};

TEST_P(MeshTextErrorTest, IsRefusedWithAClearReason) {
  auto mesh = ParseMeshText(GetParam().text, "piece.gfmesh");
  ASSERT_FALSE(mesh);
  EXPECT_NE(mesh.error().find(GetParam().expected), std::string::npos) << mesh.error();
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // message begins with the source name.
  EXPECT_EQ(mesh.error().rfind("mesh: piece.gfmesh:", 0), 0u) << mesh.error();
}

// The cases run roughly in the order of the format: header, attributes, vertex count and rows,
// then triangles. With uv a vertex row needs 8 numbers, so the row with 6 fails. Counts that
// promise more rows than follow are refused, and so are rows beyond the count.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeshTextErrorTest,
    testing::Values(
        BadText{"", "empty file"}, BadText{"obj 1\n", "expected the header"},
        BadText{"gfmesh 2\nvertices 0\n", "unsupported version 2"},
        BadText{"gfmesh 1\nname x\n", "ended before the \"vertices N\" line"},
        BadText{"gfmesh 1\nattributes normal\n", "unknown attribute \"normal\""},
        BadText{"gfmesh 1\nvertices -3\n", "expected \"vertices N\""},
        BadText{"gfmesh 1\nvertices 2\nv 0 0 0 0 1 0\n", "ended after 1 of 2 vertices"},
        BadText{"gfmesh 1\nattributes uv\nvertices 1\nv 0 0 0 0 1 0\n", "expected \"v\" and 8 numbers"},
        BadText{"gfmesh 1\nvertices 1\nv 0 0 zero 0 1 0\n", "\"zero\" is not a finite number"},
        BadText{"gfmesh 1\nvertices 1\nv 0 0 nan 0 1 0\n", "\"nan\" is not a finite number"},
        BadText{"gfmesh 1\nvertices 3\nv 0 0 0 0 1 0\nv 1 0 0 0 1 0\nv 0 0 1 0 1 0\n",
                "ended before the \"triangles N\""},
        BadText{"gfmesh 1\nvertices 3\nv 0 0 0 0 1 0\nv 1 0 0 0 1 0\nv 0 0 1 0 1 0\ntriangles 1\nf 0 1\n",
                "expected \"f A B C\""},
        BadText{"gfmesh 1\nvertices 3\nv 0 0 0 0 1 0\nv 1 0 0 0 1 0\nv 0 0 1 0 1 0\ntriangles 2\nf 0 1 2\n",
                "ended after 1 of 2 triangles"},
        BadText{"gfmesh 1\nvertices 3\nv 0 0 0 0 1 0\nv 1 0 0 0 1 0\nv 0 0 1 0 1 0\ntriangles 1\nf 0 1 2\nf "
                "0 1 2\n",
                "after the last triangle"},
        BadText{"gfmesh 1\nvertices 0\ntriangles 0\n", "has no triangles"}));

TEST(MeshFileTest, SavingAnInconsistentMeshIsRefused) {
  Mesh mesh = MakeBox();
  // Far beyond the vertices of a box, while the rest of the mesh stays valid.
  mesh.indices[0] = 1000;
  const std::string error = SaveMeshFile(mesh, "/tmp/gf_render_bad.gfmesh");
  EXPECT_NE(error.find("past the last vertex"), std::string::npos) << error;
  // Here the mesh is good and only the directory is absent, so the error must come from writing.
  EXPECT_NE(SaveMeshFile(MakeBox(), "/nonexistent/dir/x.gfmesh").find("cannot write"), std::string::npos);
}

}  // namespace
}  // namespace gf::engine
