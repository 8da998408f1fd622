/*
 * Packs polygon meshes into little-endian bytes with 16-bit corner positions, and turns such bytes
 * back into render and collision meshes. The writer stores each mesh's bounds, then its corners as
 * steps between them, then its faces. The parser reads the same fields in the same order through
 * Reader, so a change on one side needs its match on the other. BuildAsset then gives each face
 * its own vertices and a single normal. One bad mesh fails the whole pack, in both directions.
 */
#include "engine/render/mesh_pack.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <glm/geometric.hpp>
#include <sstream>

#include "engine/core/input_file.h"

namespace gf::engine {

namespace {

constexpr char kMagic[8] = {'G', 'F', 'P', 'A', 'C', 'K', '1', '\0'};
// Limits how much ParseMeshPack reserves, as the count is used before any mesh has been read.
constexpr uint32_t kMaxMeshes = 1u << 20;
// The largest 16-bit value: the low bound is stored as 0 and the high bound as 65535.
constexpr float kQuantSteps = 65535.f;

void PutU8(std::string& out, uint8_t v) {
  out.push_back(static_cast<char>(v));
}
// Low byte first whatever the machine's own order: 0x1234 is written as 34, then 12.
void PutU16(std::string& out, uint16_t v) {
  PutU8(out, static_cast<uint8_t>(v & 0xff));
  PutU8(out, static_cast<uint8_t>(v >> 8));
}
void PutU32(std::string& out, uint32_t v) {
  PutU16(out, static_cast<uint16_t>(v & 0xffff));
  PutU16(out, static_cast<uint16_t>(v >> 16));
}
void PutF32(std::string& out, float f) {
  uint32_t bits;
  // Copies the bits as they are; a cast to an integer would convert the value instead.
  std::memcpy(&bits, &f, 4);
  PutU32(out, bits);
}

// Reads little-endian values and remembers the first overrun.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool failed() const { return failed_; }
  size_t offset() const { return at_; }
  uint8_t U8() {
    if (at_ + 1 > bytes_.size()) return Fail<uint8_t>();
    return static_cast<uint8_t>(bytes_[at_++]);
  }
  uint16_t U16() {
    // The low byte is read in its own statement because C++ leaves the order of two calls within
    // one expression open.
    const uint16_t lo = U8();
    return static_cast<uint16_t>(lo | (U8() << 8));
  }
  uint32_t U32() {
    const uint32_t lo = U16();
    return lo | (static_cast<uint32_t>(U16()) << 16);
  }
  float F32() {
    const uint32_t bits = U32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  bool Bytes(char* out, size_t n) {
    if (at_ + n > bytes_.size()) return Fail<bool>();
    std::memcpy(out, bytes_.data() + at_, n);
    at_ += n;
    return true;
  }

 private:
  template <class T>
  T Fail() {
    failed_ = true;
    // Moving to the end makes later value reads fail as well and yield zero, so a caller can read
    // several fields and test failed() once.
    at_ = bytes_.size();
    return T{};
  }
  std::string_view bytes_;
  size_t at_ = 0;
  bool failed_ = false;
};

// Sums over every edge, so corners in a straight line do not spoil the result as they could with a
// single cross product. For (0,0,0), (1,0,0), (0,0,1) the sum is (0,-1,0) and the returned normal
// (0,1,0).
glm::vec3 NewellNormal(const std::vector<glm::vec3>& corners, const std::vector<uint16_t>& face) {
  glm::vec3 n(0.f);
  for (size_t i = 0; i < face.size(); ++i) {
    const glm::vec3& a = corners[face[i]];
    const glm::vec3& b = corners[face[(i + 1) % face.size()]];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  // A face without area sums to zero and gets an upward normal instead of a division by zero.
  const float len = glm::length(n);
  // Newell's sum follows the right-handed rule; our world is left-handed, so a face wound
  // counter-clockwise from outside sums to the inward side.
  return len > 0.f ? -n / len : glm::vec3(0.f, 1.f, 0.f);
}

std::shared_ptr<MeshAsset> BuildAsset(std::vector<glm::vec3> corners,
                                      const std::vector<std::vector<uint16_t>>& faces) {
  Mesh mesh;
  size_t triangles = 0;
  // A face of k corners makes k - 2 triangles. Each face needs at least 3 corners, which the
  // parser has checked; with fewer the unsigned subtraction would wrap.
  for (const auto& f : faces) triangles += f.size() - 2;
  // This equals the sum of all face corners: a cube's 6 quads make 12 triangles, and 12 + 2 * 6 =
  // 24 vertices.
  mesh.positions.reserve(triangles + 2 * faces.size());
  mesh.normals.reserve(mesh.positions.capacity());
  mesh.indices.reserve(triangles * 3);
  std::vector<uint32_t> shapeIndices;
  shapeIndices.reserve(triangles * 3);
  for (const auto& face : faces) {
    const glm::vec3 normal = NewellNormal(corners, face);
    const auto base = static_cast<uint32_t>(mesh.positions.size());
    for (uint16_t c : face) {
      mesh.positions.push_back(corners[c]);
      mesh.normals.push_back(normal);
    }
    // A fan over the convex face; our front faces wind so that cross(b - a, c - a) opposes the
    // normal, which is the order the corners are given in.
    for (uint32_t i = 1; i + 1 < face.size(); ++i) {
      mesh.indices.insert(mesh.indices.end(), {base, base + i, base + i + 1});
      // Same triangles, but indexing the shared corners rather than the repeated vertices: 8
      // points for a cube, not 24.
      shapeIndices.insert(shapeIndices.end(), {face[0], face[i], face[i + 1]});
    }
  }
  mesh.RecomputeBounds();
  auto asset = std::make_shared<MeshAsset>();
  asset->shape.boundsMin = mesh.bounds.min;
  asset->shape.boundsMax = mesh.bounds.max;
  // Colliders get the corners once each: hulls build from few points.
  asset->shape.positions = std::move(corners);
  asset->shape.indices = std::move(shapeIndices);
  // Moved last, since the bounds above are read from it.
  asset->mesh = std::move(mesh);
  return asset;
}

}  // namespace

std::string WriteMeshPack(const std::vector<PolygonMesh>& meshes, std::string& error) {
  error.clear();
  std::string out(kMagic, sizeof kMagic);
  PutU32(out, static_cast<uint32_t>(meshes.size()));
  for (size_t m = 0; m < meshes.size(); ++m) {
    const PolygonMesh& mesh = meshes[m];
    const std::string where = "mesh " + std::to_string(m) + ": ";
    // The count is stored in 16 bits. An empty list is refused here because the parser refuses it
    // too and front() below needs a corner.
    if (mesh.positions.empty() || mesh.positions.size() > 65535) {
      error = where + "has " + std::to_string(mesh.positions.size()) + " corners (1 to 65535 allowed)";
      return {};
    }
    if (mesh.faces.empty() || mesh.faces.size() > 65535) {
      error = where + "has " + std::to_string(mesh.faces.size()) + " faces (1 to 65535 allowed)";
      return {};
    }
    glm::vec3 lo = mesh.positions.front(), hi = lo;
    for (const glm::vec3& p : mesh.positions) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        error = where + "a corner is not a finite number";
        return {};
      }
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    for (int a = 0; a < 3; ++a) PutF32(out, lo[a]);
    for (int a = 0; a < 3; ++a) PutF32(out, hi[a]);
    PutU16(out, static_cast<uint16_t>(mesh.positions.size()));
    PutU16(out, static_cast<uint16_t>(mesh.faces.size()));
    const glm::vec3 extent = hi - lo;
    for (const glm::vec3& p : mesh.positions)
      for (int a = 0; a < 3; ++a) {
        // On a flat axis the extent is zero, so the corner is stored as step 0 and reads back as
        // the low bound.
        const float t = extent[a] > 0.f ? (p[a] - lo[a]) / extent[a] : 0.f;
        // Rounds to the nearest step, so a corner moves by up to about half a step. With bounds 0
        // to 10, 2.5 becomes 0.25 * 65535 = 16383.75, is stored as 16384 and reads back as about
        // 2.50004.
        PutU16(out, static_cast<uint16_t>(std::lround(std::clamp(t, 0.f, 1.f) * kQuantSteps)));
      }
    for (const auto& face : mesh.faces) {
      // The corner count is stored in a single byte, hence the limit of 255.
      if (face.size() < 3 || face.size() > 255) {
        error = where + "a face has " + std::to_string(face.size()) + " corners (3 to 255 allowed)";
        return {};
      }
      PutU8(out, static_cast<uint8_t>(face.size()));
      for (uint16_t c : face) {
        if (c >= mesh.positions.size()) {
          error = where + "corner index " + std::to_string(c) + " is out of range";
          return {};
        }
        PutU16(out, c);
      }
    }
  }
  return out;
}

RenderResult<std::vector<std::shared_ptr<MeshAsset>>> ParseMeshPack(std::string_view bytes,
                                                                    const std::string& sourceName) {
  using Result = RenderResult<std::vector<std::shared_ptr<MeshAsset>>>;
  const std::string prefix = "mesh: " + sourceName + ": ";
  Reader in(bytes);
  char magic[sizeof kMagic];
  if (!in.Bytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0)
    return Result::Fail(prefix + "not a mesh pack (expected the header GFPACK1)");
  const uint32_t count = in.U32();
  if (in.failed() || count > kMaxMeshes)
    return Result::Fail(prefix + "bad mesh count " + std::to_string(count));
  std::vector<std::shared_ptr<MeshAsset>> meshes;
  meshes.reserve(count);
  std::vector<std::vector<uint16_t>> faces;
  for (uint32_t m = 0; m < count; ++m) {
    const std::string where = prefix + "mesh " + std::to_string(m) + ": ";
    glm::vec3 lo, hi;
    for (int a = 0; a < 3; ++a) lo[a] = in.F32();
    for (int a = 0; a < 3; ++a) hi[a] = in.F32();
    const uint16_t cornerCount = in.U16();
    const uint16_t faceCount = in.U16();
    if (in.failed()) return Result::Fail(where + "the file ends inside the mesh header");
    // Equal bounds pass, as a flat mesh has them on one axis.
    for (int a = 0; a < 3; ++a)
      if (!std::isfinite(lo[a]) || !std::isfinite(hi[a]) || hi[a] < lo[a])
        return Result::Fail(where + "bad bounds");
    if (cornerCount == 0 || faceCount == 0) return Result::Fail(where + "no corners or no faces");
    std::vector<glm::vec3> corners(cornerCount);
    const glm::vec3 extent = hi - lo;
    for (glm::vec3& c : corners)
      for (int a = 0; a < 3; ++a) c[a] = lo[a] + extent[a] * (static_cast<float>(in.U16()) / kQuantSteps);
    // Clears the previous mesh's faces, as the list is reused from mesh to mesh.
    faces.assign(faceCount, {});
    for (auto& face : faces) {
      const uint8_t n = in.U8();
      if (n < 3) return Result::Fail(where + "a face with fewer than 3 corners");
      face.resize(n);
      for (uint16_t& c : face) {
        c = in.U16();
        // An index cut off by the end of the file may hold just its low byte, so the range error
        // is held back and the check after the loop reports the short file.
        if (c >= cornerCount && !in.failed())
          return Result::Fail(where + "corner index " + std::to_string(c) + " is out of range (" +
                              std::to_string(cornerCount) + " corners)");
      }
      if (in.failed()) return Result::Fail(where + "the file ends inside the faces");
    }
    if (in.failed()) return Result::Fail(where + "the file ends inside the corners");
    meshes.push_back(BuildAsset(std::move(corners), faces));
  }
  // Bytes left over mean the counts and the data disagree, so the pack is refused even though
  // every mesh was read.
  if (in.offset() != bytes.size()) return Result::Fail(prefix + "unexpected bytes after the last mesh");
  return Result::Ok(std::move(meshes));
}

// The path is used only for reading; errors carry sourceName.
RenderResult<std::vector<std::shared_ptr<MeshAsset>>> LoadMeshPackFile(const std::string& path,
                                                                       const std::string& sourceName) {
  std::string bytes, problem;
  if (!ReadInputFile(path, bytes, problem))
    return RenderResult<std::vector<std::shared_ptr<MeshAsset>>>::Fail("mesh: " + sourceName + ": " +
                                                                       problem);
  return ParseMeshPack(bytes, sourceName);
}

}  // namespace gf::engine
