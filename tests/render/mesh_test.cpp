#include <gtest/gtest.h>

#include <functional>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <string>

#include "engine/render/mesh_primitives.h"

namespace gf::engine {
namespace {

// The mesh is held as a function, so it is built inside the running test rather than while the
// cases are being registered.
struct PrimitiveCase {
  const char* name;
  std::function<Mesh()> make;
  glm::vec3 min, max;
};

class PrimitiveTest : public testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, BoundsNormalsAndWindingAreConsistent) {
  const PrimitiveCase& c = GetParam();
  const Mesh mesh = c.make();
  EXPECT_EQ(mesh.Validate(), "");
  // Without triangles the winding loop below would have nothing to check and would pass.
  ASSERT_GT(mesh.TriangleCount(), 0u);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(mesh.bounds.min[axis], c.min[axis], 1e-4f) << "axis " << axis;
    EXPECT_NEAR(mesh.bounds.max[axis], c.max[axis], 1e-4f) << "axis " << axis;
  }
  EXPECT_EQ(mesh.uvs.size(), mesh.positions.size());
  for (const glm::vec3& n : mesh.normals) EXPECT_NEAR(glm::length(n), 1.f, 1e-4f);
  // Front faces wind counter-clockwise on screen seen from where the normal points; in our
  // left-handed world the cross product of the edges then points against the normal. A flipped
  // triangle would be culled away and show a hole.
  int flipped = 0;
  for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
    const glm::vec3 a = mesh.positions[mesh.indices[t]], b = mesh.positions[mesh.indices[t + 1]],
                    d = mesh.positions[mesh.indices[t + 2]];
    // The sum of the three corner normals stands for the whole triangle, since smooth shading
    // gives each corner its own. Its length does not matter, as just the sign of the dot products
    // is used.
    const glm::vec3 n =
        mesh.normals[mesh.indices[t]] + mesh.normals[mesh.indices[t + 1]] + mesh.normals[mesh.indices[t + 2]];
    const glm::vec3 face = glm::cross(b - a, d - a);
    // A triangle squeezed to a line or point has no direction; its dot product of about zero would
    // count as flipped below.
    if (glm::length(face) < 1e-9f) continue;
    if (glm::dot(face, n) >= 0.f) ++flipped;
    // Outward: the face normal points away from the centre for these convex shapes.
    const glm::vec3 centroid = (a + b + d) / 3.f;
    // The small negative slack is for the plane and the quad: their centroids lie in the same
    // plane as the centre, so the dot product is zero there.
    EXPECT_GT(glm::dot(n, centroid - mesh.bounds.Center()), -1e-4f) << "inward normal on triangle " << t / 3;
  }
  EXPECT_EQ(flipped, 0);
}

// Expected bounds are half the full size to each side: a box of 2 x 4 x 6 runs from (-1, -2, -3)
// to (1, 2, 3), and the capsule's height of 3 includes its caps. The round shapes have 12 or 16
// sides, multiples of four, so corners can fall on both the x and z axes and reach the full
// radius; another count could miss the expected bounds.
INSTANTIATE_TEST_SUITE_P(
    Primitives, PrimitiveTest,
    testing::Values(
        PrimitiveCase{"box",
                      [] {
                        return MakeBox({2, 4, 6});
                      },
                      {-1, -2, -3},
                      {1, 2, 3}},
        PrimitiveCase{
            "cylinder", [] { return MakeCylinder(0.5f, 2.f, 16); }, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        PrimitiveCase{"cone", [] { return MakeCone(1.f, 3.f, 12); }, {-1, -1.5f, -1}, {1, 1.5f, 1}},
        PrimitiveCase{"sphere", [] { return MakeSphere(2.f, 16, 8); }, {-2, -2, -2}, {2, 2, 2}},
        PrimitiveCase{"capsule",
                      [] { return MakeCapsule(0.5f, 3.f, 16, 8); },
                      {-0.5f, -1.5f, -0.5f},
                      {0.5f, 1.5f, 0.5f}},
        PrimitiveCase{"plane",
                      [] {
                        return MakePlane({4, 2});
                      },
                      {-2, 0, -1},
                      {2, 0, 1}},
        PrimitiveCase{"quad",
                      [] {
                        return MakeQuad({2, 2});
                      },
                      {-1, -1, 0},
                      {1, 1, 0}}),
    [](const testing::TestParamInfo<PrimitiveCase>& info) { return std::string(info.param.name); });

// Each fault starts from a fresh box, so the message found can come from that fault alone.
TEST(MeshTest, ValidateNamesWhatIsInconsistent) {
  Mesh mesh = MakeBox();
  mesh.indices.back() = 99;
  EXPECT_NE(mesh.Validate().find("past the last vertex"), std::string::npos) << mesh.Validate();
  mesh = MakeBox();
  mesh.normals.pop_back();
  EXPECT_NE(mesh.Validate().find("normals"), std::string::npos);
  mesh = MakeBox();
  mesh.indices.pop_back();
  EXPECT_NE(mesh.Validate().find("multiple of 3"), std::string::npos);
  mesh = MakeBox();
  // A box has at least eight vertices, so three colours cannot match them one to one.
  mesh.colors.resize(3);
  EXPECT_NE(mesh.Validate().find("colours"), std::string::npos);
}

TEST(BoundsTest, TransformedBoxEnclosesRotatedCorners) {
  Bounds local{{-1, -1, -1}, {1, 1, 1}};
  const glm::mat4 m = glm::rotate(glm::translate(glm::mat4(1.f), {10, 0, 0}), glm::radians(45.f), {0, 1, 0});
  const Bounds world = local.Transformed(m);
  // Turned 45 degrees about y, the corners at (1, 1) in x and z swing onto the x axis at distance
  // sqrt(2), so x spans about 8.586 to 11.414 around the centre at 10. Height is untouched by this
  // turn.
  EXPECT_NEAR(world.max.x, 10.f + std::sqrt(2.f), 1e-4f);
  EXPECT_NEAR(world.min.x, 10.f - std::sqrt(2.f), 1e-4f);
  EXPECT_NEAR(world.max.y, 1.f, 1e-4f);
  EXPECT_TRUE(Bounds{}.IsEmpty());
  // An empty box has no corners to move; transforming it must not produce a real box somewhere in
  // the world.
  EXPECT_TRUE(Bounds{}.Transformed(m).IsEmpty());
  EXPECT_EQ(Bounds{}.Size(), glm::vec3(0.f));
}

// Round meshes cast from a coarser mesh of nearly the same size; those already coarse cast themselves.
TEST(MeshTest, RoundPrimitivesCastFromAFewerSidedStandInInsideThem) {
  for (const Mesh& mesh : {MakeSphere(), MakeCapsule()}) {
    ASSERT_TRUE(mesh.shadowStandIn) << mesh.name;
    const Mesh& standIn = *mesh.shadowStandIn;
    EXPECT_EQ(standIn.Validate(), "") << mesh.name;
    EXPECT_LT(standIn.TriangleCount() * 4, mesh.TriangleCount()) << mesh.name;
    // Its corners lie on the round surface, so it fits inside and falls short by under a tenth.
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_GE(standIn.bounds.min[axis], mesh.bounds.min[axis] - 1e-4f) << mesh.name;
      EXPECT_LE(standIn.bounds.max[axis], mesh.bounds.max[axis] + 1e-4f) << mesh.name;
      EXPECT_GT(standIn.bounds.Size()[axis], 0.9f * mesh.bounds.Size()[axis]) << mesh.name;
    }
  }
  EXPECT_FALSE(MakeSphere(0.5f, 8, 6).shadowStandIn);
}

}  // namespace
}  // namespace gf::engine
