#pragma once
// Bullet's dynamics world with still objects set aside from the lists its step walks. Private to
// engine/physics (it pulls in Bullet).
//
// Bullet's step walks every object it holds four times (kinematic state, bounds, two island
// passes) and every non-static body four times more (damping, predicted motion, sleep, forces),
// whether it is asleep, fixed or switched off. A level holds thousands of things that never move
// by themselves: the building's trigger boxes, its held pieces, pooled copies waiting switched
// off. An object set aside stays in the broadphase (it is met, paired with what moves, found by
// rays and queries, and the narrowphase runs its pairs as before) but leaves the lists the step
// walks, so a step costs what can move, not what the level holds.
//
// Only objects those walks would leave as they are may be set aside: asleep and fixed (static, not
// kinematic), or switched off (no simulation). The walked lists keep the order the full lists
// would have (Bullet's own adding and removal: added at the end, the last taking a removed one's
// place): that order decides the order of pairs and islands, so a game plays out exactly as it
// would with nothing set aside.
//
// A switched-off object set aside is also parked: its leaf leaves Bullet's broadphase trees (it
// pairs with and is found by nothing, yet every pair search and query of everything else walked
// past it; a level's hidden pieces and pooled copies outnumber what is shown) and is kept on the
// object, its proxy staying in the broadphase. Switched on, it goes back into the tree of moving
// things as a new object would, where it stands.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/physics/bullet_memory.h"

namespace gf::engine {

// Where an object of ours stands in the world's lists. Every object added to a StepWorld is a
// StepRigidBody or a StepObject.
struct StepPlace {
  int index = -1;       // in the full order of the world's objects
  int moverIndex = -1;  // in the full order of its non-static bodies
  bool aside = false;
  uint64_t asideAtStep = 0;  // the world's step count when it was set aside
  bool asideLater = false;   // switched off, to be set aside if it stays off (SetAsideLater)
  uint64_t offAtStep = 0;    // the world's step count when it was switched off
  // Kinematic bodies: place in the walked kinematic list, and how many of Bullet's velocity reads
  // are still due (after a move: one for the move, one for standing still again).
  int kinematicIndex = -1;
  int savesDue = 0;
  // Bounds last put in the broadphase from this frame and shape (static and kinematic objects).
  bool hasBoundedFrame = false;
  btTransform boundedFrame;
  const btCollisionShape* boundedShape = nullptr;
  // Parked (switched off and set aside): the proxy's leaf, outside Bullet's trees.
  bool parked = false;
  btDbvtNode parkedLeaf{};
  uint64_t graftedIn = 0;  // the graft that last took its leaf (GraftIntoStillTree)
};

class StepRigidBody : public btRigidBody, public StepPlace {
 public:
  using btRigidBody::btRigidBody;
};

class StepObject : public btCollisionObject, public StepPlace {};

// What Bullet's broadphase does when a proxy in its tree of moving things is handed the bounds it
// already has, without working them out again (step_lists_test.cpp holds it against Bullet's own).
void KeepProxyBounds(btDbvtBroadphase& broadphase, btDbvtProxy& proxy);

class StepWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  // Room in the body lists for `bodies` bodies.
  void MakeRoomForBodies(size_t bodies);
  // Room in the solver's island lists for this many manifolds (the dispatcher's room for them).
  void MakeRoomForManifolds(int manifolds) {
    if (manifolds > manifoldRoom_) islandRoom_ = 0;  // the lists get it at the next step
    manifoldRoom_ = std::max(manifoldRoom_, manifolds);
  }

  // Every object comes in and goes out through these, not through Bullet's own add and remove.
  // `parked`: added switched off and set aside at once (a hidden part's held piece): its proxy is
  // made as Bullet makes one, numbered next (the number orders its pairs), but its leaf never
  // enters a tree. The caller switches it off and sets it aside before anything else.
  void AddBody(btRigidBody& body, bool parked = false);
  void AddObject(btCollisionObject& object, bool parked = false);
  void RemoveObject(btCollisionObject& object);

  // The object must be in the world. Both are safe on an object already where asked.
  void SetAside(btCollisionObject& object);
  void TakeBack(btCollisionObject& object);
  // A switched-off object is set aside only once it has stayed off for kSetAsideAfterSteps steps:
  // a pooled bullet is off between shots for moments, the walks leave an object that is off as
  // it is, and moving it between the lists costs a pass over everything walked (thousands of
  // bodies in an awake or sleeping pile). Taking it back before then costs nothing.
  static constexpr uint64_t kSetAsideAfterSteps = 120;
  void SetAsideLater(btCollisionObject& object);

  // A body in the world made static to Bullet or non-static again where it stands (a building's
  // piece freed, debris settling): it joins or leaves the non-static bodies as Bullet's own adding
  // and removal would (at the end; the last taking its place). Call before taking it back or
  // setting it aside for its new motion.
  void SetMoving(btRigidBody& body, bool moving);

  // A kinematic body was placed, or its velocity factors changed: Bullet reads its velocity again.
  void NoteKinematicMoved(btRigidBody& body);

  // Objects the step walks (the rest of the world is set aside).
  int WalkedObjects() const { return m_collisionObjects.size(); }
  // Objects whose leaves are out of the broadphase's trees (switched off and set aside).
  int ParkedObjects() const { return parked_; }
  bool IsParked(btCollisionObject& object) const { return PlaceOf(object).parked; }

  // The broadphase looks for the object's pairs where it stands now, its bounds worked out again
  // (it finds pairs by itself only where bounds change). A parked object has none to find.
  void LookForPairs(btCollisionObject& object);

  // The broadphase's tree of still things grows one insert at a time, each new leaf going down
  // whichever side is nearer: many arrivals make it deep. These objects' leaves (those in that
  // tree; each once) leave it and come back as a balanced part of their own beside the rest, so
  // the work follows what arrived, not the size of the tree. Returns the leaves grafted.
  int GraftIntoStillTree(const std::vector<btCollisionObject*>& arrivals, int bottomUpBelow);
  // Room in the broadphase's pair cache for `pairs` pairs (its list and hash table).
  void MakeRoomForPairs(int pairs);

  // The tree of still things rebuilt whole, top-down (Bullet's own build).
  void RebuildStillTree(int bottomUpBelow);

  // Bullet's own, noting the frame the bounds were taken from. Hides Bullet's (which is not
  // virtual): every bounds update made through this world goes through here.
  void updateSingleAabb(btCollisionObject* object);

  // Bounds of the awake objects, as Bullet's own pass; one fixed to Bullet that has not moved since
  // its bounds were last put in the broadphase hands the broadphase those bounds again.
  void updateAabbs() override;

 protected:
  void internalSingleStepSimulation(btScalar dt) override;
  // Velocities of kinematic bodies from their last two frames, as Bullet's own pass, for the ones
  // whose reading can change: a body standing still reads the same as it did the step before.
  void saveKinematicState(btScalar dt) override;
  // Bullet's damping and predicted frame for the moving bodies that are awake: an asleep body is
  // at rest (Bullet stops it as it falls asleep), its predicted frame is read by nothing until it
  // wakes, and waking it predicts or integrates it again before it is read.
  void predictUnconstraintMotion(btScalar dt) override;
  // Bullet sorts every joint by island at every step and hands each awake island its own joints;
  // a joint with neither side in an island (kinematic or fixed bodies, as a living guard's bones)
  // is never solved. While no joint has a side in an island, Bullet is handed none.
  void solveConstraints(btContactSolverInfo& info) override;

 private:
  static StepPlace& PlaceOf(btCollisionObject& object);
  static const StepPlace& PlaceOf(const btCollisionObject& object) {
    return PlaceOf(const_cast<btCollisionObject&>(object));
  }
  btDbvtBroadphase& Broadphase() { return static_cast<btDbvtBroadphase&>(*getBroadphase()); }
  // Parked exactly while set aside and switched off.
  void ParkIfOff(btCollisionObject& object);
  template <class Add>
  void AddParked(btCollisionObject& object, Add&& add);
  void Park(btCollisionObject& object);
  // Back into the tree of moving things at its last bounds (the caller re-bounds it).
  void Unpark(btCollisionObject& object, bool forRemoval = false);
  static btDbvtNode* NewNode(const btDbvtVolume& volume, void* data);
  static void JoinAtRoot(btDbvt& tree, btDbvtNode& part);
  // The walked lists, in full order: inserting and erasing keep it (and Bullet's world indices).
  void InsertWalked(btCollisionObject& object);
  void EraseWalked(btCollisionObject& object);
  void InsertWalkedMover(btRigidBody& body);
  void EraseWalkedMover(btRigidBody& body);
  // What the step's walks would have done to a switched-off body over the steps it was aside.
  void CatchUp(btRigidBody& body, uint64_t stepsAside);
  void ListKinematic(btRigidBody& body);
  void UnlistKinematic(btRigidBody& body);

  std::vector<btCollisionObject*> all_;         // every object, in the order Bullet's own list would have
  std::vector<btRigidBody*> allMovers_;         // every non-static body, likewise
  std::vector<btRigidBody*> kinematic_;         // walked kinematic bodies, in no particular order
  std::vector<btCollisionObject*> asideLater_;  // switched off and still walked, oldest first
  void SetAsideThoseLongOff();
  btScalar lastSaveDt_ = -1;
  btAlignedObjectArray<btTypedConstraint*> heldJoints_;  // the joints, while Bullet is handed none
  // Room in Bullet's island lists for every object, once a step's islands are solved.
  void MakeRoomForIslands(btContactSolverInfo& info);
  int islandRoom_ = 0;
  int manifoldRoom_ = 0;
  uint64_t steps_ = 0;
  btScalar lastDt_ = 0;
  int parked_ = 0;
  btDbvt graft_;  // a graft's part while it is built; empty between grafts
  // Bullet's top-down build lists the leaves it builds from: room for every object, lent to it.
  void MakeRoomForTreeLeaves();
  SetAsideBlock treeLeaves_;
  uint64_t grafts_ = 0;
};

}  // namespace gf::engine
