#pragma once
// An object of a scene: a name, its own active flag, a layer, a transform and components.
// Objects are owned by their scene; a raw pointer stays valid until the end of the frame in which
// the object is destroyed. Keep a Ref<SceneObject> to hold on to one for longer.
#include <cassert>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace gf::engine {

class Component;
class Scene;
struct TypeInfo;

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

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  int layer() const { return layer_; }
  void SetLayer(int layer) {
    assert(layer >= 0 && layer < 32 && "layers are numbered 0 to 31");
    layer_ = layer;
  }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }
  bool isDestroyed() const { return destroyRequested_; }
  const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }

  // Components. A component added to an active object of a running scene gets OnCreate and
  // OnEnable at once, and OnStart before its next update.
  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(std::make_unique<T>()));
  }
  Component* AddComponent(const TypeInfo& type);
  Component* AddComponent(std::unique_ptr<Component> component);
  // Destroys the component at the end of the frame (OnDisable now if it was enabled).
  void RemoveComponent(Component& component);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* GetComponent() const;
  template <class T>
  void GetComponents(std::vector<T*>& out) const;
  // This object first, then its children depth first; inactive objects skipped unless asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  // This object first, then its parents.
  template <class T>
  T* GetComponentInParent() const;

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
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool built_ = true;  // false while a loader or copy is still filling it in: no hooks yet
  bool destroyRequested_ = false;
};

}  // namespace gf::engine

#include "engine/core/component.h"

namespace gf::engine {

template <class T>
T* SceneObject::GetComponent() const {
  for (const auto& c : components_)
    if (!c->isDestroyed())
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
void SceneObject::GetComponents(std::vector<T*>& out) const {
  for (const auto& c : components_)
    if (!c->isDestroyed())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (const Transform* child : transform_.children())
    if (T* t = child->object().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  GetComponents<T>(out);
  for (const Transform* child : transform_.children()) child->object().GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (T* c = t->object().GetComponent<T>()) return c;
  return nullptr;
}

}  // namespace gf::engine
