#include "engine/render/mesh_primitives.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <memory>
#include <utility>

namespace gf::engine {
namespace {

// Front faces go counter-clockwise on screen seen from the side the normal points to. In our
// left-handed world that means cross(b - a, c - a) points against the normal; this helper fixes
// the order so the generators below need not think about it.
void AddTriangle(Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  const glm::vec3 n = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
  const glm::vec3 face =
      glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
  if (glm::dot(face, n) > 0.f) std::swap(b, c);
  mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

std::uint32_t AddVertex(Mesh& mesh, glm::vec3 position, glm::vec3 normal, glm::vec2 uv) {
  mesh.positions.push_back(position);
  mesh.normals.push_back(normal);
  mesh.uvs.push_back(uv);
  return static_cast<std::uint32_t>(mesh.positions.size() - 1);
}

// A flat rectangle of half extents (u, v) round `center`, facing `normal`.
void AddFace(Mesh& mesh, glm::vec3 center, glm::vec3 normal, glm::vec3 u, glm::vec3 v) {
  const std::uint32_t i0 = AddVertex(mesh, center - u - v, normal, {0.f, 0.f});
  const std::uint32_t i1 = AddVertex(mesh, center + u - v, normal, {1.f, 0.f});
  const std::uint32_t i2 = AddVertex(mesh, center + u + v, normal, {1.f, 1.f});
  const std::uint32_t i3 = AddVertex(mesh, center - u + v, normal, {0.f, 1.f});
  AddTriangle(mesh, i0, i1, i2);
  AddTriangle(mesh, i0, i2, i3);
}

// A flat disc at height y facing up (+1) or down (-1).
void AddCap(Mesh& mesh, float radius, float y, float facing, int segments) {
  const glm::vec3 normal(0.f, facing, 0.f);
  const std::uint32_t center = AddVertex(mesh, {0.f, y, 0.f}, normal, {0.5f, 0.5f});
  const std::uint32_t first = static_cast<std::uint32_t>(mesh.positions.size());
  for (int i = 0; i <= segments; ++i) {
    const float a = glm::two_pi<float>() * i / segments;
    AddVertex(mesh, {radius * std::cos(a), y, radius * std::sin(a)}, normal,
              {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
  }
  for (int i = 0; i < segments; ++i) AddTriangle(mesh, center, first + i, first + i + 1);
}

void Finish(Mesh& mesh, const char* name) {
  mesh.name = name;
  mesh.RecomputeBounds();
  assert(mesh.Validate().empty() && "primitive generator produced an inconsistent mesh");
}

}  // namespace

Mesh MakeBox(glm::vec3 size) {
  Mesh mesh;
  const glm::vec3 h = size * 0.5f;
  const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  AddFace(mesh, {h.x, 0, 0}, x, z * h.z, y * h.y);
  AddFace(mesh, {-h.x, 0, 0}, -x, z * h.z, y * h.y);
  AddFace(mesh, {0, h.y, 0}, y, x * h.x, z * h.z);
  AddFace(mesh, {0, -h.y, 0}, -y, x * h.x, z * h.z);
  AddFace(mesh, {0, 0, h.z}, z, x * h.x, y * h.y);
  AddFace(mesh, {0, 0, -h.z}, -z, x * h.x, y * h.y);
  Finish(mesh, "box");
  return mesh;
}

static Mesh MakeLathe(float radiusBottom, float radiusTop, float height, int segments, const char* name) {
  assert(segments >= 3 && "a round mesh needs at least 3 segments");
  Mesh mesh;
  const float half = height * 0.5f;
  // Side normals lean by the slope so cones shade correctly.
  const float slope = (radiusBottom - radiusTop) / height;
  const std::uint32_t first = static_cast<std::uint32_t>(mesh.positions.size());
  for (int i = 0; i <= segments; ++i) {
    const float a = glm::two_pi<float>() * i / segments;
    const glm::vec3 dir(std::cos(a), 0.f, std::sin(a));
    const glm::vec3 normal = glm::normalize(glm::vec3(dir.x, slope, dir.z));
    const float u = static_cast<float>(i) / segments;
    AddVertex(mesh, dir * radiusBottom + glm::vec3(0, -half, 0), normal, {u, 0.f});
    AddVertex(mesh, dir * radiusTop + glm::vec3(0, half, 0), normal, {u, 1.f});
  }
  for (int i = 0; i < segments; ++i) {
    const std::uint32_t b0 = first + 2 * i, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
    AddTriangle(mesh, b0, b1, t1);
    if (radiusTop > 0.f) AddTriangle(mesh, b0, t1, t0);
  }
  if (radiusBottom > 0.f) AddCap(mesh, radiusBottom, -half, -1.f, segments);
  if (radiusTop > 0.f) AddCap(mesh, radiusTop, half, 1.f, segments);
  Finish(mesh, name);
  return mesh;
}

Mesh MakeCylinder(float radius, float height, int segments) {
  return MakeLathe(radius, radius, height, segments, "cylinder");
}

Mesh MakeCone(float radius, float height, int segments) {
  return MakeLathe(radius, 0.f, height, segments, "cone");
}

// A sphere split at its equator, each half moved by `stretch` up or down (0 for a plain sphere).
static Mesh MakeRoundBody(float radius, float stretch, int segments, int rings, const char* name) {
  assert(segments >= 3 && rings >= 2 && "a round mesh needs at least 3 segments and 2 rings");
  Mesh mesh;
  rings += rings % 2;  // an even count puts a ring on the equator, where a capsule splits
  const float totalHeight = 2.f * radius + 2.f * stretch;
  for (int r = 0; r <= rings; ++r) {
    const bool upperHalf = r <= rings / 2;
    const int ring = r;
    const float polar = glm::pi<float>() * ring / rings;
    const float y = radius * std::cos(polar);
    const float ringRadius = radius * std::sin(polar);
    for (int s = 0; s <= segments; ++s) {
      const float a = glm::two_pi<float>() * s / segments;
      const glm::vec3 normal(std::sin(polar) * std::cos(a), std::cos(polar), std::sin(polar) * std::sin(a));
      glm::vec3 position(ringRadius * std::cos(a), y, ringRadius * std::sin(a));
      position.y += upperHalf ? stretch : -stretch;
      AddVertex(mesh, position, normal,
                {static_cast<float>(s) / segments, (position.y + totalHeight * 0.5f) / totalHeight});
    }
    if (stretch > 0.f && r == rings / 2) {
      // Duplicate the equator ring for the lower half so the straight side spans the gap.
      for (int s = 0; s <= segments; ++s) {
        const std::uint32_t i = static_cast<std::uint32_t>(mesh.positions.size()) - (segments + 1);
        glm::vec3 p = mesh.positions[i];
        p.y -= 2.f * stretch;
        AddVertex(mesh, p, mesh.normals[i], {mesh.uvs[i].x, (p.y + totalHeight * 0.5f) / totalHeight});
      }
    }
  }
  const int rowCount = rings + (stretch > 0.f ? 2 : 1);
  const std::uint32_t stride = segments + 1;
  for (int row = 0; row + 1 < rowCount; ++row) {
    for (int s = 0; s < segments; ++s) {
      const std::uint32_t a = row * stride + s, b = a + 1, c = a + stride, d = c + 1;
      if (row != 0) AddTriangle(mesh, a, b, d);
      if (row + 2 != rowCount) AddTriangle(mesh, a, d, c);
    }
  }
  Finish(mesh, name);
  return mesh;
}

// Round bodies cast their shadow from ten segments round: on the shadow map a guard's head is a
// dozen texels across, where ten segments stray under half a texel from the circle, and the
// shadow pass then sets up a seventh of the triangles.
constexpr int kStandInSegments = 10;

Mesh MakeSphere(float radius, int segments, int rings) {
  Mesh mesh = MakeRoundBody(radius, 0.f, segments, rings, "sphere");
  if (segments > kStandInSegments)
    mesh.shadowStandIn =
        std::make_shared<const Mesh>(MakeRoundBody(radius, 0.f, kStandInSegments, 6, "sphere"));
  return mesh;
}

Mesh MakeCapsule(float radius, float height, int segments, int rings) {
  const float stretch = std::max(0.f, height * 0.5f - radius);
  Mesh mesh = MakeRoundBody(radius, stretch, segments, rings, "capsule");
  if (segments > kStandInSegments)
    mesh.shadowStandIn =
        std::make_shared<const Mesh>(MakeRoundBody(radius, stretch, kStandInSegments, 4, "capsule"));
  return mesh;
}

Mesh MakePlane(glm::vec2 size) {
  Mesh mesh;
  AddFace(mesh, {0, 0, 0}, {0, 1, 0}, {size.x * 0.5f, 0, 0}, {0, 0, size.y * 0.5f});
  Finish(mesh, "plane");
  return mesh;
}

Mesh MakeQuad(glm::vec2 size) {
  Mesh mesh;
  AddFace(mesh, {0, 0, 0}, {0, 0, -1}, {size.x * 0.5f, 0, 0}, {0, size.y * 0.5f, 0});
  Finish(mesh, "quad");
  return mesh;
}

}  // namespace gf::engine
