/*
 * Binds the sun's editable values to their reflected names, which need not match the members.
 */
#include "engine/render/sun_light.h"

#include "engine/core/reflection.h"

namespace gf::engine {

void SunLight::Reflect(TypeBuilder<SunLight>& t) {
  t.Field("color", &SunLight::color);
  t.Field("intensity", &SunLight::intensity);
  t.Field("shadows", &SunLight::shadows);
}

}  // namespace gf::engine
