/*
 * Derives a scene index, a level number and an analytics name from the one stored counter by plain
 * arithmetic; only ReadLevelToLoad touches the settings.
 */
#include "game/flow/level_progression.h"

#include <cstdio>

#include "game/flow/flow_services.h"
#include "game/flow/scene_types.h"

namespace gf::game {

std::optional<int> LevelSceneIndex(int32_t levelToLoad, int sceneCount) {
  const int levelScenes = sceneCount - kFirstLevelSceneIndex;
  if (levelScenes <= 0) return std::nullopt;
  // The remainder keeps the sign of the counter, hence the shift below. With 8 scenes there are 5
  // levels: 7 gives 2 and scene 5, while -1 gives -1, then 4 and scene 7.
  int64_t wrapped = static_cast<int64_t>(levelToLoad) % levelScenes;
  if (wrapped < 0) wrapped += levelScenes;
  return kFirstLevelSceneIndex + static_cast<int>(wrapped);
}

int64_t LevelNumber(int32_t levelToLoad) {
  return static_cast<int64_t>(levelToLoad) + 1;
}

std::string ProgressionLevelName(int32_t levelToLoad) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%03lld", static_cast<long long>(LevelNumber(levelToLoad)));
  return std::string("Level_") + digits;
}

int32_t ReadLevelToLoad(engine::Engine& engine) {
  return ReadSetting(engine, kLevelToLoadKey, 0);
}

}  // namespace gf::game
