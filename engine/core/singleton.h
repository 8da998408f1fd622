#pragma once
// Per-scene singletons: a component type with a static `instance` that the first one created in a
// scene claims. An instance left over from a scene that is gone (destroyed, so the Ref reads as
// none) is replaced.
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace gf::engine {

template <class T>
bool ClaimInstance(Ref<T>& instance, T* self) {
  T* current = instance.get();
  if (current && !current->scene().isGone()) return current == self;
  instance = self;
  return true;
}

}  // namespace gf::engine
