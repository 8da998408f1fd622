#pragma once
// Components and records with every kind of reflected field, for the data tests.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/object_template.h"

namespace gf::engine::testing {

enum class Mood : int32_t { Calm = 0, Cross = 2 };
GF_ENUM_RANGE(Mood, Calm, Cross)

struct Slot {
  GF_RECORD(Slot)
  int32_t count = 0;
  float weight = 0.f;
  Ref<SceneObject> target;
  std::vector<int32_t> tags;
};

class Partner : public Component {
  GF_COMPONENT(Partner)
 public:
  int32_t value = 0;
  Ref<Component> back;
};

class Probe : public Component {
  GF_COMPONENT(Probe)
 public:
  bool flag = false;
  int32_t count = 0;
  float speed = 0.f;
  std::string label;
  Mood mood = Mood::Calm;
  glm::vec2 size{0.f};
  glm::vec3 offset{0.f};
  Color tint;
  Color shade;
  glm::quat turn{1.f, 0.f, 0.f, 0.f};
  std::vector<float> steps;
  std::vector<Slot> slots;
  Slot main;
  Ref<SceneObject> target;
  std::vector<Ref<SceneObject>> targets;
  Ref<Partner> partner;
  AssetRef<ObjectTemplate> prefab;
  int32_t hiddenCounter = 0;  // hidden: set by code, still loaded, dumped and copied

  // Hook counts (not reflected): what the lifecycle did to this copy.
  int created = 0, enabledTimes = 0, started = 0;

 protected:
  void OnCreate() override { ++created; }
  void OnActivate() override { ++enabledTimes; }
  void OnStart() override { ++started; }
};

void RegisterTestTypes();

}  // namespace gf::engine::testing
