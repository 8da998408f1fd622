#pragma once
// Collider components. A collider belongs to the nearest RigidBody at or above its object; with
// none it is static world geometry. Changes of size, trigger flag or body take effect at the next
// fixed step. A disabled collider neither collides nor reports.
#include <glm/vec3.hpp>
#include <string>

#include "engine/core/component.h"
#include "engine/physics/collider_def.h"
#include "engine/physics/physics_ids.h"

namespace gf::engine {

class PhysicsSystem;
class RigidBody;

class Collider : public Component {
 public:
  bool trigger = false;
  PhysicsMaterial material;

  void SetTrigger(bool trigger);
  void SetMaterial(const PhysicsMaterial& m);
  // The nearest enabled RigidBody at or above this object, or none.
  RigidBody* attachedRigidBody() const;
  ColliderId colliderId() const { return collider_; }

  // Fills the shape part of a collider definition in the collider object's own space (unscaled).
  // Returns false when there is nothing to build (no mesh, degenerate size).
  virtual bool DescribeShape(ColliderDef& def) const = 0;
  // Why DescribeShape found nothing to build, for the log; empty when that is no fault.
  virtual std::string ShapeProblem() const { return {}; }
  // Rebuilds the world collider at the next step (call after changing shape fields).
  void MarkChanged();

 protected:
  void OnActivate() override;
  void OnDeactivate() override;
  void OnDestroy() override;

 private:
  friend class PhysicsSystem;
  PhysicsSystem* System() const;

  ColliderId collider_;
  BodyId staticBody_;  // its own static body, when no RigidBody carries it
  uint64_t syncedVersion_ = ~0ull;
  size_t queueIndex_ = 0;  // its place in the system's build queue while queued_
  bool queued_ = false;
};

class BoxCollider : public Collider {
  GF_COMPONENT(BoxCollider)
 public:
  glm::vec3 center{0.f};
  glm::vec3 size{1.f};
  void SetSize(const glm::vec3& s);
  void SetCenter(const glm::vec3& c);
  // Sizes the box to the bounds of the object's mesh, if it shows one.
  bool FitToMesh();
  bool DescribeShape(ColliderDef& def) const override;

 protected:
  void OnAddedAtRunTime() override { FitToMesh(); }
};

class SphereCollider : public Collider {
  GF_COMPONENT(SphereCollider)
 public:
  glm::vec3 center{0.f};
  float radius = 0.5f;
  bool DescribeShape(ColliderDef& def) const override;
};

// The mesh comes from the object's MeshSource (the component that shows it).
class MeshCollider : public Collider {
  GF_COMPONENT(MeshCollider)
 public:
  bool convex = false;  // convex hull; otherwise a static triangle mesh
  void SetConvex(bool c);
  bool DescribeShape(ColliderDef& def) const override;
  std::string ShapeProblem() const override;
};

}  // namespace gf::engine
