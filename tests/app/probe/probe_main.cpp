// The gatefire program with a test-only component registered: the same RunApp, through its hook.
#include "engine/app/app.h"
#include "engine/core/reflection.h"
#include "tests/app/probe/input_probe.h"

int main(int argc, char** argv) {
  gf::engine::AppHooks hooks;
  hooks.setUp = [](gf::engine::Engine&, const gf::engine::AppOptions&) {
    gf::engine::Register<gf::engine::testing::InputProbe>();
  };
  return gf::engine::RunApp(argc, argv, hooks);
}
