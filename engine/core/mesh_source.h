#pragma once
// The shape of a mesh as other modules need it: physics builds hulls and triangle meshes from it,
// colliders size themselves to its bounds. A component that shows a mesh implements MeshSource.
#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

namespace gf::engine {

struct MeshShape {
  std::vector<glm::vec3> positions;  // local space
  std::vector<uint32_t> indices;     // triangles
  glm::vec3 boundsMin{0.f}, boundsMax{0.f};
  glm::vec3 boundsCenter() const { return (boundsMin + boundsMax) * 0.5f; }
  glm::vec3 boundsSize() const { return boundsMax - boundsMin; }
};

class MeshSource {
 public:
  virtual ~MeshSource() = default;
  // nullptr when no mesh is set.
  virtual const MeshShape* GetMeshShape() const = 0;
};

}  // namespace gf::engine
