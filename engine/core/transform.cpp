#include "engine/core/transform.h"

#include <algorithm>
#include <cassert>
#include <glm/gtc/matrix_inverse.hpp>

#include "engine/core/scene_object.h"

namespace gf::engine {

Transform::~Transform() {
  if (watcher_) watcher_->OnTransformGone(*this);
}

void Transform::Watch(TransformWatcher& watcher) {
  assert((!watcher_ || watcher_ == &watcher) && "Transform::Watch: one watcher per transform");
  watcher_ = &watcher;
  ++watchCount_;
}

void Transform::Unwatch() {
  assert(watchCount_ > 0 && "Transform::Unwatch without a Watch");
  if (watchCount_ > 0 && --watchCount_ == 0) {
    watcher_ = nullptr;
    changeReported_ = false;
  }
}

Transform* Transform::Find(std::string_view childName) const {
  for (Transform* c : children_)
    if (c->object().name() == childName) return c;
  return nullptr;
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  assert((!newParent || !newParent->IsChildOf(*this)) && "SetParent: an object cannot be its own ancestor");
  assert((!newParent || &newParent->object().scene() == &object().scene()) &&
         "SetParent: parent and child must belong to the same scene");
  const glm::vec3 wp = position();
  const glm::quat wr = rotation();
  const glm::vec3 ws = worldScale();
  owner_.BeforeParentChange();
  DetachFromParent();
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    if (parent_) {
      localPosition_ = parent_->WorldToLocalPoint(wp);
      localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * wr);
      const glm::vec3 ps = parent_->worldScale();
      localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                     ps.z != 0 ? ws.z / ps.z : ws.z};
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  MarkDirty();
  owner_.AfterParentChange();
}

void Transform::SetSiblingIndex(size_t index) {
  if (!parent_) {
    owner_.SetRootIndex(index);
    return;
  }
  auto& s = parent_->children_;
  s.erase(std::find(s.begin(), s.end(), this));
  s.insert(s.begin() + std::min(index, s.size()), this);
}

size_t Transform::GetSiblingIndex() const {
  if (!parent_) return owner_.RootIndex();
  const auto& s = parent_->children_;
  return static_cast<size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

void Transform::MarkDirtyAlone() {
  ++version_;
  dirty_ = true;
  inverseStale_ = true;
  rotationStale_ = true;
  ReportChange();
}

void Transform::MarkDirty() {
  // Always walks the whole subtree: every descendant's world placement (and version) changes.
  MarkDirtyAlone();
  // The children lie elsewhere in memory (a guard's whole skeleton when its body moves): all of
  // them are asked for before the first is written, so their fetches overlap.
  for (Transform* c : children_) {
    __builtin_prefetch(&c->children_, 0);
    __builtin_prefetch(&c->version_, 1);
  }
  for (Transform* c : children_) c->MarkDirty();
}

// A write that leaves the stored value as it was changes nothing: the object has not moved, and
// systems mirroring it (physics, the kept shadow layer) are not told it did. Animators and turning
// guards write every frame whether or not their pose changes.
void Transform::SetLocalPosition(const glm::vec3& p) {
  if (p == localPosition_) return;
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const glm::quat& r) {
  const glm::quat n = glm::normalize(r);
  if (n == localRotation_) return;
  localRotation_ = n;
  MarkDirty();
}
void Transform::SetLocalScale(const glm::vec3& s) {
  if (s == localScale_) return;
  localScale_ = s;
  MarkDirty();
}

const glm::mat4& Transform::localToWorld() const {
  if (dirty_) {
    const glm::mat4 local = ComposeTrs(localPosition_, localRotation_, localScale_);
    world_ = parent_ ? parent_->localToWorld() * local : local;
    dirty_ = false;
  }
  return world_;
}

const glm::mat4& Transform::worldToLocal() const {
  if (inverseStale_) {
    worldToLocal_ = glm::inverse(localToWorld());
    inverseStale_ = false;
  }
  return worldToLocal_;
}

glm::vec3 Transform::position() const {
  return glm::vec3(localToWorld()[3]);
}

glm::quat Transform::rotation() const {
  if (rotationStale_) {
    // Each time from the chain of local rotations, not from the parent's kept one: the same value
    // whichever object along the chain was asked first.
    glm::quat r = localRotation_;
    for (const Transform* t = parent_; t; t = t->parent_) r = t->localRotation_ * r;
    worldRotation_ = glm::normalize(r);
    rotationStale_ = false;
  }
  return worldRotation_;
}

glm::vec3 Transform::worldScale() const {
  glm::vec3 s = localScale_;
  for (const Transform* t = parent_; t; t = t->parent_) s *= t->localScale_;
  return s;
}

glm::vec3 Transform::LocalPositionFor(const glm::vec3& world) const {
  return parent_ ? parent_->WorldToLocalPoint(world) : world;
}

glm::quat Transform::LocalRotationFor(const glm::quat& world) const {
  return parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : glm::normalize(world);
}

// Under a parent a world value goes through the parent's inverse and need not come back to the
// same bits: the world value the object already has is a write that changes nothing too.
void Transform::SetPosition(const glm::vec3& p) {
  if (parent_ && p == position()) return;
  SetLocalPosition(LocalPositionFor(p));
}

void Transform::SetRotation(const glm::quat& r) {
  if (parent_ && r == rotation()) return;
  const glm::quat local = LocalRotationFor(r);
  if (local == localRotation_) return;
  localRotation_ = local;
  MarkDirty();
}

bool Transform::SetLocalPositionAndRotationFor(const glm::vec3& p, const glm::quat& r) {
  const bool samePosition = parent_ && p == position();
  const bool sameRotation = parent_ && r == rotation();
  const glm::vec3 position = samePosition ? localPosition_ : LocalPositionFor(p);
  const glm::quat rotation = sameRotation ? localRotation_ : LocalRotationFor(r);
  if (position == localPosition_ && rotation == localRotation_) return false;
  localPosition_ = position;
  localRotation_ = rotation;
  return true;
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
  if (SetLocalPositionAndRotationFor(p, r)) MarkDirty();
}

void Transform::SetPositionAndRotationBelowMoved(const glm::vec3& p, const glm::quat& r) {
  if (SetLocalPositionAndRotationFor(p, r)) MarkDirtyAlone();
}

glm::vec3 Transform::LocalToWorldPoint(const glm::vec3& local) const {
  return glm::vec3(localToWorld() * glm::vec4(local, 1.f));
}

glm::vec3 Transform::WorldToLocalPoint(const glm::vec3& world) const {
  return glm::vec3(worldToLocal() * glm::vec4(world, 1.f));
}

void Transform::LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp) {
  LookAlong(worldPoint - position(), worldUp);
}

void Transform::LookAlong(const glm::vec3& direction, const glm::vec3& worldUp) {
  if (glm::length(direction) < 1e-6f) return;
  SetRotation(LookRotation(direction, worldUp));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, bool inWorldSpace) {
  const glm::quat q = EulerToQuat(eulerDegrees);
  if (inWorldSpace)
    SetRotation(q * rotation());
  else
    SetLocalRotation(localRotation_ * q);
}

void Transform::Translate(const glm::vec3& delta, bool inWorldSpace) {
  SetPosition(position() + (inWorldSpace ? delta : rotation() * delta));
}

}  // namespace gf::engine
