#pragma once
// Makes the screens, the store and its records loadable from scene files. Call once at start-up.
namespace gf::game {
void RegisterStoreTypes();
}
