/*
 * Registers the flow's component types with the engine, which has to happen before a scene that
 * names one of them is loaded. ListedEnemy is not among them: it is an abstract base that cannot
 * be created by itself.
 */
#include "game/flow/register_flow_types.h"

#include "game/flow/camera_manager.h"
#include "game/flow/enemy_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/haptic_manager.h"
#include "game/flow/level_manager.h"
#include "game/flow/loading_progress_bar.h"
#include "game/flow/scene_system.h"
#include "game/flow/sdk_manager.h"
#include "game/flow/sound_manager.h"

namespace gf::game {

void RegisterFlowTypes() {
  engine::Register<GameManager>();
  engine::Register<LevelManager>();
  engine::Register<EnemyManager>();
  engine::Register<SceneSystem>();
  engine::Register<SDKManager>();
  engine::Register<CameraManager>();
  engine::Register<HapticManager>();
  engine::Register<LoadingProgressBar>();
  engine::Register<SoundManager>();
}

}  // namespace gf::game
