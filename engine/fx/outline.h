#pragma once
// A coloured rim drawn round the meshes of this object and its children while the component is
// enabled: the store's highlight of the equipped gun. Switch it with SetEnabled.
#include "engine/core/color.h"
#include "engine/core/component.h"

namespace gf::engine {

class Outline : public Component {
  GF_COMPONENT(Outline)
 public:
  Color color{1.f, 0.78f, 0.1f, 1.f};
  float width = 8.f;  // logical pixels

  void Switch(bool on) { SetEnabled(on); }
  bool isOn() const { return IsLive(); }

 protected:  // live ones are listed (LiveComponents<Outline>) for the presenter
  void OnActivate() override;
  void OnDeactivate() override;
};

}  // namespace gf::engine
