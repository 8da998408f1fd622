#pragma once
// The live components of one type in a scene, kept by the components themselves: they join in
// OnActivate and leave in OnDeactivate, so the list holds exactly those that are IsLive(), in the
// order they came live. Per-frame code (the camera brain, the renderer's presenter, the UI gather)
// reads it instead of searching every object of the scene; where the first in scene order must
// win, ComesBeforeInHierarchy (hierarchy_order.h) picks it.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

#include "engine/core/scene.h"

namespace gf::engine {

template <class T>
struct LiveComponentList {
  std::vector<T*> items;
  std::size_t made = 0;  // components of the type made in the scene (MakeLiveRoom)
};

template <class T>
std::vector<T*>& LiveComponents(const Scene& scene) {
  return scene.Local<LiveComponentList<T>>().items;
}

template <class T>
void JoinLiveComponents(T& component) {
  LiveComponents<T>(component.scene()).push_back(&component);
}

// Called as each component is made: room in the list for every one of the type made in the scene
// so far, a true bound, so that many of them coming live at once in play (a level's pooled
// effects) never grows it.
template <class T>
void MakeLiveRoom(T& component) {
  LiveComponentList<T>& list = component.scene().template Local<LiveComponentList<T>>();
  if (++list.made > list.items.capacity()) list.items.reserve(2 * list.made);
}

// Looked for from the end: what comes and goes often (pooled bullets and effects) came live
// lately, behind what stays for the level.
template <class T>
void LeaveLiveComponents(T& component) {
  std::vector<T*>& items = LiveComponents<T>(component.scene());
  const auto found = std::find(items.rbegin(), items.rend(), &component);
  if (found != items.rend()) items.erase(std::next(found).base());
}

}  // namespace gf::engine
