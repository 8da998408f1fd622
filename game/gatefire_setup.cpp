/*
 * Prepares an engine for the game's scenes: the component types are registered first, without
 * reference to an engine, and then assets, sounds, verbs and services are attached to the engine
 * passed in.
 */
#include "game/gatefire_setup.h"

#include <memory>

#include "engine/core/engine.h"
#include "engine/input/script_verbs.h"
#include "game/destruction/register_destruction_types.h"
#include "game/enemies/register_enemy_types.h"
#include "game/flow/game_canvas_query.h"
#include "game/flow/game_sounds.h"
#include "game/flow/register_flow_types.h"
#include "game/flow/sdk_script_verbs.h"
#include "game/flow/ui_game_canvas_query.h"
#include "game/player/register_player_types.h"
#include "game/ui/register_store_types.h"
#include "game/ui/screen_services.h"

namespace gf::game {

void SetUpGatefire(engine::Engine& engine) {
  RegisterFlowTypes();
  RegisterEnemyTypes();
  RegisterPlayerTypes();
  RegisterDestructionTypes();
  RegisterStoreTypes();
  RegisterPlayerAssets(engine.assets());
  AddGameSounds(engine);

  // Script verbs are optional: an engine that provides none skips this step.
  if (auto* verbs = engine.services().Get<engine::ScriptVerbs>()) AddSdkScriptVerbs(*verbs);

  // The game screens name the canvas; in a scene without them no press counts as over a button.
  auto canvasQuery = std::make_shared<UiGameCanvasQuery>(engine);
  // One object is provided under two types. Readers of the press rule need only the
  // GameCanvasQuery interface, while SetCanvasSupplier exists only on the concrete type; as both
  // share the object, a supplier set through one is seen through the other.
  engine.services().Provide<UiGameCanvasQuery>(canvasQuery);
  engine.services().Provide<GameCanvasQuery>(canvasQuery);
  InstallScreenServices(engine);
}

}  // namespace gf::game
