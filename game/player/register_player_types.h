#pragma once
// Makes the player and weapons types loadable from scene files and the gun settings loadable as
// assets. Call once at start-up.
namespace gf::engine {
class AssetLibrary;
}

namespace gf::game {

void RegisterPlayerTypes();
void RegisterPlayerAssets(engine::AssetLibrary& assets);

}  // namespace gf::game
