// The gatefire program.
#include "engine/app/app.h"

int main(int argc, char** argv) {
  gf::engine::AppHooks hooks;
  return gf::engine::RunApp(argc, argv, hooks);
}
