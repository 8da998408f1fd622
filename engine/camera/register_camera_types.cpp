/*
 * Registers the camera component types one by one; a new camera component needs its own line in
 * RegisterCameraTypes.
 */
#include "engine/camera/register_camera_types.h"

#include "engine/camera/camera.h"
#include "engine/camera/camera_brain.h"
#include "engine/camera/state_driven_camera.h"
#include "engine/camera/virtual_camera.h"

namespace gf::engine {

void RegisterCameraTypes() {
  Register<Camera>();
  Register<CameraBrain>();
  Register<VirtualCamera>();
  Register<StateDrivenCamera>();
}

}  // namespace gf::engine
