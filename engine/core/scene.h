#pragma once
// A scene: the objects of one level or screen, and the lifecycle that drives their components.
//
// A scene is Building while a loader fills it (no hooks run), Live while it is the running scene,
// and Gone once replaced (its objects disabled and destroyed). Scenes that hold templates stay
// Building for ever: their objects are prototypes that are copied, never run.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/ref.h"

namespace gf::engine {

class Component;
class Engine;
class SceneObject;

class Scene {
 public:
  enum class State { Building, Live, Gone };

  Scene(Engine* engine, std::string name, int buildIndex = -1);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& engine() const;
  bool hasEngine() const { return engine_ != nullptr; }
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  State state() const { return state_; }
  bool isLive() const { return state_ == State::Live; }
  bool isGone() const { return state_ == State::Gone; }

  // A new active object, at the top of the scene or under a parent, with its hooks as they come.
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  // For loaders and copies: an object whose components get no hooks until FinishBuild is called
  // on the root of what was built.
  SceneObject* CreateObjectForBuild(std::string name, SceneObject* parent = nullptr);
  void FinishBuild(SceneObject& root);

  // Destruction waits for the end of the frame; the object keeps working until then.
  void Destroy(SceneObject& object);
  void Destroy(Component& component);

  const std::vector<SceneObject*>& roots() const { return roots_; }
  size_t objectCount() const { return objects_.size(); }
  // "/A/B" or "A/B": names from the scene root. The first match at each level wins.
  SceneObject* FindPath(std::string_view path) const;
  // Every object, parents before children, in hierarchy order.
  void ForEachObject(const std::function<void(SceneObject&)>& visit, bool includeInactive = true) const;

  // Scene-wide searches over active objects, in hierarchy order.
  template <class T>
  T* FindComponent() const;
  template <class T>
  std::vector<T*> FindComponents() const;

  // State a module keeps per scene, so per-frame code need not search the scene (the live
  // cameras, which register themselves as they activate): one T per scene, made on first use and
  // freed with the scene. Not the scene's own state, so a const scene hands it out too.
  template <class T>
  T& Local() const;

  // Frame phases, called by the engine.
  void Start();  // Building -> Live: OnCreate and OnActivate for active objects, then OnStart
  void PhysicsStep();
  void RunPendingStarts();
  void Update();
  void LateFrame();
  void FlushDestroyed();
  void Unload();  // disables and destroys everything (disable hooks run), then Gone

  // Internal to the lifecycle (SceneObject and Component call these).
  void OnObjectActiveChanged(SceneObject& object);
  void OnComponentAdded(Component& component);
  void OnComponentEnabledChanged(Component& component);
  void OnComponentRemoved(Component& component);

 private:
  friend class SceneObject;
  void AddRoot(SceneObject* o);
  void RemoveRoot(SceneObject* o);
  void CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out) const;
  // A list of objects lent for the length of one call; nested calls get lists of their own.
  class ScratchList {
   public:
    explicit ScratchList(Scene& scene);
    ~ScratchList();
    ScratchList(const ScratchList&) = delete;
    ScratchList& operator=(const ScratchList&) = delete;
    std::vector<SceneObject*>& get() { return *list_; }

   private:
    Scene& scene_;
    std::vector<SceneObject*>* list_;
  };
  void BringToLife(const std::vector<SceneObject*>& nodes);
  bool HooksAllowed(const SceneObject& o) const;
  void EnsureCreated(Component& c);
  void SyncEnabled(Component& c, bool objectWentInactive);
  void RefreshSubtree(SceneObject& root);
  void QueueStart(Component& c);
  void DestroyNow(SceneObject& object);
  void DestroyComponentNow(Component& c);
  void Forget(Component& c);  // off the lists of components (their entries become null)
  void ForgetDead();          // the same for every component whose life has ended

  Engine* engine_;
  std::string name_;
  int buildIndex_;
  State state_ = State::Building;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<SceneObject*> roots_;
  bool unloading_ = false;              // inside Unload: roots are not taken off the list one by one
  std::vector<Component*> components_;  // every component in creation order; null once destroyed
  // The same, but only those whose type overrides OnFrame, OnPhysicsStep or OnLateFrame.
  std::vector<Component*> frameHooks_, physicsStepHooks_, lateFrameHooks_;
  bool destroyedSinceSweep_ = false;  // something was destroyed: sweep the lists at the frame's end
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<SceneObject>> pendingDestroy_;
  std::vector<Ref<Component>> pendingComponentDestroy_;
  mutable std::unordered_map<std::type_index, std::shared_ptr<void>> locals_;
  std::deque<std::vector<SceneObject*>> scratch_;  // a deque: lent lists stay put as it grows
  size_t scratchInUse_ = 0;
};

}  // namespace gf::engine

#include "engine/core/scene_object.h"

namespace gf::engine {

template <class T>
T* Scene::FindComponent() const {
  T* found = nullptr;
  std::function<bool(SceneObject&)> walk = [&](SceneObject& o) {
    if (!o.IsActiveInTree()) return false;
    if ((found = o.Find<T>())) return true;
    for (Transform* c : o.transform().children())
      if (walk(c->object())) return true;
    return false;
  };
  for (SceneObject* r : roots_)
    if (walk(*r)) break;
  return found;
}

template <class T>
T& Scene::Local() const {
  std::shared_ptr<void>& slot = locals_[std::type_index(typeid(T))];
  if (!slot) slot = std::make_shared<T>();
  return *static_cast<T*>(slot.get());
}

template <class T>
std::vector<T*> Scene::FindComponents() const {
  std::vector<T*> out;
  for (SceneObject* r : roots_) r->FindAllInChildren<T>(out, false);
  return out;
}

}  // namespace gf::engine
