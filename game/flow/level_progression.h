#pragma once
// The stored level counter and what it selects: the level scene to load, the level number shown
// and the name sent to analytics.
#include <cstdint>
#include <optional>
#include <string>

namespace gf::engine {
class Engine;
}

namespace gf::game {

inline constexpr const char* kLevelToLoadKey = "LevelToLoad";  // levels completed; default 0

// 3 + (levelToLoad mod L) with L = sceneCount - 3 level scenes. None when the build holds no level
// scene. A negative stored counter (a damaged store) still selects a level scene.
std::optional<int> LevelSceneIndex(int32_t levelToLoad, int sceneCount);
// "LevelToLoad" + 1, widened so the largest stored counter cannot overflow.
int64_t LevelNumber(int32_t levelToLoad);
// "Level_" and the level number with at least three digits: Level_007, Level_1234.
std::string ProgressionLevelName(int32_t levelToLoad);

int32_t ReadLevelToLoad(engine::Engine& engine);

}  // namespace gf::game
