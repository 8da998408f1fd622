/*
 * Shares ownership of the owner's life token, so the alive flag can still be read after the owner
 * is destroyed.
 */
#include "engine/tween/tween_target.h"

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace gf::engine {

TweenTarget::TweenTarget(const SceneObject& object) : life_(object.lifeToken()) {}
TweenTarget::TweenTarget(const Component& component) : life_(component.lifeToken()) {}
TweenTarget::TweenTarget(const Transform& transform) : life_(transform.object().lifeToken()) {}

}  // namespace gf::engine
