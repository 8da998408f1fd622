#include "engine/render/gl_piece_set.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>
#include <initializer_list>
#include <numeric>

#include "engine/render/bounds.h"
#include "engine/render/mesh_vertex_floats.h"

namespace gf::engine {

namespace {

constexpr int kFloatsPerVertex = kMeshFloatsPerVertex + 1;  // a mesh vertex and its piece number
constexpr std::uint32_t kPiecesPerRow = 256;  // the piece shaders' layout of the transform texture
constexpr std::uint32_t kTexelsPerPiece = 6;  // world rows 3, normal matrix rows 3
constexpr int kShadowFloatsPerVertex = 4;     // position and piece number

// Appends `mesh`'s triangles to the shadow geometry with each distinct corner once; `corners`
// receives those corners and `cornerTriangles` the triangles as indices into them.
void AppendShadowPiece(const Mesh& mesh, std::uint32_t piece, std::vector<float>& vertices,
                       std::vector<std::uint32_t>& indices, std::vector<glm::vec3>& corners,
                       std::vector<std::uint32_t>& cornerTriangles) {
  const std::uint32_t base = static_cast<std::uint32_t>(vertices.size() / kShadowFloatsPerVertex);
  std::vector<std::uint32_t> corner(mesh.VertexCount());
  corners.clear();
  for (std::size_t v = 0; v < mesh.VertexCount(); ++v) {
    const glm::vec3& p = mesh.positions[v];
    const auto same = std::find(corners.begin(), corners.end(), p);  // a piece has a few dozen
    corner[v] = static_cast<std::uint32_t>(same - corners.begin());
    if (same != corners.end()) continue;
    corners.push_back(p);
    vertices.insert(vertices.end(), {p.x, p.y, p.z, static_cast<float>(piece)});
  }
  cornerTriangles.clear();
  for (std::uint32_t index : mesh.indices) {
    indices.push_back(base + corner[index]);
    cornerTriangles.push_back(corner[index]);
  }
}

// Whether the triangles close round a convex solid, every edge shared by two faces that run it
// opposite ways and every corner on the inner side of every face, the faces wound as the renderer
// draws their outside: then, seen from anywhere outside, its faces that face the eye cover the
// outline of its corners, and it may hide what lies behind that outline. If so, `planes` gets one
// triangle (three corner numbers) for each face's plane: the largest one lying on it.
bool IsClosedConvex(const std::vector<glm::vec3>& corners, const std::vector<std::uint32_t>& triangles,
                    std::vector<std::uint32_t>& planes) {
  planes.clear();
  if (corners.size() < 4 || triangles.size() < 12) return false;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
    for (int e = 0; e < 3; ++e) edges.emplace_back(triangles[t + e], triangles[t + (e + 1) % 3]);
  std::sort(edges.begin(), edges.end());
  if (std::adjacent_find(edges.begin(), edges.end()) != edges.end())
    return false;  // an edge run twice one way
  for (const auto& [a, b] : edges)
    if (!std::binary_search(edges.begin(), edges.end(), std::pair{b, a})) return false;  // an open edge
  Bounds bounds;
  for (const glm::vec3& p : corners) bounds.Grow(p);
  const float tolerance = 1e-4f * glm::length(bounds.Size());
  // Every corner on the side of each face that cross(b - a, c - a) points to: the winding the
  // renderer draws as the outside (its front faces turn counter-clockwise on screen).
  std::vector<std::pair<glm::vec3, float>> faceNormals;  // unit normal, area of the plane's triangle
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const glm::vec3 a = corners[triangles[t]];
    const glm::vec3 normal = glm::cross(corners[triangles[t + 1]] - a, corners[triangles[t + 2]] - a);
    const float area = glm::length(normal);
    if (area <= 0.f) continue;
    for (const glm::vec3& p : corners)
      if (glm::dot(normal, p - a) / area < -tolerance) return false;
    // A convex solid has one face for each outward direction: triangles of the same direction lie
    // on the same plane, and the largest of them stands for it.
    const glm::vec3 unit = normal / area;
    std::size_t same = 0;
    while (same < faceNormals.size() && glm::dot(faceNormals[same].first, unit) < 1.f - 1e-5f) ++same;
    if (same == faceNormals.size()) {
      faceNormals.emplace_back(unit, area);
      planes.insert(planes.end(), {triangles[t], triangles[t + 1], triangles[t + 2]});
    } else if (area > faceNormals[same].second) {
      faceNormals[same].second = area;
      std::copy(triangles.begin() + t, triangles.begin() + t + 3, planes.begin() + 3 * same);
    }
  }
  if (faceNormals.size() < 4) {  // flat: no solid
    planes.clear();
    return false;
  }
  return true;
}

void BindFloatAttributes(GLuint vertexBuffer, const std::vector<float>& vertices, int stride,
                         std::initializer_list<std::array<int, 3>> attributes) {
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(float), vertices.data(), GL_STATIC_DRAW);
  for (const auto& [location, size, offset] : attributes) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride * sizeof(float),
                          reinterpret_cast<const void*>(offset * sizeof(float)));
  }
}

}  // namespace

bool BuildGlPieceSet(const std::vector<PieceDef>& pieces, GlPieceSet& out, std::string& error) {
  if (error = PieceSetProblem(pieces); !error.empty()) return false;
  // A material's pieces side by side in the buffers, so they draw as few runs.
  std::vector<std::uint32_t> order(pieces.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return pieces[a].material < pieces[b].material; });

  std::vector<float> vertices, shadowVertices;
  std::vector<std::uint32_t> indices, shadowIndices, cornerTriangles;
  std::vector<std::vector<glm::vec3>> cornersOf(pieces.size());
  std::vector<std::vector<std::uint32_t>> planesOf(pieces.size());
  out.solid.assign(pieces.size(), 0);
  out.pieceCount = static_cast<std::uint32_t>(pieces.size());
  out.triangleCorners.clear();
  out.slots.clear();
  out.groups.clear();
  for (std::uint32_t piece : order) {
    const Mesh& mesh = *pieces[piece].mesh;
    const std::uint32_t base = static_cast<std::uint32_t>(vertices.size() / kFloatsPerVertex);
    for (std::size_t v = 0; v < mesh.VertexCount(); ++v) {
      AppendMeshVertex(mesh, v, vertices);
      vertices.push_back(static_cast<float>(piece));
    }
    const std::uint32_t first = static_cast<std::uint32_t>(indices.size());
    for (std::uint32_t index : mesh.indices) indices.push_back(base + index);
    const std::uint32_t firstShadow = static_cast<std::uint32_t>(shadowIndices.size());
    AppendShadowPiece(mesh, piece, shadowVertices, shadowIndices, cornersOf[piece], cornerTriangles);
    out.triangleCorners.insert(out.triangleCorners.end(), cornerTriangles.begin(), cornerTriangles.end());
    out.solid[piece] = IsClosedConvex(cornersOf[piece], cornerTriangles, planesOf[piece]) ? 1 : 0;
    if (out.groups.empty() || out.groups.back().material != pieces[piece].material)
      out.groups.push_back({pieces[piece].material, static_cast<std::uint32_t>(out.slots.size()), 0});
    ++out.groups.back().slotCount;
    out.slots.push_back({piece, first, static_cast<std::uint32_t>(mesh.indices.size()), firstShadow});
  }

  glGenVertexArrays(1, &out.vao);
  glGenBuffers(1, &out.vertexBuffer);
  glBindVertexArray(out.vao);
  BindFloatAttributes(out.vertexBuffer, vertices, kFloatsPerVertex,
                      {{0, 3, 0}, {1, 3, 3}, {2, 2, 6}, {3, 4, 8}, {11, 1, 12}});
  glGenVertexArrays(1, &out.shadowVao);
  glGenBuffers(1, &out.shadowVertexBuffer);
  glBindVertexArray(out.shadowVao);
  BindFloatAttributes(out.shadowVertexBuffer, shadowVertices, kShadowFloatsPerVertex,
                      {{0, 3, 0}, {11, 1, 3}});
  glBindVertexArray(0);
  out.indices = std::move(indices);
  out.shadowIndices = std::move(shadowIndices);
  for (PieceList* list : {&out.inView, &out.inKeptShadow, &out.overKeptShadow}) {
    glGenBuffers(1, &list->indexBuffer);
    list->holds.assign(out.slots.size(), 0);
    list->castsShadow = list != &out.inView;
    list->seenOnly = list == &out.inView;
  }
  out.unseenTriangles.assign(out.indices.size() / 3, 0);

  const std::uint32_t rows = (out.pieceCount + kPiecesPerRow - 1) / kPiecesPerRow;
  out.texels.assign(std::size_t(rows) * kPiecesPerRow * kTexelsPerPiece * 4, 0.f);
  glGenTextures(1, &out.transforms);
  glBindTexture(GL_TEXTURE_2D, out.transforms);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kPiecesPerRow * kTexelsPerPiece, static_cast<GLsizei>(rows), 0,
               GL_RGBA, GL_FLOAT, out.texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);

  out.corners.clear();
  out.cornerFirst.assign(1, 0);
  for (const std::vector<glm::vec3>& corners : cornersOf) {
    out.corners.insert(out.corners.end(), corners.begin(), corners.end());
    out.cornerFirst.push_back(static_cast<std::uint32_t>(out.corners.size()));
  }
  out.planeCorners.clear();
  out.planeFirst.assign(1, 0);
  for (const std::vector<std::uint32_t>& planes : planesOf) {
    out.planeCorners.insert(out.planeCorners.end(), planes.begin(), planes.end());
    out.planeFirst.push_back(static_cast<std::uint32_t>(out.planeCorners.size() / 3));
  }
  out.hidden.assign(out.pieceCount, 0);
  out.localSpheres.resize(out.pieceCount);
  for (std::uint32_t piece = 0; piece < out.pieceCount; ++piece) {
    Bounds bounds;
    for (const glm::vec3& p : pieces[piece].mesh->positions) bounds.Grow(p);
    out.localSpheres[piece] = glm::vec4(bounds.Center(), glm::length(bounds.Size()) * 0.5f);
  }
  out.worldSpheres = out.localSpheres;
  out.lastWorlds.assign(out.pieceCount, glm::mat4(1.f));
  out.lastVisible.assign(out.pieceCount, 0);
  out.changedAt.assign(out.pieceCount, 0);
  out.inStaticShadow.assign(out.pieceCount, 0);
  return true;
}

void DestroyGlPieceSet(GlPieceSet& set) {
  glDeleteVertexArrays(1, &set.vao);
  glDeleteBuffers(1, &set.vertexBuffer);
  glDeleteVertexArrays(1, &set.shadowVao);
  glDeleteBuffers(1, &set.shadowVertexBuffer);
  glDeleteTextures(1, &set.transforms);
  for (PieceList* list : {&set.inView, &set.inKeptShadow, &set.overKeptShadow})
    glDeleteBuffers(1, &list->indexBuffer);
  set = GlPieceSet{};
}

void WritePieceTransform(GlPieceSet& set, std::uint32_t piece, const glm::mat4& world) {
  float* out = set.texels.data() + std::size_t(piece) * kTexelsPerPiece * 4;
  // Rows of the world matrix (GLM stores columns), then rows of its normal matrix.
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 4; ++column) out[row * 4 + column] = world[column][row];
  const glm::vec4 local = set.localSpheres[piece];
  const float scale = std::max(
      {glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])), glm::length(glm::vec3(world[2]))});
  set.worldSpheres[piece] = glm::vec4(glm::vec3(world * glm::vec4(glm::vec3(local), 1.f)), local.w * scale);
  const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(world)));
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) out[12 + row * 4 + column] = normal[column][row];
    out[12 + row * 4 + 3] = 0.f;
  }
}

void PackPieceList(GlPieceSet& set, PieceList& list) {
  list.packed.clear();
  list.groupFirst.assign(set.groups.size(), 0);
  list.groupCount.assign(set.groups.size(), 0);
  list.groupPieces.assign(set.groups.size(), 0);
  const std::vector<std::uint32_t>& source = list.castsShadow ? set.shadowIndices : set.indices;
  for (std::size_t g = 0; g < set.groups.size(); ++g) {
    const GlPieceSet::Group& group = set.groups[g];
    list.groupFirst[g] = static_cast<std::uint32_t>(list.packed.size());
    for (std::uint32_t s = group.firstSlot; s < group.firstSlot + group.slotCount; ++s) {
      if (!list.holds[s]) continue;
      const GlPieceSet::Slot& slot = set.slots[s];
      const auto first = source.begin() + (list.castsShadow ? slot.firstShadowIndex : slot.firstIndex);
      if (list.seenOnly) {
        const std::uint8_t* away = set.unseenTriangles.data() + slot.firstIndex / 3;
        for (std::uint32_t t = 0; t < slot.indexCount / 3; ++t)
          if (!away[t]) list.packed.insert(list.packed.end(), first + 3 * t, first + 3 * t + 3);
      } else {
        list.packed.insert(list.packed.end(), first, first + slot.indexCount);
      }
      ++list.groupPieces[g];
    }
    list.groupCount[g] = static_cast<std::uint32_t>(list.packed.size()) - list.groupFirst[g];
  }
  // A fresh store each time, so a draw still reading the old one need not be waited for. Through
  // the copy target, which no vertex array remembers.
  glBindBuffer(GL_COPY_WRITE_BUFFER, list.indexBuffer);
  glBufferData(GL_COPY_WRITE_BUFFER, list.packed.size() * sizeof(std::uint32_t), list.packed.data(),
               GL_DYNAMIC_DRAW);
  list.built = true;
}

int DrawPieceList(const PieceList& list, std::size_t group, int& drawCalls) {
  if (!list.built || list.groupCount[group] == 0) return 0;
  // The list's buffer becomes the bound VAO's index buffer (each list draw binds its own).
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, list.indexBuffer);
  glDrawElements(
      GL_TRIANGLES, static_cast<GLsizei>(list.groupCount[group]), GL_UNSIGNED_INT,
      reinterpret_cast<const void*>(std::uintptr_t(list.groupFirst[group]) * sizeof(std::uint32_t)));
  ++drawCalls;
  return static_cast<int>(list.groupPieces[group]);
}

void UploadPieceRows(const GlPieceSet& set, std::uint32_t firstPiece, std::uint32_t lastPiece) {
  const std::uint32_t firstRow = firstPiece / kPiecesPerRow, lastRow = lastPiece / kPiecesPerRow;
  const std::size_t rowFloats = std::size_t(kPiecesPerRow) * kTexelsPerPiece * 4;
  glBindTexture(GL_TEXTURE_2D, set.transforms);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(firstRow), kPiecesPerRow * kTexelsPerPiece,
                  static_cast<GLsizei>(lastRow - firstRow + 1), GL_RGBA, GL_FLOAT,
                  set.texels.data() + firstRow * rowFloats);
}

}  // namespace gf::engine
