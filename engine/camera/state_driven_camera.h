#pragma once
// Chooses a virtual camera by the state an animation controller plays ("PlayCam" -> the play
// camera, "WinCam" -> the win camera). The bound cameras belong to it: the one bound to the
// current state is made live and the others wait on standby; a state with no binding keeps the
// last choice. While this component is disabled (its object switched off) all its cameras wait,
// and on enabling it chooses again from the current state.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace gf::engine {

class Animator;
class VirtualCamera;

struct CameraStateBinding {
  GF_RECORD(CameraStateBinding)
  std::string state;
  Ref<VirtualCamera> camera;
};

class StateDrivenCamera : public Component {
  GF_COMPONENT(StateDrivenCamera)
 public:
  // The animation controller followed; the one on this object when unset.
  Ref<Animator> animator;
  std::vector<CameraStateBinding> states;

  // Reads the controller's state and switches if it changed. The camera brain calls it each frame
  // before choosing the live camera.
  void Refresh();
  const std::string& appliedState() const { return appliedState_; }

 protected:
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  const Animator* Source() const;
  void Choose(VirtualCamera* chosen);

  std::string appliedState_;
  bool applied_ = false;
};

}  // namespace gf::engine
