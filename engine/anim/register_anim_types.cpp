/*
 * Makes Animator known to scene loading; InstallEngineServices runs it at start-up.
 */
#include "engine/anim/register_anim_types.h"

#include "engine/anim/animator.h"

namespace gf::engine {

void RegisterAnimTypes() {
  Register<Animator>();
}

}  // namespace gf::engine
