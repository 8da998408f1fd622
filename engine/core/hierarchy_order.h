#pragma once
// Hierarchy order, the order scene-wide searches visit components in: parents before children,
// root objects and siblings in their order, the components of one object in the order they were
// attached. Lists that modules keep of their live components (cameras, canvases) use it where
// the first in scene order must win, so they choose as a scene search would.
namespace gf::engine {

class Component;

// Whether `a` comes before `b`; both belong to the same scene.
bool ComesBeforeInHierarchy(const Component& a, const Component& b);

}  // namespace gf::engine
