// Scene files find every flow component, with the fields designers set, by name.
#include "game/flow/register_flow_types.h"

#include <gtest/gtest.h>

#include "engine/core/reflection.h"

namespace gf::game {
namespace {

// Registration has to come first, because the lookups below go by name through the shared
// registry, as a scene file's would.
TEST(RegisterFlowTypes, EveryFlowComponentIsFoundWithItsDesignerFields) {
  RegisterFlowTypes();
  struct Case {
    const char* type;
    std::vector<const char*> visibleFields;
  };
  // An empty list still checks that the type itself is registered.
  const Case cases[] = {
      {"GameManager", {"movementBase"}},
      {"LevelManager", {"endLevelMinMaxHeight", "endLevelRotationSpeed", "endLevelUpDownSpeed"}},
      {"EnemyManager", {}},
      {"SceneSystem", {"sceneType"}},
      {"SDKManager", {}},
      {"CameraManager", {"playVirtualCamera", "winVirtualCamera"}},
      {"HapticManager", {}},
  };
  for (const Case& c : cases) {
    const engine::TypeInfo* type = engine::TypeRegistry::Get().Find(c.type);
    // This assertion, like the one on the field, ends the test at a null, since the pointer is
    // used right after it. A hidden field only records a failure, so the remaining ones are still
    // checked.
    ASSERT_NE(type, nullptr) << c.type << " is not registered";
    for (const char* name : c.visibleFields) {
      const engine::FieldInfo* field = type->FindField(name);
      ASSERT_NE(field, nullptr) << c.type << "." << name;
      EXPECT_TRUE(field->visible) << c.type << "." << name;
    }
  }
  // Find's result is used unchecked here because the loop has already asserted that SceneSystem is
  // registered; that case must stay in the table.
  EXPECT_NE(engine::TypeRegistry::Get().Find("SceneSystem")->FindMethod("SetNextLevel"), nullptr)
      << "buttons bind the scene system's operations by name";
}

}  // namespace
}  // namespace gf::game
