#pragma once
// An object of a scene: a name, its own active flag, a layer, a transform and components.
// Objects are owned by their scene; a raw pointer stays valid until the end of the frame in which
// the object is destroyed. Keep a Ref<SceneObject> to hold on to one for longer.
#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace gf::engine {

class Component;
class Scene;
class SceneObject;
struct TypeInfo;

// Told when a watched object stops being active in its scene (it or a parent was switched off),
// after its components' OnDeactivate. The tag is the watcher's own, given with WatchActivity.
class ActivityWatcher {
 public:
  virtual void OnWentInactive(SceneObject& object, uint64_t tag) = 0;

 protected:
  ~ActivityWatcher() = default;
};

class SceneObject {
 public:
  SceneObject(Scene& scene, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // Path from the scene root: "/MovementBase/Player".
  std::string Path() const;

  bool IsActive() const { return active_; }
  bool IsActiveInTree() const { return activeInTree_; }
  void Activate(bool active);
  // One watcher per object (a pool keeping track of its free copies); nullptr stops watching. The
  // watcher must stop before it goes, unless the object goes first.
  void WatchActivity(ActivityWatcher* watcher, uint64_t tag = 0) {
    activityWatcher_ = watcher;
    activityTag_ = tag;
  }

  int layer() const { return layer_; }
  void SetLayer(int layer) {
    assert(layer >= 0 && layer < 32 && "layers are numbered 0 to 31");
    if (layer_ == layer) return;
    layer_ = layer;
    transform_.ReportChange();
  }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }
  bool isDestroyed() const { return destroyRequested_; }
  const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }

  // Components. A component added to an active object of a running scene gets OnCreate and
  // OnActivate at once, and OnStart before its next update.
  template <class T>
  T* Attach() {
    return static_cast<T*>(Attach(std::make_unique<T>()));
  }
  Component* Attach(const TypeInfo& type);
  Component* Attach(std::unique_ptr<Component> component);
  // Destroys the component at the end of the frame (OnDeactivate now if it was enabled).
  void Detach(Component& component);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* Find() const;
  template <class T>
  void FindAll(std::vector<T*>& out) const;
  // This object first, then its children depth first; inactive objects skipped unless asked.
  template <class T>
  T* FindInChildren(bool includeInactive = false) const;
  template <class T>
  void FindAllInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  // This object first, then its parents.
  template <class T>
  T* FindInParents() const;

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;

  void BeforeParentChange();
  void AfterParentChange();
  void SetRootIndex(size_t index);
  size_t RootIndex() const;
  bool ParentActive() const;

  Scene* scene_;
  std::string name_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
  ActivityWatcher* activityWatcher_ = nullptr;
  uint64_t activityTag_ = 0;
  int layer_ = 0;
  bool active_ = true;
  bool activeInTree_ = true;
  bool built_ = true;  // false while a loader or copy is still filling it in: no hooks yet
  bool destroyRequested_ = false;
};

// The object of `parent`'s child at `index` in child order; none for no parent or past the last
// child, so look-ups down an authored tree can be chained.
inline SceneObject* ChildObject(const SceneObject* parent, size_t index) {
  Transform* child = parent ? parent->transform().Child(index) : nullptr;
  return child ? &child->object() : nullptr;
}

}  // namespace gf::engine

#include "engine/core/component.h"

namespace gf::engine {

template <class T>
T* SceneObject::Find() const {
  for (const auto& c : components_)
    if (!c->isDestroyed())
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
void SceneObject::FindAll(std::vector<T*>& out) const {
  for (const auto& c : components_)
    if (!c->isDestroyed())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
}

template <class T>
T* SceneObject::FindInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInTree_) return nullptr;
  if (T* t = Find<T>()) return t;
  for (const Transform* child : transform_.children())
    if (T* t = child->object().FindInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
void SceneObject::FindAllInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInTree_) return;
  FindAll<T>(out);
  for (const Transform* child : transform_.children())
    child->object().FindAllInChildren<T>(out, includeInactive);
}

template <class T>
T* SceneObject::FindInParents() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (T* c = t->object().Find<T>()) return c;
  return nullptr;
}

}  // namespace gf::engine
