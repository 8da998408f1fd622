/*
 * Registers each effect component class; a new one needs its own line here.
 */
#include "engine/fx/register_fx_types.h"

#include "engine/fx/outline.h"
#include "engine/fx/particle_system.h"

namespace gf::engine {

void RegisterFxTypes() {
  Register<ParticleSystem>();
  Register<Outline>();
}

}  // namespace gf::engine
