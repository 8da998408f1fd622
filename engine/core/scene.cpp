#include "engine/core/scene.h"

#include <algorithm>
#include <cassert>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace gf::engine {

Scene::Scene(Engine* engine, std::string name, int buildIndex)
    : engine_(engine), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
  if (state_ == State::Live) Unload();
  // Children are freed with everything else; clear roots first so nothing walks freed memory.
  roots_.clear();
  objects_.clear();
}

Engine& Scene::engine() const {
  assert(engine_ && "this scene was made without an engine (a template holder?)");
  return *engine_;
}

SceneObject* Scene::CreateObject(std::string name, SceneObject* parent) {
  SceneObject* o = CreateObjectForBuild(std::move(name), parent);
  o->built_ = true;
  o->activeInTree_ = o->active_ && o->ParentActive();
  return o;
}

SceneObject* Scene::CreateObjectForBuild(std::string name, SceneObject* parent) {
  assert((!parent || &parent->scene() == this) && "CreateObject: the parent belongs to another scene");
  objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
  SceneObject* o = objects_.back().get();
  o->built_ = false;
  if (parent) {
    o->transform_.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&o->transform_);
  } else {
    roots_.push_back(o);
  }
  o->activeInTree_ = o->active_ && o->ParentActive();
  return o;
}

void Scene::FinishBuild(SceneObject& root) {
  std::vector<SceneObject*> nodes;
  CollectSubtree(root, nodes);
  BringToLife(nodes);
}

void Scene::BringToLife(const std::vector<SceneObject*>& nodes) {
  for (SceneObject* n : nodes) {
    n->built_ = true;
    n->activeInTree_ = n->active_ && n->ParentActive();
  }
  // All creation hooks first, then all enable hooks, so that every object of what was built is
  // set up before any of them is enabled (singletons claim their instance on creation).
  for (SceneObject* n : nodes)
    for (size_t i = 0; i < n->components_.size(); ++i) EnsureCreated(*n->components_[i]);
  for (SceneObject* n : nodes)
    for (size_t i = 0; i < n->components_.size(); ++i) SyncEnabled(*n->components_[i], false);
}

void Scene::CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out) const {
  out.push_back(&root);
  for (size_t i = 0; i < root.transform_.children_.size(); ++i)
    CollectSubtree(root.transform_.children_[i]->object(), out);
}

bool Scene::HooksAllowed(const SceneObject& o) const {
  return state_ == State::Live && o.built_;
}

void Scene::EnsureCreated(Component& c) {
  SceneObject& o = *c.object_;
  if (c.created_ || !o.activeInTree_ || !HooksAllowed(o)) return;
  c.created_ = true;
  c.OnCreate();
}

void Scene::SyncEnabled(Component& c, bool objectWentInactive) {
  SceneObject& o = *c.object_;
  const bool want = c.created_ && c.enabled_ && !c.destroyed_ && o.activeInTree_ && HooksAllowed(o);
  if (want && !c.activateHooked_) {
    c.activateHooked_ = true;
    c.OnActivate();
    if (!c.started_) QueueStart(c);
  } else if (!want && c.activateHooked_) {
    c.activateHooked_ = false;
    if (engine_) {
      engine_->routines().CancelCalls(c);
      if (objectWentInactive || !o.activeInTree_) engine_->routines().StopAll(c);
    }
    c.OnDeactivate();
  }
}

void Scene::QueueStart(Component& c) {
  if (c.startQueued_) return;
  c.startQueued_ = true;
  pendingStart_.emplace_back(&c);
}

Scene::ScratchList::ScratchList(Scene& scene) : scene_(scene) {
  if (scene.scratchInUse_ == scene.scratch_.size()) scene.scratch_.emplace_back();
  list_ = &scene.scratch_[scene.scratchInUse_++];
  list_->clear();
  // A subtree holds at most every object: room for all of them, so a part with more pieces than
  // any before switching on in play does not grow the list.
  if (const size_t objects = scene.objects_.size(); list_->capacity() < objects) list_->reserve(2 * objects);
}

Scene::ScratchList::~ScratchList() {
  --scene_.scratchInUse_;
}

void Scene::RefreshSubtree(SceneObject& root) {
  // Pooled bullets and effects switch on and off many times a second: the lists are the scene's
  // own, reused (hooks run from here may switch other objects, hence one set per nesting level).
  ScratchList nodesList(*this), wentActiveList(*this), wentInactiveList(*this);
  std::vector<SceneObject*>& nodes = nodesList.get();
  std::vector<SceneObject*>& wentActive = wentActiveList.get();
  std::vector<SceneObject*>& wentInactive = wentInactiveList.get();
  CollectSubtree(root, nodes);
  for (SceneObject* n : nodes) {
    const bool now = n->active_ && n->ParentActive();
    if (now == n->activeInTree_) continue;
    n->activeInTree_ = now;
    (now ? wentActive : wentInactive).push_back(n);
  }
  for (SceneObject* n : wentInactive) {
    for (size_t i = 0; i < n->components_.size(); ++i) SyncEnabled(*n->components_[i], true);
    if (n->activityWatcher_ && !n->activeInTree_) n->activityWatcher_->OnWentInactive(*n, n->activityTag_);
  }
  for (SceneObject* n : wentActive)
    for (size_t i = 0; i < n->components_.size(); ++i) EnsureCreated(*n->components_[i]);
  for (SceneObject* n : wentActive)
    for (size_t i = 0; i < n->components_.size(); ++i) SyncEnabled(*n->components_[i], false);
}

void Scene::OnObjectActiveChanged(SceneObject& object) {
  RefreshSubtree(object);
}

void Scene::OnComponentAdded(Component& c) {
  components_.push_back(&c);
  const uint8_t hooks = c.FrameHooks();
  if (hooks & Component::kFrameHook) frameHooks_.push_back(&c);
  if (hooks & Component::kPhysicsStepHook) physicsStepHooks_.push_back(&c);
  if (hooks & Component::kLateFrameHook) lateFrameHooks_.push_back(&c);
  EnsureCreated(c);
  SyncEnabled(c, false);
}

void Scene::OnComponentEnabledChanged(Component& c) {
  SyncEnabled(c, false);
}

void Scene::OnComponentRemoved(Component& c) {
  Destroy(c);
}

void Scene::Destroy(SceneObject& object) {
  if (object.destroyRequested_) return;
  object.destroyRequested_ = true;
  pendingDestroy_.emplace_back(&object);
}

void Scene::Destroy(Component& component) {
  if (component.destroyed_) return;
  component.destroyed_ = true;
  pendingComponentDestroy_.emplace_back(&component);
}

void Scene::DestroyComponentNow(Component& c) {
  if (c.activateHooked_) {
    c.activateHooked_ = false;
    if (engine_) engine_->routines().CancelCalls(c);
    c.OnDeactivate();
  }
  if (engine_) engine_->routines().StopAll(c);
  if (c.created_) c.OnDestroy();
  c.life_->alive = false;
  Forget(c);
  auto& list = c.object_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
  if (it != list.end()) list.erase(it);
}

void Scene::DestroyNow(SceneObject& root) {
  std::vector<SceneObject*> nodes;
  CollectSubtree(root, nodes);
  for (SceneObject* n : nodes) {
    n->destroyRequested_ = true;
    for (size_t i = 0; i < n->components_.size(); ++i) {
      Component& c = *n->components_[i];
      c.destroyed_ = true;
      if (c.activateHooked_) {
        c.activateHooked_ = false;
        if (engine_) engine_->routines().CancelCalls(c);
        c.OnDeactivate();
      }
      if (engine_) engine_->routines().StopAll(c);
    }
  }
  // Children before parents for the destroy hooks.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
    for (size_t i = 0; i < (*it)->components_.size(); ++i) {
      Component& c = *(*it)->components_[i];
      if (c.created_) {
        c.created_ = false;
        c.OnDestroy();
      }
    }
  for (SceneObject* n : nodes) {
    n->life_->alive = false;
    destroyedSinceSweep_ = true;
    for (auto& c : n->components_) c->life_->alive = false;
  }
  // Off the lists in one pass over each: forgetting them one by one scanned every list once per
  // component, which made taking a level of 18,000 components down cost seconds of instructions.
  ForgetDead();
  if (root.transform_.parent_)
    root.transform_.DetachFromParent();
  else
    RemoveRoot(&root);
}

void Scene::Forget(Component& c) {
  destroyedSinceSweep_ = true;
  for (auto* list : {&components_, &frameHooks_, &physicsStepHooks_, &lateFrameHooks_})
    std::replace(list->begin(), list->end(), &c, static_cast<Component*>(nullptr));
}

void Scene::ForgetDead() {
  destroyedSinceSweep_ = true;
  for (auto* list : {&components_, &frameHooks_, &physicsStepHooks_, &lateFrameHooks_})
    for (Component*& entry : *list)
      if (entry && !entry->life_->alive) entry = nullptr;
}

void Scene::FlushDestroyed() {
  // Destroy hooks may destroy more; keep going until nothing is pending.
  for (int round = 0; round < 16 && (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty());
       ++round) {
    auto comps = std::move(pendingComponentDestroy_);
    pendingComponentDestroy_.clear();
    for (auto& ref : comps)
      if (Component* c = ref.get()) DestroyComponentNow(*c);
    auto objs = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& ref : objs)
      if (SceneObject* o = ref.get()) DestroyNow(*o);
  }
  // Most frames destroy nothing: the lists (thousands of entries) are swept only after one that did.
  if (!destroyedSinceSweep_) return;
  destroyedSinceSweep_ = false;
  for (auto* list : {&components_, &frameHooks_, &physicsStepHooks_, &lateFrameHooks_})
    std::erase(*list, nullptr);
  std::erase_if(objects_, [](const auto& o) { return !o->life_->alive; });
}

void Scene::AddRoot(SceneObject* o) {
  roots_.push_back(o);
}
void Scene::RemoveRoot(SceneObject* o) {
  if (unloading_) return;  // the whole list goes at the end; erasing one by one would be quadratic
  auto it = std::find(roots_.begin(), roots_.end(), o);
  if (it != roots_.end()) roots_.erase(it);
}

SceneObject* Scene::FindPath(std::string_view path) const {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) return nullptr;
  SceneObject* at = nullptr;
  for (bool first = true;; first = false) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    if (first) {
      auto it = std::find_if(roots_.begin(), roots_.end(), [&](SceneObject* r) { return r->name() == name; });
      at = it == roots_.end() ? nullptr : *it;
    } else {
      Transform* child = at->transform().Find(name);
      at = child ? &child->object() : nullptr;
    }
    if (!at || slash == std::string_view::npos) return at;
    path.remove_prefix(slash + 1);
  }
}

void Scene::ForEachObject(const std::function<void(SceneObject&)>& visit, bool includeInactive) const {
  std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
    if (!includeInactive && !o.IsActiveInTree()) return;
    visit(o);
    for (size_t i = 0; i < o.transform().ChildCount(); ++i) walk(o.transform().Child(i)->object());
  };
  for (size_t i = 0; i < roots_.size(); ++i) walk(*roots_[i]);
}

void Scene::Start() {
  assert(state_ == State::Building && "Start: the scene is already running or gone");
  state_ = State::Live;
  std::vector<SceneObject*> nodes;
  for (SceneObject* r : std::vector<SceneObject*>(roots_)) CollectSubtree(*r, nodes);
  BringToLife(nodes);
  RunPendingStarts();
}

// A component whose object (or an ancestor) waits for destruction is not started any more.
static bool IsBeingDestroyed(const Component& c) {
  if (c.isDestroyed()) return true;
  for (const Transform* t = &c.object().transform(); t; t = t->parent())
    if (t->object().isDestroyed()) return true;
  return false;
}

void Scene::RunPendingStarts() {
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i].get();
    if (!c) continue;
    c->startQueued_ = false;
    if (!c->activateHooked_ || c->started_ || IsBeingDestroyed(*c)) continue;
    c->started_ = true;
    c->OnStart();
  }
  pendingStart_.clear();
}

void Scene::PhysicsStep() {
  const size_t n = physicsStepHooks_.size();  // components made during the pass first act in the next one
  for (size_t i = 0; i < n; ++i)
    if (Component* c = physicsStepHooks_[i]; c && c->started_ && c->activateHooked_) c->OnPhysicsStep();
}

void Scene::Update() {
  const size_t n = frameHooks_.size();  // components made during the pass first act in the next one
  for (size_t i = 0; i < n; ++i)
    if (Component* c = frameHooks_[i]; c && c->started_ && c->activateHooked_) c->OnFrame();
}

void Scene::LateFrame() {
  const size_t n = lateFrameHooks_.size();  // components made during the pass first act in the next one
  for (size_t i = 0; i < n; ++i)
    if (Component* c = lateFrameHooks_[i]; c && c->started_ && c->activateHooked_) c->OnLateFrame();
}

void Scene::Unload() {
  if (state_ != State::Live) {
    state_ = State::Gone;
    return;
  }
  unloading_ = true;
  for (SceneObject* r : std::vector<SceneObject*>(roots_)) DestroyNow(*r);
  FlushDestroyed();
  unloading_ = false;
  pendingStart_.clear();
  state_ = State::Gone;
  objects_.clear();
  roots_.clear();
  components_.clear();
  frameHooks_.clear();
  physicsStepHooks_.clear();
  lateFrameHooks_.clear();
}

}  // namespace gf::engine
