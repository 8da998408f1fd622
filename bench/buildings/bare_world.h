#pragma once
// The anchor of the building benchmark: a bare Bullet world holding the same shapes as a scene's
// colliders, every one a static object at the collider's pose with the collider's friction and
// bounce (triggers without contact response), set up as PhysicsWorld sets up its own world. Pieces
// can be turned dynamic to price their motion.
#include <memory>
#include <vector>

namespace gf::engine {
class Collider;
class Scene;
}  // namespace gf::engine

namespace gf::bench {

class BareWorld {
 public:
  explicit BareWorld(const engine::Scene& scene);
  ~BareWorld();

  // Makes the objects of these colliders dynamic as their bodies stand now: mass, velocities,
  // damping and sleep thresholds (a collider without a body gets `mass`, at rest).
  void MakeDynamic(const std::vector<const engine::Collider*>& colliders, float mass);
  // Makes the objects of these colliders kinematic, placed at their colliders' poses at each step
  // (the level's moving things: guards' bones, the player, gates).
  void MakeKinematic(const std::vector<const engine::Collider*>& colliders);
  void Step(float dt);
  int objects() const;
  int awake() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gf::bench
