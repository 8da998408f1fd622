// Template instances: copies of the prototype, nesting, overrides, references inside templates.
#include <gtest/gtest.h>

#include "engine/data/object_copy.h"
#include "engine/data/object_template.h"
#include "tests/data/data_test_support.h"

namespace gf::engine::testing {
namespace {

TEST(Templates, InstancesAreCopiesWithNestingAndOverrides) {
  DataEngine d;
  Scene* s = d.Load("templates.json");
  ASSERT_NE(s, nullptr) << d.LastLog();

  SceneObject* left = s->FindPath("/LeftGun");
  SceneObject* player = s->FindPath("/Player");
  ASSERT_TRUE(left && player);
  EXPECT_EQ(left->transform().localPosition(), glm::vec3(-1, 0, 0));
  auto* gun = left->Find<Probe>();
  EXPECT_EQ(gun->label, "left");         // overridden on the instance's root
  EXPECT_EQ(gun->count, 1);              // kept from the template
  EXPECT_EQ(gun->target.get(), player);  // an override may point into the scene

  // A reference written inside the template points inside this copy.
  SceneObject* muzzle = s->FindPath("/LeftGun/Barrel/Muzzle");
  ASSERT_NE(muzzle, nullptr);
  EXPECT_EQ(gun->partner.get(), muzzle->Find<Partner>());
  EXPECT_EQ(muzzle->Find<Partner>()->value, 20);
  EXPECT_EQ(muzzle->Find<Partner>()->back.get(), muzzle->Find<Partner>());
  EXPECT_EQ(muzzle->transform().localPosition(), glm::vec3(0, 0, 2));

  // Nested template, its own override (count 4) and the outer one (speed 3, inactive) together.
  SceneObject* flash = s->FindPath("/LeftGun/Barrel/Muzzle/Flash");
  ASSERT_NE(flash, nullptr);
  auto* flashProbe = flash->Find<Probe>();
  EXPECT_EQ(flashProbe->label, "flash");
  EXPECT_EQ(flashProbe->count, 4);
  EXPECT_FLOAT_EQ(flashProbe->speed, 3.f);
  EXPECT_FALSE(flash->IsActive());
  EXPECT_EQ(flashProbe->created, 0);  // inactive: no hooks yet

  // A second instance is separate, keeps the template's values, and may add children.
  SceneObject* right = s->FindPath("/RightGun");
  ASSERT_NE(right, nullptr);
  EXPECT_FALSE(right->IsActive());
  EXPECT_EQ(right->Find<Probe>()->label, "gun");
  EXPECT_EQ(right->Find<Probe>()->target.get(), s->FindPath("/RightGun/Barrel"));
  EXPECT_EQ(s->FindPath("/RightGun/Barrel/Muzzle/Flash")->Find<Probe>()->count, 4);
  EXPECT_NE(s->FindPath("/RightGun/Sight"), nullptr);
  EXPECT_EQ(right->transform().Child(1)->object().name(), "Sight");  // after the template's own children

  // The prototype itself is untouched by overrides.
  std::string error;
  auto proto = d.engine.assets().Load<ObjectTemplate>("templates/gun.json", error);
  ASSERT_TRUE(proto);
  EXPECT_EQ(proto->root().Find<Probe>()->label, "gun");
}

TEST(Templates, PrototypeChangesReachLaterCopies) {
  DataEngine d;
  ASSERT_NE(d.Load("templates.json"), nullptr);
  std::string error;
  auto proto = d.engine.assets().Load<ObjectTemplate>("templates/muzzle.json", error);
  ASSERT_TRUE(proto) << error;
  SceneObject* early = CopyTemplate(*proto, *d.engine.activeScene(), nullptr, {}, glm::quat(1, 0, 0, 0));
  proto->root().Find<Partner>()->value = 77;  // as the pool swaps a template's material
  SceneObject* late = CopyTemplate(*proto, *d.engine.activeScene(), nullptr, {}, glm::quat(1, 0, 0, 0));
  EXPECT_EQ(early->Find<Partner>()->value, 10);
  EXPECT_EQ(late->Find<Partner>()->value, 77);
}

}  // namespace
}  // namespace gf::engine::testing
