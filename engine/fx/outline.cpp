#include "engine/fx/outline.h"

namespace gf::engine {

void Outline::Reflect(TypeBuilder<Outline>& t) {
  t.Field("color", &Outline::color);
  t.Field("width", &Outline::width);
}

}  // namespace gf::engine
