#pragma once
// Cuts a convex region into irregular convex chunks: the Voronoi cells of seed points inside it.
#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/render/mesh_pack.h"

namespace gf::tools {

// A half-space n·x <= d (n of unit length).
struct Plane {
  glm::vec3 normal{0.f, 1.f, 0.f};
  float d = 0.f;
};

// A convex region: an axis-aligned box, optionally cut further by planes (a barrel's sides).
struct Region {
  glm::vec3 min{0.f}, max{0.f};
  std::vector<Plane> planes;
  glm::vec3 Center() const { return (min + max) * 0.5f; }
  glm::vec3 Size() const { return max - min; }
  bool Contains(const glm::vec3& p) const;
};

// One convex piece: its corners and faces in the world's frame, and its volume centre.
struct Cell {
  engine::PolygonMesh mesh;
  glm::vec3 centroid{0.f};
  float volume = 0.f;
};

// The cells of `seeds` clipped to the region, in seed order; seeds outside the region, or whose
// cell comes out empty, are dropped. Faces wind as the mesh pack wants them (seen from outside).
std::vector<Cell> CutRegion(const Region& region, const std::vector<glm::vec3>& seeds);

// Moves every face of a convex cell in by `distance`, so that neighbouring pieces stand a hair
// apart instead of touching: freed together, they fall without first pushing each other out of
// their collision margins.
void Inset(Cell& cell, float distance);

// The region itself as one polyhedron.
Cell WholeRegion(const Region& region);

// Moves a mesh's corners by `offset`.
void Offset(engine::PolygonMesh& mesh, const glm::vec3& offset);
// Appends `part` to `into` (corner indices shifted).
void Append(engine::PolygonMesh& into, const engine::PolygonMesh& part);

}  // namespace gf::tools
