#pragma once

namespace gf::game {

// Registers the multiplier gates and the destructible buildings with reflection.
void RegisterDestructionTypes();

// Each half registers its own types (gates in register_gate_types.cpp, buildings in
// register_building_types.cpp).
void RegisterGateTypes();
void RegisterBuildingTypes();

}  // namespace gf::game
