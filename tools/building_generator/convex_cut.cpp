/*
 * Cuts convex regions into polyhedra with voro++ and adjusts the resulting meshes. CutRegion loads
 * the seeds into a container bounded by the region's box and planes, and ToCell converts each
 * computed cell into a mesh with consistently wound faces. Inset relies on that winding to tell
 * inward from outward, so it belongs after the cut. WholeRegion reuses the same path with a single
 * seed, which gives intact shapes the same winding as pieces.
 */
#include "tools/building_generator/convex_cut.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>
#include <memory>
#include <voro++/voro++.hh>

namespace gf::tools {

// Points exactly on a face count as outside, so a seed never lies on the boundary of its own cell.
bool Region::Contains(const glm::vec3& p) const {
  for (int a = 0; a < 3; ++a)
    if (p[a] <= min[a] || p[a] >= max[a]) return false;
  for (const Plane& plane : planes)
    if (glm::dot(plane.normal, p) >= plane.d) return false;
  return true;
}

namespace {

Cell ToCell(voro::voronoicell& c, const glm::dvec3& particle) {
  Cell cell;
  std::vector<double> v;
  c.vertices(particle.x, particle.y, particle.z, v);
  std::vector<int> faceData;
  c.face_vertices(faceData);
  double cx, cy, cz;
  c.centroid(cx, cy, cz);
  // voro++ gives the centroid relative to the particle, while the vertices above were already
  // asked for in world coordinates.
  cell.centroid = glm::vec3(particle + glm::dvec3(cx, cy, cz));
  cell.volume = static_cast<float>(c.volume());
  for (size_t i = 0; i + 2 < v.size(); i += 3)
    cell.mesh.positions.emplace_back(static_cast<float>(v[i]), static_cast<float>(v[i + 1]),
                                     static_cast<float>(v[i + 2]));
  // The list holds a corner count followed by that many indices, face after face: 4, 0, 1, 2, 3,
  // 3, ... is a quad and then the start of a triangle.
  for (size_t i = 0; i < faceData.size();) {
    const int n = faceData[i++];
    std::vector<uint16_t> face;
    for (int k = 0; k < n && i < faceData.size(); ++k) face.push_back(static_cast<uint16_t>(faceData[i++]));
    if (face.size() < 3) continue;
    // Wind each face so that cross(b - a, c - a) points into the cell, as the pack expects.
    glm::vec3 centre(0.f);
    for (uint16_t k : face) centre += cell.mesh.positions[k];
    centre /= static_cast<float>(face.size());
    glm::vec3 n3(0.f);
    for (size_t k = 0; k < face.size(); ++k) {
      const glm::vec3& a = cell.mesh.positions[face[k]];
      const glm::vec3& b = cell.mesh.positions[face[(k + 1) % face.size()]];
      n3 += glm::cross(a - centre, b - centre);
    }
    // The summed cross products follow the face's winding, and centre - centroid points out of the
    // cell. A positive dot product means the face is wound outward and has to be reversed.
    if (glm::dot(n3, centre - cell.centroid) > 0.f) std::reverse(face.begin(), face.end());
    cell.mesh.faces.push_back(std::move(face));
  }
  return cell;
}

}  // namespace

std::vector<Cell> CutRegion(const Region& region, const std::vector<glm::vec3>& seeds) {
  std::vector<glm::vec3> inside;
  for (const glm::vec3& s : seeds)
    if (region.Contains(s)) inside.push_back(s);
  std::vector<Cell> cells;
  if (inside.empty()) return cells;
  // Aims at about four seeds per block of the search grid: 100 seeds give cbrt(25) = 2.9, cut to 2
  // blocks per axis. This affects speed, not the shapes.
  const int blocks = std::clamp(static_cast<int>(std::cbrt(inside.size() / 4.0)), 1, 16);
  voro::container con(region.min.x, region.max.x, region.min.y, region.max.y, region.min.z, region.max.z,
                      blocks, blocks, blocks, false, false, false, 8);
  // The container keeps only pointers to its walls, so these objects must stay alive, at fixed
  // addresses, until the last cell is computed.
  std::vector<std::unique_ptr<voro::wall_plane>> walls;
  for (const Plane& p : region.planes) {
    walls.push_back(std::make_unique<voro::wall_plane>(p.normal.x, p.normal.y, p.normal.z, p.d));
    con.add_wall(*walls.back());
  }
  for (size_t i = 0; i < inside.size(); ++i)
    con.put(static_cast<int>(i), inside[i].x, inside[i].y, inside[i].z);

  std::vector<std::pair<int, Cell>> byId;
  voro::c_loop_all loop(con);
  voro::voronoicell c;
  if (loop.start()) do {
      if (!con.compute_cell(c, loop)) continue;
      double x, y, z;
      loop.pos(x, y, z);
      Cell cell = ToCell(c, {x, y, z});
      if (cell.volume > 1e-7f && cell.mesh.faces.size() >= 4) byId.emplace_back(loop.pid(), std::move(cell));
    } while (loop.inc());
  // The loop visits cells grid block by grid block; sorting by id brings back seed order.
  std::sort(byId.begin(), byId.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [id, cell] : byId) cells.push_back(std::move(cell));
  return cells;
}

void Inset(Cell& cell, float distance) {
  auto& p = cell.mesh.positions;
  std::vector<glm::vec3> outward;
  for (const auto& face : cell.mesh.faces) {
    glm::vec3 centre(0.f), inward(0.f);
    for (uint16_t k : face) centre += p[k];
    centre /= static_cast<float>(face.size());
    for (size_t k = 0; k < face.size(); ++k)
      inward += glm::cross(p[face[k]] - centre, p[face[(k + 1) % face.size()]] - centre);
    const float len = glm::length(inward);
    outward.push_back(len > 0.f ? -inward / len : glm::vec3(0.f));
  }
  std::vector<glm::vec3> moved = p;
  for (size_t v = 0; v < p.size(); ++v) {
    // The move that takes the corner `distance` in from each of its faces' planes (least squares
    // where more than three faces meet).
    glm::mat3 a(0.f);
    // Solves outward · step = -distance for all faces at the corner through the normal equations.
    // At a box corner with normals x, y and z, a is the identity and the step is -distance along
    // each axis.
    glm::vec3 b(0.f);
    for (size_t f = 0; f < cell.mesh.faces.size(); ++f) {
      const auto& face = cell.mesh.faces[f];
      if (std::find(face.begin(), face.end(), static_cast<uint16_t>(v)) == face.end()) continue;
      a += glm::outerProduct(outward[f], outward[f]);
      b -= distance * outward[f];
    }
    // A near-zero determinant means the normals do not span three directions, so a cannot be
    // inverted reliably and the plain sum of the face moves is used.
    glm::vec3 step = glm::abs(glm::determinant(a)) > 1e-4f ? glm::inverse(a) * b : b;
    // Sharp corners ask for very long steps; the cap keeps a 0.01 inset from moving a corner more
    // than 0.04.
    if (glm::length(step) > 4.f * distance) step = glm::normalize(step) * 4.f * distance;
    moved[v] = p[v] + step;
  }
  p = std::move(moved);
}

Cell WholeRegion(const Region& region) {
  // With no second seed to share the space, the cell is bounded by the region alone. If the planes
  // cut off the box's centre, the seed is dropped and an empty Cell comes back.
  std::vector<Cell> one = CutRegion(region, {region.Center()});
  return one.empty() ? Cell{} : std::move(one.front());
}

void Offset(engine::PolygonMesh& mesh, const glm::vec3& offset) {
  for (glm::vec3& p : mesh.positions) p += offset;
}

void Append(engine::PolygonMesh& into, const engine::PolygonMesh& part) {
  // Taken before the insert: with 8 corners already in `into`, index 3 of `part` becomes 11.
  const auto base = static_cast<uint16_t>(into.positions.size());
  into.positions.insert(into.positions.end(), part.positions.begin(), part.positions.end());
  for (auto face : part.faces) {
    for (uint16_t& k : face) k = static_cast<uint16_t>(k + base);
    into.faces.push_back(std::move(face));
  }
}

}  // namespace gf::tools
