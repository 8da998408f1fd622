#include "engine/physics/step_world.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <algorithm>
#include <cassert>
#include <limits>

namespace gf::engine {
namespace {
// A body that code moves (a guard's bones, a held door): Bullet keeps it in the step's lists but
// never simulates it.
bool MovedByCode(const btCollisionObject& object) {
  return (object.getCollisionFlags() & btCollisionObject::CF_KINEMATIC_OBJECT) != 0;
}

// The broadphase's lists of proxies by the stage they were last moved in, as its own code keeps
// them: appended at the head.
void ListRemove(btDbvtProxy& item, btDbvtProxy*& list) {
  if (item.links[0])
    item.links[0]->links[1] = item.links[1];
  else
    list = item.links[1];
  if (item.links[1]) item.links[1]->links[0] = item.links[0];
}

void ListAppend(btDbvtProxy& item, btDbvtProxy*& list) {
  item.links[0] = nullptr;
  item.links[1] = list;
  if (list) list->links[0] = &item;
  list = &item;
}
}  // namespace

StepPlace& StepWorld::PlaceOf(btCollisionObject& object) {
  if (btRigidBody* body = btRigidBody::upcast(&object)) return static_cast<StepRigidBody&>(*body);
  return static_cast<StepObject&>(object);
}

void StepWorld::internalSingleStepSimulation(btScalar dt) {
  ++steps_;
  if (!asideLater_.empty()) SetAsideThoseLongOff();
  lastDt_ = dt;
  btDiscreteDynamicsWorld::internalSingleStepSimulation(dt);
}

// Bullet's trees are emptied for the moment, so its add walks neither: the new leaf is the tree of
// moving things' only node, and leaves it again at once.
template <class Add>
void StepWorld::AddParked(btCollisionObject& object, Add&& add) {
  btDbvtBroadphase& broadphase = Broadphase();
  btDbvtNode* const roots[2] = {broadphase.m_sets[0].m_root, broadphase.m_sets[1].m_root};
  broadphase.m_sets[0].m_root = broadphase.m_sets[1].m_root = nullptr;
  add();
  auto& proxy = *static_cast<btDbvtProxy*>(object.getBroadphaseHandle());
  assert(broadphase.m_sets[0].m_root == proxy.leaf && !broadphase.m_sets[1].m_root);
  broadphase.m_sets[0].remove(proxy.leaf);
  broadphase.m_sets[0].m_root = roots[0];
  broadphase.m_sets[1].m_root = roots[1];
  ListRemove(proxy, broadphase.m_stageRoots[proxy.stage]);
  ListAppend(proxy, broadphase.m_stageRoots[btDbvtBroadphase::STAGECOUNT]);
  proxy.stage = btDbvtBroadphase::STAGECOUNT;
  StepPlace& place = PlaceOf(object);
  place.parkedLeaf = btDbvtNode{};
  place.parkedLeaf.volume = btDbvtVolume::FromMM(proxy.m_aabbMin, proxy.m_aabbMax);
  place.parkedLeaf.data = &proxy;
  proxy.leaf = &place.parkedLeaf;
  place.parked = true;
  ++parked_;
}

void StepWorld::AddBody(btRigidBody& body, bool parked) {
  // Our own filter decides pairs: every group meets every other.
  if (parked)
    AddParked(body, [&] { addRigidBody(&body, -1, -1); });
  else
    addRigidBody(&body, -1, -1);
  StepPlace& place = PlaceOf(body);
  place.index = static_cast<int>(all_.size());
  all_.push_back(&body);
  MakeRoomForTreeLeaves();
  place.moverIndex = -1;
  if (!body.isStaticObject()) {
    place.moverIndex = static_cast<int>(allMovers_.size());
    allMovers_.push_back(&body);
  }
  place.aside = false;
  place.hasBoundedFrame = false;
  if (MovedByCode(body)) ListKinematic(body);
}

void StepWorld::AddObject(btCollisionObject& object, bool parked) {
  if (parked)
    AddParked(object, [&] { addCollisionObject(&object, -1, -1); });
  else
    addCollisionObject(&object, -1, -1);
  StepPlace& place = PlaceOf(object);
  place.index = static_cast<int>(all_.size());
  all_.push_back(&object);
  MakeRoomForTreeLeaves();
  place.moverIndex = -1;
  place.aside = false;
  place.hasBoundedFrame = false;
}

// A true bound: a tree holds each object of the world at most once. Made as the list of every
// object grows (by doubling, at load), so a rebuild in play takes nothing from the heap.
void StepWorld::MakeRoomForTreeLeaves() {
  const size_t room = all_.capacity() * sizeof(btDbvtNode*);
  if (treeLeaves_.bytes() < room) treeLeaves_.Reserve(room);
}

// Bullet's pair cache grows its list of pairs and its hash table by doubling, each time pairs
// reach a new most, and has no call to give them room. Pairs of stand-ins (proxies in no tree and
// of no object) are added through its own code until the list holds `pairs`, then removed again,
// the last first: every pair of the world stays where it was.
void StepWorld::MakeRoomForPairs(int pairs) {
  btOverlappingPairCache& cache = *getPairCache();
  btBroadphasePairArray& list = cache.getOverlappingPairArray();
  const int more = pairs - list.size();
  if (list.capacity() >= pairs || more <= 0) return;
  int count = 2;  // stand-ins: `count` of them make count * (count - 1) / 2 pairs
  while (count * (count - 1) / 2 < more) ++count;
  std::vector<btBroadphaseProxy> standIns(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    btBroadphaseProxy& standIn = standIns[static_cast<size_t>(i)];
    standIn = btBroadphaseProxy(btVector3(0, 0, 0), btVector3(0, 0, 0), nullptr, 1, 1);
    standIn.m_uniqueId = -2 - i;  // the world's proxies are numbered from 1 up
  }
  std::vector<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>> added;
  added.reserve(static_cast<size_t>(more));
  for (size_t i = 0; i < standIns.size(); ++i)
    for (size_t j = i + 1; j < standIns.size() && added.size() < static_cast<size_t>(more); ++j)
      added.emplace_back(&standIns[i], &standIns[j]);
  btOverlapFilterCallback* filter = cache.getOverlapFilterCallback();
  cache.setOverlapFilterCallback(nullptr);  // the world's filter reads objects the stand-ins lack
  for (const auto& [a, b] : added) cache.addOverlappingPair(a, b);
  for (auto it = added.rbegin(); it != added.rend(); ++it)
    cache.removeOverlappingPair(it->first, it->second, getDispatcher());
  cache.setOverlapFilterCallback(filter);
}

void StepWorld::RebuildStillTree(int bottomUpBelow) {
  LendToBullet lend(treeLeaves_);
  Broadphase().m_sets[1].optimizeTopDown(bottomUpBelow);
}

void StepWorld::RemoveObject(btCollisionObject& object) {
  StepPlace& place = PlaceOf(object);
  assert(place.index >= 0 && all_[place.index] == &object && "removing an object that is not in the world");
  if (place.parked) Unpark(object, /*forRemoval=*/true);  // Bullet's removal takes its leaf out of a tree
  if (place.asideLater) {
    place.asideLater = false;
    std::erase(asideLater_, &object);
  }
  btRigidBody* body = btRigidBody::upcast(&object);
  if (place.kinematicIndex >= 0) UnlistKinematic(*body);
  // Bullet's removal takes the last of its lists into the gap: from the end it takes nothing along.
  if (!place.aside) {
    EraseWalked(object);
    object.setWorldArrayIndex(m_collisionObjects.size());
    m_collisionObjects.push_back(&object);
    if (place.moverIndex >= 0) {
      EraseWalkedMover(*body);
      m_nonStaticRigidBodies.push_back(body);
    }
  }
  if (body)
    removeRigidBody(body);
  else
    removeCollisionObject(&object);

  // The full lists, as Bullet's own would be: the last takes the gap, walked or not, and a walked
  // one moves to its new place among the walked.
  btCollisionObject* last = all_.back();
  all_.pop_back();
  if (last != &object) {
    all_[place.index] = last;
    PlaceOf(*last).index = place.index;
    if (!PlaceOf(*last).aside) {
      EraseWalked(*last);
      InsertWalked(*last);
    }
  }
  if (place.moverIndex >= 0) {
    btRigidBody* lastMover = allMovers_.back();
    allMovers_.pop_back();
    if (lastMover != body) {
      allMovers_[place.moverIndex] = lastMover;
      PlaceOf(*lastMover).moverIndex = place.moverIndex;
      if (!PlaceOf(*lastMover).aside) {
        EraseWalkedMover(*lastMover);
        InsertWalkedMover(*lastMover);
      }
    }
  }
  place.index = place.moverIndex = -1;
  place.aside = false;
}

void StepWorld::SetAside(btCollisionObject& object) {
  StepPlace& place = PlaceOf(object);
  if (place.index < 0) return;
  if (place.aside) {
    ParkIfOff(object);  // switched on or off where it stays set aside (a held piece)
    return;
  }
  assert(
      (object.getActivationState() == DISABLE_SIMULATION ||
       (object.getActivationState() == ISLAND_SLEEPING && object.isStaticObject() && !MovedByCode(object))) &&
      "only fixed sleeping or switched-off objects are set aside: the step would change the others");
  place.asideLater = false;
  EraseWalked(object);
  if (place.moverIndex >= 0) EraseWalkedMover(*btRigidBody::upcast(&object));
  if (place.kinematicIndex >= 0) UnlistKinematic(*btRigidBody::upcast(&object));
  // What the island passes leave on an object that is in no island.
  object.setIslandTag(-1);
  object.setCompanionId(-2);
  object.setHitFraction(1.f);
  place.aside = true;
  place.asideAtStep = steps_;
  ParkIfOff(object);
}

void StepWorld::ParkIfOff(btCollisionObject& object) {
  StepPlace& place = PlaceOf(object);
  const bool off = object.getActivationState() == DISABLE_SIMULATION;
  if (off == place.parked) return;
  if (off) {
    Park(object);
    return;
  }
  Unpark(object);
  updateSingleAabb(&object);
}

// The leaf leaves whichever tree holds it (a new object is still in the tree of moving things for
// two broadphase passes) and the proxy joins the list of still ones, which nothing walks.
void StepWorld::Park(btCollisionObject& object) {
  StepPlace& place = PlaceOf(object);
  auto& proxy = *static_cast<btDbvtProxy*>(object.getBroadphaseHandle());
  btDbvtBroadphase& broadphase = Broadphase();
  place.parkedLeaf = btDbvtNode{};
  place.parkedLeaf.volume = proxy.leaf->volume;
  place.parkedLeaf.data = &proxy;
  if (proxy.stage == btDbvtBroadphase::STAGECOUNT) {
    broadphase.m_sets[1].remove(proxy.leaf);
  } else {
    broadphase.m_sets[0].remove(proxy.leaf);
    ListRemove(proxy, broadphase.m_stageRoots[proxy.stage]);
    ListAppend(proxy, broadphase.m_stageRoots[btDbvtBroadphase::STAGECOUNT]);
    proxy.stage = btDbvtBroadphase::STAGECOUNT;
  }
  proxy.leaf = &place.parkedLeaf;
  place.parked = true;
  place.hasBoundedFrame = false;
  ++parked_;
}

// As Bullet adds an object: into the tree of moving things, moved this stage; it reaches the tree
// of still things by itself if it stays where it is. One about to be removed goes in beside the
// root, where taking it out again undoes it at once (a level's load removes and adds back many
// hidden pieces while that tree is still deep with everything just added).
void StepWorld::Unpark(btCollisionObject& object, bool forRemoval) {
  StepPlace& place = PlaceOf(object);
  auto& proxy = *static_cast<btDbvtProxy*>(object.getBroadphaseHandle());
  btDbvtBroadphase& broadphase = Broadphase();
  ListRemove(proxy, broadphase.m_stageRoots[btDbvtBroadphase::STAGECOUNT]);
  const btDbvtVolume bounds = btDbvtVolume::FromMM(proxy.m_aabbMin, proxy.m_aabbMax);
  btDbvt& moving = broadphase.m_sets[0];
  if (forRemoval) {
    proxy.leaf = NewNode(bounds, &proxy);
    JoinAtRoot(moving, *proxy.leaf);
    ++moving.m_leaves;
  } else {
    proxy.leaf = moving.insert(bounds, &proxy);
  }
  proxy.stage = broadphase.m_stageCurrent;
  ListAppend(proxy, broadphase.m_stageRoots[broadphase.m_stageCurrent]);
  place.parked = false;
  --parked_;
}

int StepWorld::GraftIntoStillTree(const std::vector<btCollisionObject*>& arrivals, int bottomUpBelow) {
  btDbvt& still = Broadphase().m_sets[1];
  ++grafts_;
  for (btCollisionObject* object : arrivals) {
    StepPlace& place = PlaceOf(*object);
    auto* proxy = static_cast<btDbvtProxy*>(object->getBroadphaseHandle());
    if (!proxy || place.parked || place.graftedIn == grafts_ || proxy->stage != btDbvtBroadphase::STAGECOUNT)
      continue;
    place.graftedIn = grafts_;
    const btDbvtVolume volume = proxy->leaf->volume;
    still.remove(proxy->leaf);
    proxy->leaf = graft_.insert(volume, proxy);
  }
  const int grafted = graft_.m_leaves;
  if (!graft_.m_root) return 0;
  {
    LendToBullet lend(treeLeaves_);  // the build's list of the leaves
    graft_.optimizeTopDown(bottomUpBelow);
  }
  JoinAtRoot(still, *graft_.m_root);
  still.m_leaves += graft_.m_leaves;
  graft_.m_root = nullptr;
  graft_.m_leaves = 0;
  return grafted;
}

// Made as the trees make their own nodes, which they free so.
btDbvtNode* StepWorld::NewNode(const btDbvtVolume& volume, void* data) {
  auto* node = new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode();
  node->volume = volume;
  node->parent = nullptr;
  node->childs[0] = node->childs[1] = nullptr;
  node->data = data;
  return node;
}

// A new root over the tree's and `part` (a leaf or a subtree of nodes made as above).
void StepWorld::JoinAtRoot(btDbvt& tree, btDbvtNode& part) {
  if (!tree.m_root) {
    part.parent = nullptr;
    tree.m_root = &part;
    return;
  }
  btDbvtNode* root = NewNode(tree.m_root->volume, nullptr);
  root->childs[0] = tree.m_root;
  root->childs[1] = &part;
  Merge(tree.m_root->volume, part.volume, root->volume);
  tree.m_root->parent = root;
  part.parent = root;
  tree.m_root = root;
}

void StepWorld::LookForPairs(btCollisionObject& object) {
  if (PlaceOf(object).parked) return;
  updateSingleAabb(&object);
  btBroadphaseProxy* proxy = object.getBroadphaseHandle();
  Broadphase().setAabbForceUpdate(proxy, proxy->m_aabbMin, proxy->m_aabbMax, getDispatcher());
}

void StepWorld::SetAsideLater(btCollisionObject& object) {
  StepPlace& place = PlaceOf(object);
  if (place.aside || place.asideLater || place.index < 0) return;
  place.asideLater = true;
  place.offAtStep = steps_;
  asideLater_.push_back(&object);
}

// Oldest first, so only the front can be due. One taken back (or gone) meanwhile is dropped here.
void StepWorld::SetAsideThoseLongOff() {
  size_t due = 0;
  for (; due < asideLater_.size(); ++due) {
    btCollisionObject& object = *asideLater_[due];
    StepPlace& place = PlaceOf(object);
    if (!place.asideLater) continue;
    if (steps_ - place.offAtStep < kSetAsideAfterSteps) break;
    place.asideLater = false;
    if (object.getActivationState() == DISABLE_SIMULATION) SetAside(object);
  }
  // Those not yet due keep their order; entries of objects taken back are dropped as they reach
  // the front.
  asideLater_.erase(asideLater_.begin(), asideLater_.begin() + static_cast<long>(due));
}

void StepWorld::TakeBack(btCollisionObject& object) {
  StepPlace& place = PlaceOf(object);
  place.asideLater = false;
  if (!place.aside) return;
  if (place.parked) {
    Unpark(object);
    updateSingleAabb(&object);
  }
  place.aside = false;
  place.hasBoundedFrame = false;
  if (btRigidBody* body = btRigidBody::upcast(&object)) {
    CatchUp(*body, steps_ - place.asideAtStep);
    if (MovedByCode(*body)) ListKinematic(*body);
  }
  InsertWalked(object);
  if (place.moverIndex >= 0) InsertWalkedMover(*btRigidBody::upcast(&object));
}

void StepWorld::MakeRoomForBodies(size_t bodies) {
  all_.reserve(bodies);
  allMovers_.reserve(bodies);
  kinematic_.reserve(bodies);
  // Switched-off objects waiting to be set aside, with the entries of those switched on again
  // meanwhile (dropped as they reach the front): twice the bodies covers a level's pooled copies
  // switched off and on within the wait.
  asideLater_.reserve(2 * bodies);
}

void StepWorld::SetMoving(btRigidBody& body, bool moving) {
  StepPlace& place = PlaceOf(body);
  assert(place.index >= 0 && "the body must be in the world");
  if (moving == (place.moverIndex >= 0)) return;
  if (moving) {
    place.moverIndex = static_cast<int>(allMovers_.size());
    allMovers_.push_back(&body);
    if (!place.aside) InsertWalkedMover(body);
    return;
  }
  if (!place.aside) EraseWalkedMover(body);
  if (btRigidBody* last = allMovers_.back(); allMovers_.pop_back(), last != &body) {
    allMovers_[place.moverIndex] = last;
    PlaceOf(*last).moverIndex = place.moverIndex;
    if (!PlaceOf(*last).aside) {
      EraseWalkedMover(*last);
      InsertWalkedMover(*last);
    }
  }
  place.moverIndex = -1;
}

// A switched-off body is at rest (its velocities are dropped), so what the walks did to it each
// step comes to the same after one or two steps: a dynamic body's predicted frame is its frame
// integrated by no motion; a kinematic body's velocity is read from its last frame to this one,
// and then from this one to itself.
void StepWorld::CatchUp(btRigidBody& body, uint64_t stepsAside) {
  if (stepsAside == 0) return;
  if (MovedByCode(body)) {
    body.saveKinematicState(lastDt_);
    if (stepsAside > 1) body.saveKinematicState(lastDt_);
  } else if (!body.isStaticObject()) {
    btTransform predicted;
    body.predictIntegratedTransform(lastDt_, predicted);
    body.setInterpolationWorldTransform(predicted);
  }
}

void StepWorld::ListKinematic(btRigidBody& body) {
  StepPlace& place = PlaceOf(body);
  if (place.kinematicIndex < 0) {
    place.kinematicIndex = static_cast<int>(kinematic_.size());
    kinematic_.push_back(&body);
  }
  place.savesDue = 2;
}

void StepWorld::UnlistKinematic(btRigidBody& body) {
  StepPlace& place = PlaceOf(body);
  btRigidBody* last = kinematic_.back();
  kinematic_[place.kinematicIndex] = last;
  PlaceOf(*last).kinematicIndex = place.kinematicIndex;
  kinematic_.pop_back();
  place.kinematicIndex = -1;
}

void StepWorld::NoteKinematicMoved(btRigidBody& body) {
  if (PlaceOf(body).kinematicIndex >= 0) PlaceOf(body).savesDue = 2;
}

// Bullet reads a kinematic body's velocity from its frame at the last read to its frame now, and
// then takes the frame now as the last. Standing still, the second read gives what the first did
// and so does every one after, until the body is placed again.
void StepWorld::saveKinematicState(btScalar dt) {
  const bool sameDt = dt == lastSaveDt_;
  lastSaveDt_ = dt;
  for (btRigidBody* body : kinematic_) {
    StepPlace& place = PlaceOf(*body);
    if (sameDt && place.savesDue == 0) continue;
    if (body->getActivationState() == ISLAND_SLEEPING) continue;  // as Bullet's own pass
    body->saveKinematicState(dt);
    if (place.savesDue > 0) --place.savesDue;
  }
}

void StepWorld::predictUnconstraintMotion(btScalar dt) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isStaticOrKinematicObject() || body->getActivationState() == ISLAND_SLEEPING) continue;
    body->applyDamping(dt);
    body->predictIntegratedTransform(dt, body->getInterpolationWorldTransform());
  }
}

void StepWorld::solveConstraints(btContactSolverInfo& info) {
  bool anyInAnIsland = false;
  for (int i = 0; i < m_constraints.size() && !anyInAnIsland; ++i)
    anyInAnIsland = m_constraints[i]->getRigidBodyA().getIslandTag() >= 0 ||
                    m_constraints[i]->getRigidBodyB().getIslandTag() >= 0;
  if (anyInAnIsland || m_constraints.size() == 0) {
    btDiscreteDynamicsWorld::solveConstraints(info);
    MakeRoomForIslands(info);
    return;
  }
  heldJoints_.copyFromArray(m_constraints);
  m_constraints.resize(0);
  btDiscreteDynamicsWorld::solveConstraints(info);
  m_constraints.copyFromArray(heldJoints_);
  MakeRoomForIslands(info);
}

namespace {
struct NoIslandWork : btSimulationIslandManager::IslandCallback {
  void processIsland(btCollisionObject**, int, btPersistentManifold**, int, int) override {}
};
}  // namespace

// Bullet's island pass gathers each island's bodies in a list of its own, and the solver's island
// callback gathers islands' bodies and manifolds in lists of its own until a batch is big enough
// to solve; each grows to its largest yet, and both are private to Bullet. True bounds: an island
// or a batch holds each object of the world at most once; a batch's manifolds are some of the
// world's (room as the dispatcher's list of them, `manifolds`). The islands are made anew at every
// step, and the callback's lists are emptied as the next step's solving begins; both are read by
// nothing after the solver. So once a step's islands are solved, made-up islands of that many
// entries are passed through Bullet's own code, which only gathers them, and the lists keep the
// room.
void StepWorld::MakeRoomForIslands(btContactSolverInfo& info) {
  const int room = static_cast<int>(all_.capacity());
  const int walked = m_collisionObjects.size();
  if (room <= islandRoom_ || walked == 0) return;
  islandRoom_ = room;
  btUnionFind& islands = m_islandManager->getUnionFind();
  islands.reset(room);
  for (int i = 0; i < room; ++i) {
    islands.getElement(i).m_id = 0;
    islands.getElement(i).m_sz = i % walked;
  }
  NoIslandWork nothing;
  m_islandManager->processIslands(getDispatcher(), this, &nothing);
  // The callback is Bullet's island callback (its type is private to Bullet: it derives from the
  // island manager's callback alone). An island numbered past any real one has no joints of its
  // own, and with no batch ever big enough nothing is solved: its bodies and manifolds are only
  // gathered.
  const int manifolds = std::max(manifoldRoom_, getDispatcher()->getNumManifolds());
  std::vector<btCollisionObject*> bodies(static_cast<size_t>(room), m_collisionObjects[0]);
  std::vector<btPersistentManifold*> gathered(static_cast<size_t>(manifolds), nullptr);
  const int batch = info.m_minimumSolverBatchSize;
  info.m_minimumSolverBatchSize = std::numeric_limits<int>::max();
  reinterpret_cast<btSimulationIslandManager::IslandCallback*>(m_solverIslandCallback)
      ->processIsland(bodies.data(), room, gathered.data(), manifolds, std::numeric_limits<int>::max());
  info.m_minimumSolverBatchSize = batch;
}

void StepWorld::updateAabbs() {
  for (int i = 0; i < m_collisionObjects.size(); ++i) {
    btCollisionObject* object = m_collisionObjects[i];
    if (!m_forceUpdateAllAabbs && !object->isActive()) continue;
    StepPlace& place = PlaceOf(*object);
    // Bounds of a fixed object follow from its frame and shape alone (a moving body's take in its
    // predicted frame as well).
    const bool fixed = object->isStaticOrKinematicObject() || !btRigidBody::upcast(object);
    auto* proxy = static_cast<btDbvtProxy*>(object->getBroadphaseHandle());
    if (fixed && place.hasBoundedFrame && place.boundedShape == object->getCollisionShape() &&
        place.boundedFrame == object->getWorldTransform() && proxy->stage != btDbvtBroadphase::STAGECOUNT) {
      KeepProxyBounds(static_cast<btDbvtBroadphase&>(*getBroadphase()), *proxy);
      continue;
    }
    updateSingleAabb(object);
  }
}

// What Bullet's broadphase does when handed the bounds a proxy already has (its setAabb with
// equal bounds, in its tree of moving things): the bounds still contain themselves, so the tree
// is left as it is, and the proxy is counted as updated and marked as moved this stage, which
// keeps it in that tree.
void KeepProxyBounds(btDbvtBroadphase& broadphase, btDbvtProxy& proxy) {
  ++broadphase.m_updates_call;
  ListRemove(proxy, broadphase.m_stageRoots[proxy.stage]);
  proxy.stage = broadphase.m_stageCurrent;
  ListAppend(proxy, broadphase.m_stageRoots[broadphase.m_stageCurrent]);
}

void StepWorld::updateSingleAabb(btCollisionObject* object) {
  StepPlace& place = PlaceOf(*object);
  if (place.parked) return;  // bounded again when it is switched on
  btCollisionWorld::updateSingleAabb(object);
  place.hasBoundedFrame = object->isStaticOrKinematicObject() || !btRigidBody::upcast(object);
  place.boundedFrame = object->getWorldTransform();
  place.boundedShape = object->getCollisionShape();
}

void StepWorld::InsertWalked(btCollisionObject& object) {
  const int index = PlaceOf(object).index;
  int at = m_collisionObjects.size();
  m_collisionObjects.push_back(&object);
  // Shift the later ones up by one (the walked list is short: what can move).
  while (at > 0 && PlaceOf(*m_collisionObjects[at - 1]).index > index) {
    m_collisionObjects[at] = m_collisionObjects[at - 1];
    m_collisionObjects[at]->setWorldArrayIndex(at);
    --at;
  }
  m_collisionObjects[at] = &object;
  object.setWorldArrayIndex(at);
}

void StepWorld::EraseWalked(btCollisionObject& object) {
  const int at = object.getWorldArrayIndex();
  assert(at >= 0 && at < m_collisionObjects.size() && m_collisionObjects[at] == &object);
  for (int i = at; i + 1 < m_collisionObjects.size(); ++i) {
    m_collisionObjects[i] = m_collisionObjects[i + 1];
    m_collisionObjects[i]->setWorldArrayIndex(i);
  }
  m_collisionObjects.pop_back();
  object.setWorldArrayIndex(-1);
}

void StepWorld::InsertWalkedMover(btRigidBody& body) {
  const int index = PlaceOf(body).moverIndex;
  int at = m_nonStaticRigidBodies.size();
  m_nonStaticRigidBodies.push_back(&body);
  while (at > 0 && PlaceOf(*m_nonStaticRigidBodies[at - 1]).moverIndex > index) {
    m_nonStaticRigidBodies[at] = m_nonStaticRigidBodies[at - 1];
    --at;
  }
  m_nonStaticRigidBodies[at] = &body;
}

void StepWorld::EraseWalkedMover(btRigidBody& body) {
  const int at = m_nonStaticRigidBodies.findLinearSearch(&body);
  assert(at < m_nonStaticRigidBodies.size());
  for (int i = at; i + 1 < m_nonStaticRigidBodies.size(); ++i)
    m_nonStaticRigidBodies[i] = m_nonStaticRigidBodies[i + 1];
  if (at < m_nonStaticRigidBodies.size()) m_nonStaticRigidBodies.pop_back();
}

}  // namespace gf::engine
