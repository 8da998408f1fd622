/*
 * Puts an outline on the live-component list when it activates and takes it off when it
 * deactivates.
 */
#include "engine/fx/outline.h"

#include "engine/core/live_components.h"

namespace gf::engine {

void Outline::Reflect(TypeBuilder<Outline>& t) {
  t.Field("color", &Outline::color);
  t.Field("width", &Outline::width);
}

void Outline::OnActivate() {
  JoinLiveComponents(*this);
}

void Outline::OnDeactivate() {
  LeaveLiveComponents(*this);
}

}  // namespace gf::engine
