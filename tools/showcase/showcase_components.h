#pragma once
// Two small components the showcase scene (assets/scenes/showcase.json) uses to show the engine's
// presentation at work: a key that cycles the live virtual camera, and a click that writes a log
// line. Not part of the game: the showcase program and its tests register them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace gf::engine {
class VirtualCamera;
}

namespace gf::showcase {

using engine::Component;
using engine::Ref;
using engine::TypeBuilder;
using engine::VirtualCamera;

// Each press of `key` makes the next camera of `cameras` live (it gets `livePriority`, the
// others `restPriority`). The first camera is live from the start.
class CameraSwitcher : public Component {
  GF_COMPONENT(CameraSwitcher)
 public:
  std::string key = "c";
  std::vector<Ref<VirtualCamera>> cameras;
  int32_t livePriority = 20;
  int32_t restPriority = 10;
  int32_t current = 0;

  void SwitchToNext();

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  void Apply();
};

// Bound to a button's click in data: writes "showcase: <message>" to the log.
class ClickLogger : public Component {
  GF_COMPONENT(ClickLogger)
 public:
  std::string message = "clicked";
  int32_t clicks = 0;

  void LogClick();
};

// The showcase components, for scene files.
void RegisterShowcaseTypes();

}  // namespace gf::showcase
