#pragma once
// The volume a view-projection matrix sees (a camera's frustum, the sun's box), as six planes,
// for leaving out what lies wholly outside it before it is drawn.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace gf::engine {

struct ViewVolume {
  glm::vec4 planes[6];  // xyz: inward unit normal, w: offset; inside when dot >= 0

  static ViewVolume Of(const glm::mat4& viewProjection);
  // False only when the sphere (centre xyz, radius w) lies wholly outside: a sphere across an
  // edge or a corner counts as seen.
  bool MaySee(const glm::vec4& sphere) const;
  // False only when the sphere swept from where it is along `travel` (a unit direction) for
  // `length` lies wholly outside: a caster whose shadow can fall on nothing this volume sees.
  bool MaySeeSweep(const glm::vec4& sphere, const glm::vec3& travel, float length) const;
};

}  // namespace gf::engine
