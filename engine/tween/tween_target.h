#pragma once
// What a tween belongs to. When that object or component is destroyed the tween is dropped
// without calling back, so callbacks never touch a destroyed owner.
#include <memory>

#include "engine/core/ref.h"

namespace gf::engine {

class Component;
class SceneObject;
class Transform;

class TweenTarget {
 public:
  TweenTarget(const SceneObject& object);   // NOLINT: implicit on purpose
  TweenTarget(const Component& component);  // NOLINT
  TweenTarget(const Transform& transform);  // NOLINT: its object

  bool alive() const { return life_ && life_->alive; }
  const LifeToken* token() const { return life_.get(); }

 private:
  std::shared_ptr<LifeToken> life_;
};

}  // namespace gf::engine
