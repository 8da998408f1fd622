#pragma once
// The role of a scene in the build, set on its SceneSystem.
#include <cstdint>

#include "engine/core/enum_range.h"

namespace gf::game {

enum class SceneTypes : int32_t { Logo = 0, Loading = 1, Game = 2, Store = 3 };
GF_ENUM_RANGE(SceneTypes, Logo, Store)

// Build order: 0 logo, 1 loading, 2 store, 3 onward the level scenes.
inline constexpr int kLogoSceneIndex = 0;
inline constexpr int kLoadingSceneIndex = 1;
inline constexpr int kStoreSceneIndex = 2;
inline constexpr int kFirstLevelSceneIndex = 3;

}  // namespace gf::game
