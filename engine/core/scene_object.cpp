/*
 * Keeps an object's components, active flag and place among the scene's roots in step with its
 * scene. Switching the flag and changing parent both end in the scene's OnObjectActiveChanged.
 * Transform::SetParent calls BeforeParentChange while the old parent is still set and
 * AfterParentChange once the new one is, so an object is in the root list exactly while it has no
 * parent.
 */
#include "engine/core/scene_object.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene.h"

namespace gf::engine {

SceneObject::SceneObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() {
  // Members are destroyed after this body, so the object's token and its components' tokens all
  // read dead before the first component destructor runs.
  life_->alive = false;
  for (auto& c : components_) c->life_->alive = false;
}

std::string SceneObject::Path() const {
  std::string path;
  for (const Transform* t = &transform_; t; t = t->parent()) path = "/" + t->object().name() + path;
  return path;
}

bool SceneObject::ParentActive() const {
  const Transform* p = transform_.parent();
  return p ? p->object().activeInTree_ : true;
}

void SceneObject::Activate(bool active) {
  if (active_ == active) return;
  active_ = active;
  scene_->OnObjectActiveChanged(*this);
}

Component* SceneObject::Attach(const TypeInfo& type) {
  assert(type.create && "Attach: this component type cannot be made from data (abstract?)");
  return Attach(type.create());
}

Component* SceneObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  // The owner is set and the component stored before the calls below, so both find it in place.
  c->object_ = this;
  components_.push_back(std::move(component));
  if (built_) c->OnAddedAtRunTime();
  scene_->OnComponentAdded(*c);
  return c;
}

void SceneObject::Detach(Component& component) {
  assert(component.object_ == this && "Detach: the component belongs to another object");
  scene_->Destroy(component);
}

void SceneObject::BeforeParentChange() {
  if (!transform_.parent()) scene_->RemoveRoot(this);
}

void SceneObject::AfterParentChange() {
  if (!transform_.parent()) scene_->AddRoot(this);
  scene_->OnObjectActiveChanged(*this);
}

void SceneObject::SetRootIndex(size_t index) {
  auto& roots = scene_->roots_;
  auto it = std::find(roots.begin(), roots.end(), this);
  if (it == roots.end()) return;
  roots.erase(it);
  // The index counts places after the removal and is capped: with roots A, B, C, moving A to 9
  // gives B, C, A.
  roots.insert(roots.begin() + std::min(index, roots.size()), this);
}

size_t SceneObject::RootIndex() const {
  const auto& roots = scene_->roots_;
  return static_cast<size_t>(std::find(roots.begin(), roots.end(), this) - roots.begin());
}

}  // namespace gf::engine
