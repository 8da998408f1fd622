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
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

namespace gf::engine {

// Where an object of ours stands in the world's lists. Every object added to a StepWorld is a
// StepRigidBody or a StepObject.
struct StepPlace {
  int index = -1;       // in the full order of the world's objects
  int moverIndex = -1;  // in the full order of its non-static bodies
  bool aside = false;
  uint64_t asideAtStep = 0;  // the world's step count when it was set aside
};

class StepRigidBody : public btRigidBody, public StepPlace {
 public:
  using btRigidBody::btRigidBody;
};

class StepObject : public btCollisionObject, public StepPlace {};

class StepWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  // Every object comes in and goes out through these, not through Bullet's own add and remove.
  void AddBody(btRigidBody& body);
  void AddObject(btCollisionObject& object);
  void RemoveObject(btCollisionObject& object);

  // The object must be in the world. Both are safe on an object already where asked.
  void SetAside(btCollisionObject& object);
  void TakeBack(btCollisionObject& object);

  // Objects the step walks (the rest of the world is set aside).
  int WalkedObjects() const { return m_collisionObjects.size(); }

 protected:
  void internalSingleStepSimulation(btScalar dt) override;

 private:
  static StepPlace& PlaceOf(btCollisionObject& object);
  // The walked lists, in full order: inserting and erasing keep it (and Bullet's world indices).
  void InsertWalked(btCollisionObject& object);
  void EraseWalked(btCollisionObject& object);
  void InsertWalkedMover(btRigidBody& body);
  void EraseWalkedMover(btRigidBody& body);
  // What the step's walks would have done to a switched-off body over the steps it was aside.
  void CatchUp(btRigidBody& body, uint64_t stepsAside);

  std::vector<btCollisionObject*> all_;  // every object, in the order Bullet's own list would have
  std::vector<btRigidBody*> allMovers_;  // every non-static body, likewise
  uint64_t steps_ = 0;
  btScalar lastDt_ = 0;
};

}  // namespace gf::engine
