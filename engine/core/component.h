#pragma once
// Base of everything attached to a scene object. Override only the hooks you use.
//
// Lifecycle: OnCreate once (when its object is first active in a running scene), OnActivate and
// OnDeactivate each time it becomes active-and-enabled or stops being so, OnStart once before its
// first OnFrame, OnDestroy once at the end of the frame it was destroyed in.
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/physics_events.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"

namespace gf::engine {

class Engine;
class Scene;
class SceneObject;
class Transform;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  virtual const TypeInfo& Type() const = 0;

  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  Scene& scene() const;
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object active in the hierarchy of a running scene, and not destroyed.
  bool IsLive() const;
  bool isDestroyed() const { return destroyed_; }

  // Timed routines owned by this component. They stop when the object goes inactive or is
  // destroyed. The routine runs at once up to its first wait.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  // Delayed call of a reflected method by name; cancelled by CancelCalls or when disabled.
  void CallAfter(std::string_view method, float seconds);
  void CancelCalls();
  void CancelCalls(std::string_view method);
  bool IsCallPending(std::string_view method) const;

  template <class T>
  T* Find() const;

  const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }

  // The per-frame hooks the type overrides: the scene calls only those, every frame (a level has
  // thousands of components, and few do anything every frame). GF_COMPONENT works them out for
  // each type; a type without it is called for all three.
  static constexpr uint8_t kFrameHook = 1, kPhysicsStepHook = 2, kLateFrameHook = 4, kAllFrameHooks = 7;
  virtual uint8_t FrameHooks() const { return kAllFrameHooks; }

 protected:
  virtual void OnCreate() {}
  virtual void OnActivate() {}
  virtual void OnStart() {}
  virtual void OnFrame() {}
  virtual void OnPhysicsStep() {}
  virtual void OnLateFrame() {}
  virtual void OnDeactivate() {}
  virtual void OnDestroy() {}
  virtual void OnContact(const Contact& contact) {}
  virtual void OnTriggerEntry(const TriggerHit& hit) {}
  virtual void OnTap() {}
  // Called when code adds the component to an object that is already built (not while a scene
  // or a copy is being made from data), before OnCreate. Colliders fit themselves to a mesh here.
  virtual void OnAddedAtRunTime() {}

 private:
  friend class SceneObject;
  friend class Scene;
  friend class ComponentEvents;
  friend class RoutineScheduler;

  SceneObject* object_ = nullptr;
  std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
  bool enabled_ = true;
  bool created_ = false;         // OnCreate ran
  bool activateHooked_ = false;  // OnActivate ran and OnDeactivate has not yet
  bool started_ = false;         // OnStart ran
  bool startQueued_ = false;
  bool destroyed_ = false;  // destruction requested
  // Delayed calls waiting to run (not yet due or cancelled), so that a component without any is
  // passed over when it is switched off, and one with a single call finds it at once.
  uint32_t pendingCalls_ = 0;
  uint64_t lastCallId_ = 0;
};

// Lets engine modules (physics, input) deliver events to components.
class ComponentEvents {
 public:
  static void Contact(Component& c, const engine::Contact& contact) {
    if (c.IsLive()) c.OnContact(contact);
  }
  static void TriggerEntry(Component& c, const TriggerHit& hit) {
    if (c.IsLive()) c.OnTriggerEntry(hit);
  }
  static void Tap(Component& c) {
    if (c.IsLive()) c.OnTap();
  }
};

}  // namespace gf::engine

#include "engine/core/scene_object.h"

namespace gf::engine {
template <class T>
T* Component::Find() const {
  return object_->Find<T>();
}
}  // namespace gf::engine
