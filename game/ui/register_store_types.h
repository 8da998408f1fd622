#pragma once
// Makes the gun store's records loadable from scene files. Call once at start-up.
namespace gf::game {
void RegisterStoreTypes();
}
