/*
 * Gets the scene's camera lists, changeable even through a const Scene.
 */
#include "engine/camera/live_cameras.h"

#include "engine/core/scene.h"

namespace gf::engine {

LiveCameras& LiveCamerasOf(const Scene& scene) {
  return scene.Local<LiveCameras>();
}

}  // namespace gf::engine
