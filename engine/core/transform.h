#pragma once
// Placement of a scene object: parent, ordered children, local position/rotation/scale, and the
// world values derived from them. World values are cached and recomputed when an ancestor moves.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace gf::engine {

class Component;
class SceneObject;
class Transform;

// Told about changes of watched transforms (see Transform::Watch).
class TransformWatcher {
 public:
  // The first change of the transform's world placement, or of its object's layer, since the
  // watcher last called ClearChanged.
  virtual void OnTransformChanged(Transform& transform) = 0;
  // A watched transform is being destroyed while still watched.
  virtual void OnTransformGone(Transform& transform) = 0;

 protected:
  ~TransformWatcher() = default;
};

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}
  ~Transform();
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& object() const { return owner_; }

  // Hierarchy. Children keep their order; SetParent appends at the end.
  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  size_t ChildCount() const { return children_.size(); }
  Transform* Child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  Transform* Find(std::string_view childName) const;  // direct child by name
  // Keeps the world placement when worldPositionStays is true (the usual case), else the local one.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  void SetSiblingIndex(size_t index);
  size_t GetSiblingIndex() const;
  bool IsChildOf(const Transform& ancestor) const;  // true for itself too
  Transform& root();

  // Local values (relative to the parent).
  const glm::vec3& localPosition() const { return localPosition_; }
  const glm::quat& localRotation() const { return localRotation_; }
  const glm::vec3& localScale() const { return localScale_; }
  glm::vec3 localEulerDegrees() const { return QuatToEuler(localRotation_); }
  void SetLocalPosition(const glm::vec3& p);
  void SetLocalRotation(const glm::quat& r);
  void SetLocalEulerDegrees(const glm::vec3& e) { SetLocalRotation(EulerToQuat(e)); }
  void SetLocalScale(const glm::vec3& s);

  // World values.
  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 eulerDegrees() const { return QuatToEuler(rotation()); }
  glm::vec3 worldScale() const;
  void SetPosition(const glm::vec3& p);
  void SetRotation(const glm::quat& r);
  void SetEulerDegrees(const glm::vec3& e) { SetRotation(EulerToQuat(e)); }
  void SetPositionAndRotation(const glm::vec3& p, const glm::quat& r);
  // The same, for a writer that has moved an object above this one since anything below this one
  // was last read (physics reading a ragdoll's bones back, parents first): everything below is
  // marked moved already, so only this object is marked again. Below, versions then step once
  // for the two moves, not twice.
  void SetPositionAndRotationBelowMoved(const glm::vec3& p, const glm::quat& r);

  const glm::mat4& localToWorld() const;
  const glm::mat4& worldToLocal() const;
  glm::vec3 LocalToWorldPoint(const glm::vec3& local) const;
  glm::vec3 WorldToLocalPoint(const glm::vec3& world) const;
  glm::vec3 TransformDirection(const glm::vec3& local) const { return rotation() * local; }

  glm::vec3 forward() const { return rotation() * kWorldForward; }
  glm::vec3 right() const { return rotation() * kWorldRight; }
  glm::vec3 up() const { return rotation() * kWorldUp; }

  // Turns the object so its +z faces a world point, keeping +y towards worldUp.
  void LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp = kWorldUp);
  void LookAlong(const glm::vec3& direction, const glm::vec3& worldUp = kWorldUp);
  void Rotate(const glm::vec3& eulerDegrees, bool inWorldSpace = false);
  void Translate(const glm::vec3& delta, bool inWorldSpace = true);

  // Bumped whenever the world placement of this object changes (for physics and renderers that
  // mirror it).
  uint64_t version() const { return version_; }

  // Change watch, for systems that mirror objects (physics keeps a list of what moved instead of
  // walking every body). Watches are counted and must all name the same watcher; the watcher hears
  // of a change once until it calls ClearChanged.
  void Watch(TransformWatcher& watcher);
  void Unwatch();
  bool changeReported() const { return changeReported_; }
  void ClearChanged() { changeReported_ = false; }
  // The watcher's own component for this transform (physics keeps the object's rigid body here
  // while its body is in the world), so the watcher need not search the object for it.
  Component* watchedBy() const { return watchedBy_; }
  void SetWatchedBy(Component* component) { watchedBy_ = component; }

 private:
  friend class SceneObject;
  friend class Scene;
  void MarkDirty();
  void MarkDirtyAlone();  // this object, not those below it
  // Returns whether the local values changed.
  bool SetLocalPositionAndRotationFor(const glm::vec3& p, const glm::quat& r);
  void DetachFromParent();
  // The local values that put the object at a world position / rotation under its parent.
  glm::vec3 LocalPositionFor(const glm::vec3& world) const;
  glm::quat LocalRotationFor(const glm::quat& world) const;
  void ReportChange() {
    if (watcher_ && !changeReported_) {
      changeReported_ = true;
      watcher_->OnTransformChanged(*this);
    }
  }

  // Laid out by cache line. The first holds all that marking a move reads and writes: a guard's
  // body moves by a hair every step and marks its whole skeleton, forty transforms each elsewhere in
  // memory, so each of them costs one line, not two or three. The second holds the local values and
  // the chain a world rotation walks up; the world matrix and its inverse follow.
  alignas(64) std::vector<Transform*> children_;
  uint64_t version_ = 0;
  TransformWatcher* watcher_ = nullptr;
  Component* watchedBy_ = nullptr;
  uint32_t watchCount_ = 0;
  bool changeReported_ = false;
  // World values, kept until this object or one above it moves: a parent's rotation and inverse are
  // read for every world write below it (physics reads a hundred pieces back into a part each step).
  mutable bool dirty_ = true;
  mutable bool inverseStale_ = true;
  mutable bool rotationStale_ = true;
  SceneObject& owner_;

  Transform* parent_ = nullptr;
  glm::vec3 localPosition_{0.f};
  glm::quat localRotation_{1.f, 0.f, 0.f, 0.f};
  glm::vec3 localScale_{1.f};
  mutable glm::quat worldRotation_{1.f, 0.f, 0.f, 0.f};

  mutable glm::mat4 world_{1.f};
  mutable glm::mat4 worldToLocal_{1.f};
};

}  // namespace gf::engine
