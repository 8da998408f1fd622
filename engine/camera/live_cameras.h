#pragma once
// The scene's live cameras, virtual and state-driven cameras, kept by the cameras themselves as they
// activate and deactivate, so the brain chooses from a short list each frame instead of searching
// the scene. Live means IsLive(): enabled, on an active object of the running scene.
#include <vector>

namespace gf::engine {

class Camera;
class Scene;
class StateDrivenCamera;
class VirtualCamera;

struct LiveCameras {
  std::vector<Camera*> cameras;                 // in the order they came live
  std::vector<VirtualCamera*> virtualCameras;   // in the order they came live
  std::vector<StateDrivenCamera*> stateDriven;  // in the order they came live
};

LiveCameras& LiveCamerasOf(const Scene& scene);

}  // namespace gf::engine
