#pragma once
// Two small components the showcase scene uses to show the presentation at work: a key that
// cycles the live virtual camera, and a click that writes a log line.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace gf::engine {

class VirtualCamera;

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

// The showcase components and the sun light.
void RegisterShowcaseTypes();

}  // namespace gf::engine
