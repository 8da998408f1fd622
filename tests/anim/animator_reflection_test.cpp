// The animator's data reaches it through reflection, as a scene loader writes it.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/register_anim_types.h"
#include "tests/anim/animator_fixture.h"

namespace gf::engine::testing {
namespace {

// Fills an animator purely through reflected names and raw addresses, then runs it to show that
// the data took effect. Field finds one value by name and checks its kind, because the caller
// casts the untyped address; Append grows a list by one record and returns it with its own fields,
// so nested lists work the same way. The test completes the data before the scene becomes active,
// then fires a trigger and checks the state change.
void* Field(const std::vector<FieldInfo>& fields, void* owner, const char* name, ValueKind kind) {
  auto it = std::find_if(fields.begin(), fields.end(), [&](const FieldInfo& f) { return f.name == name; });
  EXPECT_NE(it, fields.end()) << "no reflected field " << name;
  if (it == fields.end()) return nullptr;
  EXPECT_EQ(it->type->kind, kind) << name;
  return it->address(owner);
}

// Appends a record to a reflected list and returns it with its field list.
std::pair<void*, const RecordInfo*> Append(const std::vector<FieldInfo>& fields, void* owner,
                                           const char* list) {
  auto it = std::find_if(fields.begin(), fields.end(), [&](const FieldInfo& f) { return f.name == list; });
  const ValueType& type = *it->type;
  void* vec = it->address(owner);
  // The old size is the index of the new record: a list of one grows to two and the record is at
  // index 1.
  const size_t n = type.listSize(vec);
  type.listResize(vec, n + 1);
  EXPECT_EQ(type.element->kind, ValueKind::Record);
  // The address is taken after the resize, since growing a list may move its records. For the same
  // reason, finish one record before appending the next.
  return {type.listAt(vec, n), type.element->record()};
}

TEST(AnimatorReflection, StatesTransitionsAndParametersLoadAsListsOfRecords) {
  // Registration has to come before the lookup by name, which would otherwise find no Animator.
  RegisterAnimTypes();
  const TypeInfo* type = TypeRegistry::Get().Find("Animator");
  ASSERT_NE(type, nullptr);

  Engine engine{EngineConfig{.seed = 1, .assetRoot = "", .echoLog = false}};
  auto scene = std::make_unique<Scene>(&engine, "loaded");
  SceneObject* o = scene->CreateObjectForBuild("CameraDirector");
  Component* c = o->Attach(*type);
  const auto& fields = type->fields;

  *static_cast<std::string*>(Field(fields, c, "defaultState", ValueKind::String)) = "PlayCam";
  auto [param, paramInfo] = Append(fields, c, "parameters");
  *static_cast<std::string*>(Field(paramInfo->fields, param, "name", ValueKind::String)) = "Win";
  *static_cast<int32_t*>(Field(paramInfo->fields, param, "kind", ValueKind::Enum)) = 1;  // trigger
  // PlayCam is added second on purpose for the check below: starting in it shows that defaultState
  // was used and not simply the first state.
  for (const char* name : {"WinCam", "PlayCam"}) {
    auto [state, stateInfo] = Append(fields, c, "states");
    *static_cast<std::string*>(Field(stateInfo->fields, state, "name", ValueKind::String)) = name;
    if (std::string(name) == "PlayCam") {
      // The transition's condition is not written, so it keeps its default, and the move to WinCam
      // depends on that default being the trigger.
      auto [tr, trInfo] = Append(stateInfo->fields, state, "transitions");
      *static_cast<std::string*>(Field(trInfo->fields, tr, "to", ValueKind::String)) = "WinCam";
      *static_cast<std::string*>(Field(trInfo->fields, tr, "parameter", ValueKind::String)) = "Win";
    }
  }
  EXPECT_NE(type->FindField("currentState"), nullptr);
  EXPECT_FALSE(type->FindField("currentState")->visible) << "run-time state is dumped, not designer data";

  engine.scenes().ReplaceWith(std::move(scene));
  auto* anim = engine.activeScene()->FindComponent<Animator>();
  ASSERT_NE(anim, nullptr);
  // Holds before any frame has run, so the default state is entered as the scene becomes active.
  EXPECT_EQ(anim->currentStateName(), "PlayCam");
  anim->SetTrigger("Win");
  engine.RunFrame(0.1f);
  EXPECT_EQ(anim->currentStateName(), "WinCam");
  // An empty log shows that neither loading nor the transition produced a message.
  EXPECT_TRUE(engine.log().lines().empty());
}

}  // namespace
}  // namespace gf::engine::testing
