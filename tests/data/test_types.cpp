/*
 * Ties the fields of the test types to text keys through builders, so the engine's data code can
 * reach them by name. The record goes through RecordBuilder; the two components go through
 * TypeBuilder and are registered as well.
 */
#include "tests/data/test_types.h"

namespace gf::engine::testing {

void Slot::Reflect(RecordBuilder<Slot>& t) {
  t.Field("count", &Slot::count);
  t.Field("weight", &Slot::weight);
  t.Field("target", &Slot::target);
  t.Field("tags", &Slot::tags);
}

void Partner::Reflect(TypeBuilder<Partner>& t) {
  t.Field("value", &Partner::value);
  t.Field("back", &Partner::back);
}

void Probe::Reflect(TypeBuilder<Probe>& t) {
  t.Field("flag", &Probe::flag);
  t.Field("count", &Probe::count);
  t.Field("speed", &Probe::speed);
  t.Field("label", &Probe::label);
  t.Field("mood", &Probe::mood);
  t.Field("size", &Probe::size);
  t.Field("offset", &Probe::offset);
  t.Field("tint", &Probe::tint);
  t.Field("shade", &Probe::shade);
  t.Field("turn", &Probe::turn);
  t.Field("steps", &Probe::steps);
  t.Field("slots", &Probe::slots);
  t.Field("main", &Probe::main);
  t.Field("target", &Probe::target);
  t.Field("targets", &Probe::targets);
  t.Field("partner", &Probe::partner);
  t.Field("prefab", &Probe::prefab);
  t.Field("hiddenCounter", &Probe::hiddenCounter, kHidden);
}

// Slot is left out because it is no component: Probe holds it by value, in slots and main.
void RegisterTestTypes() {
  Register<Partner>();
  Register<Probe>();
}

}  // namespace gf::engine::testing
