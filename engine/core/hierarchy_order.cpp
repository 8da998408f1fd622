#include "engine/core/hierarchy_order.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace gf::engine {

namespace {

// Sibling indices from the root down to the component's object, then the component's own index.
std::vector<std::size_t> PlaceOf(const Component& c) {
  std::vector<std::size_t> place;
  const auto& list = c.object().components();
  place.push_back(static_cast<std::size_t>(
      std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; }) - list.begin()));
  for (const Transform* t = &c.transform(); t; t = t->parent()) place.push_back(t->GetSiblingIndex());
  std::reverse(place.begin(), place.end());
  return place;
}

}  // namespace

bool ComesBeforeInHierarchy(const Component& a, const Component& b) {
  if (&a == &b) return false;
  // A parent's place is a prefix of its child's, and the shorter list sorts first: parents first.
  // The component index sits last, so it only decides between components of one object.
  const std::vector<std::size_t> pa = PlaceOf(a), pb = PlaceOf(b);
  if (&a.object() == &b.object()) return pa.back() < pb.back();
  const std::size_t objectDepthA = pa.size() - 1, objectDepthB = pb.size() - 1;
  return std::lexicographical_compare(pa.begin(), pa.begin() + objectDepthA, pb.begin(),
                                      pb.begin() + objectDepthB);
}

}  // namespace gf::engine
