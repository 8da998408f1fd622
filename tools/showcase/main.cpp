// The showcase program: the gatefire command line and frame loop with the showcase's components
// registered; without --scene it opens scenes/showcase.json.
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "tools/showcase/showcase_components.h"

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  bool sceneGiven = false;
  for (const char* arg : args) sceneGiven |= std::string(arg) == "--scene";
  std::string sceneOption = "--scene", sceneFile = "scenes/showcase.json";
  if (!sceneGiven) {
    args.push_back(sceneOption.data());
    args.push_back(sceneFile.data());
  }
  gf::engine::AppHooks hooks;
  hooks.setUp = [](gf::engine::Engine&, const gf::engine::AppOptions&) {
    gf::showcase::RegisterShowcaseTypes();
  };
  return gf::engine::RunApp(static_cast<int>(args.size()), args.data(), hooks);
}
