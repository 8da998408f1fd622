// What the physics step walks: still and switched-off things are set aside from Bullet's step
// lists, and what is left is walked in the order Bullet's own lists would have it, so a game
// plays out the same as with nothing set aside.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "engine/physics/step_world.h"
#include "tests/physics/physics_test_util.h"

namespace gf::engine::test {
namespace {

// The same things in two worlds: ours, which sets some aside, and Bullet's own.
struct Twin {
  enum Kind { Dynamic, StaticBody, StaticObject } kind;
  std::unique_ptr<btCollisionObject> ours, bare;
  bool inWorld = false, aside = false;
};

template <class World>
struct Worlds {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  World world{&dispatcher, &broadphase, &solver, &configuration};
};

std::unique_ptr<btCollisionObject> Make(Twin::Kind kind, bool ours, btCollisionShape* shape, int id) {
  std::unique_ptr<btCollisionObject> object;
  if (kind == Twin::StaticObject) {
    object = ours ? std::make_unique<StepObject>() : std::make_unique<btCollisionObject>();
    object->setCollisionShape(shape);
    object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    object->forceActivationState(ISLAND_SLEEPING);
  } else {
    const float mass = kind == Twin::Dynamic ? 1.f : 0.f;
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, btVector3(1, 1, 1) * mass);
    object = ours ? std::unique_ptr<btCollisionObject>(std::make_unique<StepRigidBody>(info))
                  : std::make_unique<btRigidBody>(info);
  }
  object->setUserIndex(id);
  object->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(3.f * id, 0, 0)));
  return object;
}

TEST(StepLists, WalkedListsKeepBulletsOwnOrderThroughAddsRemovalsAndSettingAside) {
  Worlds<StepWorld> ours;
  Worlds<btDiscreteDynamicsWorld> bare;
  btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
  std::vector<Twin> twins(48);
  for (size_t i = 0; i < twins.size(); ++i) {
    twins[i].kind = static_cast<Twin::Kind>(i % 3);
    twins[i].ours = Make(twins[i].kind, true, &shape, static_cast<int>(i));
    twins[i].bare = Make(twins[i].kind, false, &shape, static_cast<int>(i));
  }
  // Bullet's lists with what is set aside left out, against ours.
  const auto check = [&](int op) {
    std::vector<int> expected, walked, expectedMovers, walkedMovers;
    const btCollisionObjectArray& bareObjects = bare.world.getCollisionObjectArray();
    for (int i = 0; i < bareObjects.size(); ++i)
      if (!twins[bareObjects[i]->getUserIndex()].aside) expected.push_back(bareObjects[i]->getUserIndex());
    const btCollisionObjectArray& ourObjects = ours.world.getCollisionObjectArray();
    for (int i = 0; i < ourObjects.size(); ++i) {
      walked.push_back(ourObjects[i]->getUserIndex());
      ASSERT_EQ(ourObjects[i]->getWorldArrayIndex(), i) << "after op " << op;
    }
    const auto& bareMovers = bare.world.getNonStaticRigidBodies();
    for (int i = 0; i < bareMovers.size(); ++i)
      if (!twins[bareMovers[i]->getUserIndex()].aside)
        expectedMovers.push_back(bareMovers[i]->getUserIndex());
    const auto& ourMovers = ours.world.getNonStaticRigidBodies();
    for (int i = 0; i < ourMovers.size(); ++i) walkedMovers.push_back(ourMovers[i]->getUserIndex());
    ASSERT_EQ(walked, expected) << "after op " << op;
    ASSERT_EQ(walkedMovers, expectedMovers) << "after op " << op;
  };

  std::mt19937 random(11);
  for (int op = 0; op < 1500; ++op) {
    Twin& twin = twins[random() % twins.size()];
    auto* ourBody = btRigidBody::upcast(twin.ours.get());
    if (!twin.inWorld) {
      if (ourBody) {
        ours.world.AddBody(*ourBody);
        bare.world.addRigidBody(btRigidBody::upcast(twin.bare.get()), -1, -1);
      } else {
        ours.world.AddObject(*twin.ours);
        bare.world.addCollisionObject(twin.bare.get(), -1, -1);
      }
      twin.inWorld = true;
    } else if (random() % 4 == 0) {
      ours.world.RemoveObject(*twin.ours);
      bare.world.removeCollisionObject(twin.bare.get());
      twin.inWorld = twin.aside = false;
    } else if (!twin.aside) {
      // A moving body is set aside switched off, as the world does.
      if (twin.kind == Twin::Dynamic) twin.ours->forceActivationState(DISABLE_SIMULATION);
      ours.world.SetAside(*twin.ours);
      twin.aside = true;
    } else {
      ours.world.TakeBack(*twin.ours);
      if (twin.kind == Twin::Dynamic) twin.ours->forceActivationState(ACTIVE_TAG);
      twin.aside = false;
    }
    check(op);
  }
  for (Twin& twin : twins)
    if (twin.inWorld) {
      ours.world.RemoveObject(*twin.ours);
      bare.world.removeCollisionObject(twin.bare.get());
    }
  EXPECT_EQ(ours.world.getNumCollisionObjects(), 0);
}

// Room made in the broadphase's pair cache leaves the world's pairs where they were, each found
// as before, and the world's own pair filter in place.
TEST(StepLists, RoomInThePairCacheKeepsEveryPairWhereItWas) {
  struct CountingFilter : btOverlapFilterCallback {
    mutable int calls = 0;
    bool needBroadphaseCollision(btBroadphaseProxy*, btBroadphaseProxy*) const override {
      ++calls;
      return true;
    }
  } filter;
  Worlds<StepWorld> ours;
  ours.world.getPairCache()->setOverlapFilterCallback(&filter);
  btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
  std::vector<std::unique_ptr<StepRigidBody>> bodies;
  std::mt19937 random(5);
  for (int i = 0; i < 60; ++i) {
    btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, &shape, btVector3(1, 1, 1));
    bodies.push_back(std::make_unique<StepRigidBody>(info));
    const float x = float(random() % 20) * 0.6f, z = float(random() % 4) * 0.6f;
    bodies.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(x, 0, z)));
    ours.world.AddBody(*bodies.back());
  }
  ours.world.updateAabbs();
  ours.world.computeOverlappingPairs();
  const auto pairsNow = [&] {
    std::vector<std::pair<int, int>> pairs;
    const btBroadphasePairArray& list = ours.world.getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < list.size(); ++i)
      pairs.emplace_back(list[i].m_pProxy0->m_uniqueId, list[i].m_pProxy1->m_uniqueId);
    return pairs;
  };
  const std::vector<std::pair<int, int>> before = pairsNow();
  ASSERT_GT(before.size(), 60u);
  const int filtered = filter.calls;

  ours.world.MakeRoomForPairs(4096);
  EXPECT_GE(ours.world.getPairCache()->getOverlappingPairArray().capacity(), 4096);
  EXPECT_EQ(pairsNow(), before);
  EXPECT_EQ(ours.world.getPairCache()->getOverlapFilterCallback(), &filter);
  EXPECT_EQ(filter.calls, filtered) << "the stand-ins' pairs are not the world's to filter";
  const btBroadphasePairArray& list = ours.world.getPairCache()->getOverlappingPairArray();
  for (int i = 0; i < list.size(); ++i)
    EXPECT_EQ(ours.world.getPairCache()->findPair(list[i].m_pProxy0, list[i].m_pProxy1), &list[i]);
  // Moved apart and together again, the pairs go and come back through the grown table.
  for (auto& body : bodies) body->getWorldTransform().getOrigin() += btVector3(0, 100, 0);
  ours.world.updateAabbs();
  ours.world.computeOverlappingPairs();
  for (auto& body : bodies) body->getWorldTransform().getOrigin() -= btVector3(0, 100, 0);
  ours.world.updateAabbs();
  ours.world.computeOverlappingPairs();
  std::vector<std::pair<int, int>> again = pairsNow(), expected = before;
  std::sort(again.begin(), again.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(again, expected);
  for (auto& body : bodies) ours.world.RemoveObject(*body);
}

// Switched-off objects set aside leave the broadphase's trees and come back when switched on:
// through adds, removals, moves, broadphase passes and grafts of the tree of still things, the
// trees hold exactly the objects that are on, each leaf in the tree its stage names, every
// overlapping pair of them is found, and no pair meets one that is off.
TEST(StepLists, SwitchedOffObjectsLeaveTheTreesAndComeBackWithTheirPairs) {
  Worlds<StepWorld> ours;
  btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
  std::vector<Twin> twins(36);
  std::vector<bool> off(twins.size(), false);
  const auto frameOf = [](int i, float shift) {
    return btTransform(btQuaternion::getIdentity(), btVector3(0.8f * (i % 6) + shift, 0.8f * (i / 6), 0));
  };
  for (size_t i = 0; i < twins.size(); ++i) {
    twins[i].kind = static_cast<Twin::Kind>(i % 3);
    twins[i].ours = Make(twins[i].kind, true, &shape, static_cast<int>(i));
    twins[i].ours->setWorldTransform(frameOf(static_cast<int>(i), 0));
  }
  btBroadphaseInterface& broadphase = *ours.world.getBroadphase();
  const auto onState = [&](const Twin& twin) {
    return twin.kind == Twin::Dynamic ? ACTIVE_TAG : ISLAND_SLEEPING;
  };
  const auto check = [&](int op) {
    // Every leaf of both trees, and the tree each is in; every node holds its children.
    std::vector<std::pair<const btDbvtProxy*, int>> leaves;
    for (int set = 0; set < 2; ++set) {
      std::vector<const btDbvtNode*> stack;
      if (ours.broadphase.m_sets[set].m_root) stack.push_back(ours.broadphase.m_sets[set].m_root);
      while (!stack.empty()) {
        const btDbvtNode* node = stack.back();
        stack.pop_back();
        if (node->isleaf()) {
          leaves.emplace_back(static_cast<const btDbvtProxy*>(node->data), set);
          ASSERT_EQ(static_cast<const btDbvtProxy*>(node->data)->leaf, node) << "after op " << op;
        } else {
          for (const btDbvtNode* child : node->childs) {
            ASSERT_EQ(child->parent, node) << "after op " << op;
            ASSERT_TRUE(node->volume.Contain(child->volume))
                << "a node's bounds miss a child's after op " << op;
            stack.push_back(child);
          }
        }
      }
    }
    size_t on = 0, parked = 0;
    for (size_t i = 0; i < twins.size(); ++i) {
      if (!twins[i].inWorld) continue;
      const auto* proxy = static_cast<const btDbvtProxy*>(twins[i].ours->getBroadphaseHandle());
      const auto found =
          std::find_if(leaves.begin(), leaves.end(), [&](auto& l) { return l.first == proxy; });
      ASSERT_EQ(ours.world.IsParked(*twins[i].ours), off[i]) << "object " << i << " after op " << op;
      if (off[i]) {
        ++parked;
        ASSERT_EQ(found, leaves.end()) << "object " << i << " is off but in a tree after op " << op;
        continue;
      }
      ++on;
      ASSERT_NE(found, leaves.end()) << "object " << i << " is on but in no tree after op " << op;
      ASSERT_EQ(found->second, proxy->stage == btDbvtBroadphase::STAGECOUNT ? 1 : 0) << "after op " << op;
    }
    ASSERT_EQ(leaves.size(), on) << "after op " << op;
    ASSERT_EQ(ours.world.ParkedObjects(), static_cast<int>(parked)) << "after op " << op;
    // Pairs: every two objects that are on and overlap have one; none has an object that is off.
    btOverlappingPairCache& pairs = *broadphase.getOverlappingPairCache();
    for (size_t a = 0; a < twins.size(); ++a)
      for (size_t b = a + 1; b < twins.size(); ++b) {
        if (!twins[a].inWorld || !twins[b].inWorld) continue;
        btBroadphaseProxy* pa = twins[a].ours->getBroadphaseHandle();
        btBroadphaseProxy* pb = twins[b].ours->getBroadphaseHandle();
        const bool paired = pairs.findPair(pa, pb) != nullptr;
        if (off[a] || off[b]) {
          ASSERT_FALSE(paired) << a << " and " << b << " after op " << op;
        } else if (TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax)) {
          ASSERT_TRUE(paired) << a << " and " << b << " overlap after op " << op;
        }
      }
  };

  std::mt19937 random(17);
  for (int op = 0; op < 2000; ++op) {
    const size_t i = random() % twins.size();
    Twin& twin = twins[i];
    btCollisionObject& object = *twin.ours;
    const int what = static_cast<int>(random() % 9);
    if (!twin.inWorld) {
      // A still thing may come in off (a hidden part's piece), parked from the start.
      const bool addedOff = twin.kind != Twin::Dynamic && what < 3;
      if (auto* body = btRigidBody::upcast(&object))
        ours.world.AddBody(*body, addedOff);
      else
        ours.world.AddObject(object, addedOff);
      object.forceActivationState(addedOff ? DISABLE_SIMULATION : onState(twin));
      if (twin.kind != Twin::Dynamic) ours.world.SetAside(object);
      twin.inWorld = true;
      off[i] = addedOff;
    } else if (what == 0) {
      ours.world.RemoveObject(object);
      twin.inWorld = false;
      off[i] = false;
    } else if (what <= 2 && !off[i]) {
      // Switched off as the world does it: no simulation, its pairs dropped, set aside.
      object.forceActivationState(DISABLE_SIMULATION);
      broadphase.getOverlappingPairCache()->removeOverlappingPairsContainingProxy(
          object.getBroadphaseHandle(), &ours.dispatcher);
      ours.world.SetAside(object);
      off[i] = true;
    } else if (what <= 4 && off[i]) {
      object.forceActivationState(onState(twin));
      if (twin.kind == Twin::Dynamic)
        ours.world.TakeBack(object);
      else
        ours.world.SetAside(object);
      ours.world.LookForPairs(object);
      off[i] = false;
    } else if (what == 5) {
      // Moved (off too: it comes back where it was put).
      object.setWorldTransform(frameOf(static_cast<int>(i), 0.1f * static_cast<float>(random() % 8)));
      ours.world.updateSingleAabb(&object);
      if (off[i]) continue;
    } else if (what == 6) {
      // A graft of some objects, any of them: off, moving, still, twice over, or not in the world.
      std::vector<btCollisionObject*> arrivals;
      for (int n = static_cast<int>(random() % 12); n > 0; --n)
        if (Twin& t = twins[random() % twins.size()]; t.inWorld) arrivals.push_back(t.ours.get());
      ours.world.GraftIntoStillTree(arrivals, 2 + static_cast<int>(random() % 6));
    } else {
      broadphase.calculateOverlappingPairs(&ours.dispatcher);
    }
    check(op);
    if (HasFatalFailure()) return;
  }
  for (Twin& twin : twins)
    if (twin.inWorld) ours.world.RemoveObject(*twin.ours);
  EXPECT_EQ(ours.broadphase.m_sets[0].m_leaves + ours.broadphase.m_sets[1].m_leaves, 0);
  EXPECT_EQ(ours.world.ParkedObjects(), 0);
}

// A proxy that has not moved is handed its own bounds again without Bullet's work: the broadphase
// must end up exactly as Bullet's own setAabb leaves it, through moves, stage changes and its
// tree of still things.
TEST(StepLists, KeptBoundsLeaveTheBroadphaseAsBulletsOwnUpdateDoes) {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase bullet, kept;
  std::vector<btDbvtProxy*> ours, theirs;
  const auto bounds = [](int i, float shift) {
    const btVector3 centre(1.5f * (i % 6) + shift, 1.5f * (i / 6), 0);
    return std::pair(centre - btVector3(1, 1, 1), centre + btVector3(1, 1, 1));
  };
  for (int i = 0; i < 24; ++i) {
    const auto [lo, hi] = bounds(i, 0);
    theirs.push_back(static_cast<btDbvtProxy*>(bullet.createProxy(lo, hi, 0, nullptr, 1, -1, &dispatcher)));
    ours.push_back(static_cast<btDbvtProxy*>(kept.createProxy(lo, hi, 0, nullptr, 1, -1, &dispatcher)));
  }
  const auto order = [](const btDbvtBroadphase& bp, const std::vector<btDbvtProxy*>& proxies, int stage) {
    std::vector<int> found;
    for (const btDbvtProxy* p = bp.m_stageRoots[stage]; p; p = p->links[1])
      found.push_back(static_cast<int>(std::find(proxies.begin(), proxies.end(), p) - proxies.begin()));
    return found;
  };
  std::mt19937 random(5);
  int kepts = 0;
  for (int op = 0; op < 3000; ++op) {
    const int i = static_cast<int>(random() % ours.size());
    const int what = static_cast<int>(random() % 10);
    if (what == 0) {
      bullet.calculateOverlappingPairs(&dispatcher);
      kept.calculateOverlappingPairs(&dispatcher);
    } else if (what < 3) {
      const auto [lo, hi] = bounds(i, 0.01f * static_cast<float>(random() % 50));
      bullet.setAabb(theirs[i], lo, hi, &dispatcher);
      kept.setAabb(ours[i], lo, hi, &dispatcher);
    } else {
      const btVector3 lo = theirs[i]->m_aabbMin, hi = theirs[i]->m_aabbMax;
      bullet.setAabb(theirs[i], lo, hi, &dispatcher);
      if (ours[i]->stage != btDbvtBroadphase::STAGECOUNT) {
        KeepProxyBounds(kept, *ours[i]);
        ++kepts;
      } else {
        kept.setAabb(ours[i], ours[i]->m_aabbMin, ours[i]->m_aabbMax, &dispatcher);
      }
    }
    ASSERT_EQ(kept.m_updates_call, bullet.m_updates_call) << "after op " << op;
    ASSERT_EQ(kept.m_updates_done, bullet.m_updates_done) << "after op " << op;
    ASSERT_EQ(kept.m_sets[1].m_leaves, bullet.m_sets[1].m_leaves) << "after op " << op;
    for (int stage = 0; stage <= btDbvtBroadphase::STAGECOUNT; ++stage)
      ASSERT_EQ(order(kept, ours, stage), order(bullet, theirs, stage))
          << "stage " << stage << " after op " << op;
    ASSERT_EQ(kept.getOverlappingPairCache()->getNumOverlappingPairs(),
              bullet.getOverlappingPairCache()->getNumOverlappingPairs());
  }
  EXPECT_GT(kepts, 500);
  for (size_t i = 0; i < ours.size(); ++i) {
    bullet.destroyProxy(theirs[i], &dispatcher);
    kept.destroyProxy(ours[i], &dispatcher);
  }
}

// A level's worth of still things costs the step nothing; each thing set moving is walked, and
// what is set aside is still met and found.
TEST(StepLists, StillAndSwitchedOffThingsAreSetAsideAndWhatMovesIsWalked) {
  PhysicsWorld world;
  AddFloor(world);
  std::vector<Placed> held;
  for (int i = 0; i < 40; ++i)
    held.push_back(
        AddDynamicBox(world, {i * 1.f, 2.5f, 0}, glm::vec3(1.f), {.mass = 2.f, .freeze = Freeze::All}));
  for (int i = 0; i < 20; ++i) AddStaticBox(world, {i * 2.f, 4, 5}, {1, 1, 1}, true);
  std::vector<Placed> pooled;
  for (int i = 0; i < 30; ++i) {
    pooled.push_back(AddBall(world, {i * 1.f, 8, -6}, 0.1f));
    world.SetBodyEnabled(pooled.back().body, false);
  }
  const Placed ball = AddBall(world, {3.f, 5.f, 0.f}, 0.25f);
  const auto stepTillSetAside = [&] {
    for (uint64_t i = 0; i < StepWorld::kSetAsideAfterSteps; ++i) world.Step(kStep);
  };
  StepFor(world, 0.1f);
  EXPECT_EQ(world.GetStats().steppedObjects, 31) << "the ball, and the copies off for a moment";
  stepTillSetAside();
  EXPECT_EQ(world.GetStats().steppedObjects, 1) << "only the ball: the copies stayed off";

  world.SetFreeze(held[10].body, 0);  // freed: it falls
  world.SetBodyEnabled(pooled[0].body, true);
  EXPECT_EQ(world.GetStats().steppedObjects, 3);
  world.SetBodyEnabled(pooled[0].body, false);
  EXPECT_EQ(world.GetStats().steppedObjects, 3) << "a copy between uses stays walked";
  world.SetBodyEnabled(pooled[0].body, true);
  world.Step(kStep);
  world.SetBodyEnabled(pooled[0].body, false);
  stepTillSetAside();
  EXPECT_EQ(world.GetStats().steppedObjects, 2) << "off long enough, it is set aside";

  StepFor(world, 1.5f);
  EXPECT_NEAR(world.GetPose(ball.body).position.y, 3.25f, 0.05f) << "came to rest on a held box";
  EXPECT_LT(world.GetPose(held[10].body).position.y, 0.6f) << "the freed box fell to the floor";
  const auto hit = world.Raycast({20.f, 6.f, 0.f}, {0, -1, 0}, 5.f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, held[20].collider) << "a ray finds a piece set aside";
}

}  // namespace
}  // namespace gf::engine::test
