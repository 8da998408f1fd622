/*
 * Registers HookRecorder's tag and updates fields by name, the latter flagged kHidden.
 */
#include "tests/core/test_support.h"

namespace gf::engine::testing {

void HookRecorder::Reflect(TypeBuilder<HookRecorder>& t) {
  t.Field("tag", &HookRecorder::tag);
  t.Field("updates", &HookRecorder::updates, kHidden);
}

}  // namespace gf::engine::testing
