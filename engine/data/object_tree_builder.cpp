/*
 * Turns JSON object nodes into scene objects in steps, so that a caller can spread a large file
 * over several calls. AddNode queues the roots; Step first makes the objects with their placement
 * and empty components, then goes through the recorded fill tasks to read component fields and
 * apply template overrides. Because of this order, the queued objects and components exist before
 * the first field is read. Errors carry the file name and a JSON path, which is rebuilt from the
 * fill tasks only when needed.
 */
#include "engine/data/object_tree_builder.h"

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/layer_table.h"
#include "engine/core/reflection.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/data/json_file.h"
#include "engine/data/object_copy.h"
#include "engine/data/object_template.h"

namespace gf::engine {

using nlohmann::json;

namespace {
// The member lists decide which keys a node may have; each one ends with nullptr. An override has
// no "name" or "children", since it changes objects that the template already made.
const char* const kObjectMembers[] = {"name",  "active",     "layer",    "position", "rotation",
                                      "scale", "components", "children", nullptr};
const char* const kInstanceMembers[] = {"template",   "name",     "active", "layer",
                                        "position",   "rotation", "scale",  "overrides",
                                        "components", "children", nullptr};
const char* const kOverrideMembers[] = {"active", "layer",      "position", "rotation",
                                        "scale",  "components", nullptr};
// Has static lifetime because builders keep a pointer to it when no table is provided.
const LayerTable kDefaultLayers;
}  // namespace

// The engine may be null: layer names then come from the default table, and template instances are
// rejected in MakeObject. A provided layer table is borrowed, so it must outlive the builder.
ObjectTreeBuilder::ObjectTreeBuilder(Engine* engine, Scene& target, std::string file,
                                     bool relativeToFirstRoot)
    : engine_(engine), target_(target), relativeToFirstRoot_(relativeToFirstRoot) {
  ctx_.engine = engine;
  ctx_.file = std::move(file);
  ctx_.root.scene = &target;
  const LayerTable* provided = engine ? engine->services().Get<LayerTable>() : nullptr;
  layers_ = provided ? provided : &kDefaultLayers;
}

size_t ObjectTreeBuilder::CountNodes(const json& nodes) {
  // Without recursion: a deep file must not be able to overflow the stack.
  size_t n = 0;
  std::vector<const json*> todo{&nodes};
  while (!todo.empty()) {
    const json* at = todo.back();
    todo.pop_back();
    if (at->is_array()) {
      for (const auto& e : *at) todo.push_back(&e);
      continue;
    }
    // Values that are not objects count too; MakeObject rejects them later. A template instance
    // counts as one node, whatever its template holds.
    ++n;
    if (!at->is_object()) continue;
    if (auto children = at->find("children"); children != at->end()) todo.push_back(&*children);
  }
  return n;
}

// Keeps the address of the node, not a copy, so the JSON document must stay alive and unchanged
// until Step has finished.
void ObjectTreeBuilder::AddNode(const json& node, std::string jsonPath, SceneObject* parent) {
  rootPaths_.push_back(std::move(jsonPath));
  // For a root, the index in its place selects an entry of rootPaths_; for other nodes it is the
  // position in the parent's "children".
  roots_.push_back({&node, parent, {kRoot, rootPaths_.size() - 1}});
  total_ += CountNodes(node);
}

// Climbs from a node to its root through the fill tasks, then writes the path from the root down.
// For the second child of a root's first child it collects 1, 0 and appends them as 0, 1. This is
// why finished tasks must stay in fills_ at their index.
std::string ObjectTreeBuilder::PathOf(Place place) const {
  std::vector<size_t> indices;  // child indices from the node up to its root
  while (place.parentTask != kRoot) {
    indices.push_back(place.index);
    place = fills_[place.parentTask].place;
  }
  std::string path = rootPaths_[place.index];
  for (auto it = indices.rbegin(); it != indices.rend(); ++it)
    path = JsonPathIndex(JsonPathMember(path, "children"), *it);
  return path;
}

float ObjectTreeBuilder::progress() const {
  if (total_ == 0) return 1.f;
  // Each node counts twice, once when made and once when filled. With 4 nodes, all made and 2
  // filled, this is 6 / 8 = 0.75.
  return static_cast<float>(made_ + filled_) / static_cast<float>(2 * total_);
}

// Returns false so that a caller can set the error and leave in one statement.
bool ObjectTreeBuilder::Fail(const std::string& path, const std::string& what, std::string& error) const {
  error = ctx_.file + ": " + path + ": " + what;
  return false;
}

// Returns true when there is nothing left to do and also on failure, so callers must look at the
// error text. One unit of budget makes or fills one node: 3 nodes need 6 units, so Step(4) makes
// 3, fills 1 and returns false, and a second Step(4) fills the other 2 and returns true. A failure
// is not remembered, so stop calling after one.
bool ObjectTreeBuilder::Step(size_t budget, std::string& error) {
  // Stops an oversized file before its first object is made. This counts nodes in the file;
  // objects copied from templates are counted in MakeObject.
  if (total_ > kMaxObjects) {
    Fail(rootPaths_.empty() ? "" : rootPaths_.front(),
         std::to_string(total_) + " objects, more than the " + std::to_string(kMaxObjects) +
             " a file may hold",
         error);
    return true;
  }
  for (; budget > 0; --budget) {
    if (!stack_.empty() || nextRoot_ < roots_.size()) {
      PendingNode p;
      if (!stack_.empty()) {
        // Taken by value because MakeObject pushes children onto stack_, which could move its
        // elements.
        p = stack_.back();
        stack_.pop_back();
      } else {
        // The next root starts only when the stack is empty, that is, when the whole tree of the
        // previous root has been made.
        p = roots_[nextRoot_++];
      }
      if (!MakeObject(p, error)) return true;
      ++made_;
    } else if (filled_ < fills_.size()) {
      // Tasks are passed by index and not removed, since PathOf still needs their places.
      if (!FillObject(fills_[filled_], error)) return true;
      ++filled_;
    } else {
      return true;
    }
  }
  return stack_.empty() && nextRoot_ == roots_.size() && filled_ == fills_.size();
}

// Makes the object for one node, either new or copied from a template, then places it, attaches
// its components without fields, records a fill task and queues its children. On failure, what was
// already made stays in the target scene.
bool ObjectTreeBuilder::MakeObject(const PendingNode& p, std::string& error) {
  const json& node = *p.node;
  const std::string path = PathOf(p.place);
  if (!node.is_object()) return Fail(path, "expected an object, found " + DescribeJson(node), error);
  // The "template" key alone decides the kind of node, so "overrides" on a plain object is refused
  // as an unknown member.
  const bool isInstance = node.contains("template");
  if (!CheckMembers(node, isInstance ? kInstanceMembers : kObjectMembers, ctx_.file, path,
                    isInstance ? "a template instance" : "an object", error))
    return false;

  SceneObject* object = nullptr;
  if (isInstance) {
    const std::string templatePath = JsonPathMember(path, "template");
    const json& name = node["template"];
    if (!name.is_string() || name.get<std::string>().empty())
      return Fail(templatePath,
                  "expected a template path such as \"templates/x.json\", found " + DescribeJson(name),
                  error);
    if (!engine_) return Fail(templatePath, "templates need an engine to load them", error);
    std::string why;
    auto source = engine_->assets().Load<ObjectTemplate>(name.get<std::string>(), why);
    if (!source) {
      // The reason already names the file that failed; each level of nesting adds the place that
      // asked for it.
      error = why + " (used at " + ctx_.file + ": " + templatePath + ")";
      return false;
    }
    // Counted before copying, so a template that would pass the limit is not copied at all. An
    // instance of a 500-object template adds 500 here but only 1 to total_.
    objectsMade_ += source->holder().objectCount();
    if (objectsMade_ > kMaxObjects)
      return Fail(templatePath,
                  "the copies of templates make more than the " + std::to_string(kMaxObjects) +
                      " objects a file may hold",
                  error);
    // The hooks of the copy have to wait, because its overrides are applied only in the fill
    // phase.
    object = CopyObjectForBuild(source->root(), target_, p.parent);
  } else {
    std::string objectName = "Object";
    if (node.contains("name")) {
      if (!node["name"].is_string())
        return Fail(JsonPathMember(path, "name"), "expected a string, found " + DescribeJson(node["name"]),
                    error);
      objectName = node["name"].get<std::string>();
    }
    if (++objectsMade_ > kMaxObjects)
      return Fail(path, "more than the " + std::to_string(kMaxObjects) + " objects a file may hold", error);
    object = target_.CreateObjectForBuild(std::move(objectName), p.parent);
  }
  // The first object made belongs to the first root. It must be known before any component field
  // is read, as those reads use ctx_.
  if (!first_) {
    first_ = object;
    if (relativeToFirstRoot_) ctx_.root.templateRoot = object;
  }
  // Only an instance takes its name here, replacing the one copied from the template; a plain
  // object was created with its name.
  if (!ApplyPlacement(*object, node, path, isInstance, error)) return false;

  FillTask task{object, &node, p.place, {}, isInstance};
  if (!MakeComponents(*object, node, path, task.components, error)) return false;
  fills_.push_back(std::move(task));
  // Children refer to this task by index, as pointers into fills_ would break when the vector
  // grows.
  const size_t thisTask = fills_.size() - 1;

  if (auto children = node.find("children"); children != node.end()) {
    if (!children->is_array())
      return Fail(JsonPathMember(path, "children"), "expected an array, found " + DescribeJson(*children),
                  error);
    // Pushed last to first so that the first child is popped first. For A, B, C the stack gives A,
    // then everything below A, then B, so siblings are created in file order.
    for (size_t i = children->size(); i-- > 0;) stack_.push_back({&(*children)[i], object, {thisTask, i}});
  }
  return true;
}

// Serves both nodes and overrides. A member that is absent changes nothing, so an instance keeps
// the template's value for it. Position, rotation and scale are local to the parent.
bool ObjectTreeBuilder::ApplyPlacement(SceneObject& o, const json& node, const std::string& path,
                                       bool withName, std::string& error) {
  if (withName && node.contains("name")) {
    if (!node["name"].is_string())
      return Fail(JsonPathMember(path, "name"), "expected a string, found " + DescribeJson(node["name"]),
                  error);
    o.SetName(node["name"].get<std::string>());
  }
  if (auto it = node.find("active"); it != node.end()) {
    if (!it->is_boolean())
      return Fail(JsonPathMember(path, "active"), "expected true or false, found " + DescribeJson(*it),
                  error);
    o.Activate(it->get<bool>());
  }
  // A number must be unsigned, which rules out negatives and fractions. It is compared at 64 bits
  // before the cast, so 4294967296 is refused rather than cut down to 0.
  if (auto it = node.find("layer"); it != node.end()) {
    const std::string layerPath = JsonPathMember(path, "layer");
    if (it->is_string()) {
      const int index = layers_->NameToLayer(it->get<std::string>());
      if (index < 0) return Fail(layerPath, "unknown layer name \"" + it->get<std::string>() + "\"", error);
      o.SetLayer(index);
    } else if (it->is_number_unsigned() && it->get<uint64_t>() < static_cast<uint64_t>(kLayerCount)) {
      o.SetLayer(static_cast<int>(it->get<uint64_t>()));
    } else {
      return Fail(layerPath, "expected a layer name or a number 0..31, found " + DescribeJson(*it), error);
    }
  }
  Transform& t = o.transform();
  if (auto it = node.find("position"); it != node.end()) {
    glm::vec3 p;
    if (!ReadValue(*ValueTypeOf<glm::vec3>(), &p, *it, JsonPathMember(path, "position"), ctx_, error))
      return false;
    t.SetLocalPosition(p);
  }
  if (auto it = node.find("rotation"); it != node.end()) {
    glm::quat r;
    if (!ReadValue(*ValueTypeOf<glm::quat>(), &r, *it, JsonPathMember(path, "rotation"), ctx_, error))
      return false;
    t.SetLocalRotation(r);
  }
  if (auto it = node.find("scale"); it != node.end()) {
    glm::vec3 s;
    // A single number scales all three axes: 2 becomes (2, 2, 2).
    if (it->is_number()) {
      float uniform = 0;
      if (!ReadValue(*ValueTypeOf<float>(), &uniform, *it, JsonPathMember(path, "scale"), ctx_, error))
        return false;
      s = glm::vec3(uniform);
    } else if (!ReadValue(*ValueTypeOf<glm::vec3>(), &s, *it, JsonPathMember(path, "scale"), ctx_, error)) {
      return false;
    }
    t.SetLocalScale(s);
  }
  return true;
}

// Attaches one component per entry and leaves its fields alone. Since a bad entry fails the whole
// node, out[i] always matches entry i of "components", which FillObject relies on.
bool ObjectTreeBuilder::MakeComponents(SceneObject& o, const json& node, const std::string& path,
                                       std::vector<Component*>& out, std::string& error) {
  auto list = node.find("components");
  if (list == node.end()) return true;
  const std::string listPath = JsonPathMember(path, "components");
  if (!list->is_array()) return Fail(listPath, "expected an array, found " + DescribeJson(*list), error);
  for (size_t i = 0; i < list->size(); ++i) {
    const json& c = (*list)[i];
    const std::string cPath = JsonPathIndex(listPath, i);
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
      return Fail(cPath, "expected a component {\"type\": \"TypeName\", fields...}, found " + DescribeJson(c),
                  error);
    const std::string typeName = c["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Get().Find(typeName);
    if (!type) return Fail(JsonPathMember(cPath, "type"), "unknown component type '" + typeName + "'", error);
    // A registered type may still have no create function, and then it cannot be built from a
    // file.
    if (!type->create)
      return Fail(JsonPathMember(cPath, "type"), "component type '" + typeName + "' cannot be made from data",
                  error);
    out.push_back(o.Attach(type->create()));
  }
  return true;
}

// Second phase for one node. The components listed in the file are filled first and overrides come
// after them, so an override wins if both set the same field.
bool ObjectTreeBuilder::FillObject(const FillTask& t, std::string& error) {
  const json& node = *t.node;
  const auto overrides = t.isInstance ? node.find("overrides") : node.end();
  // Most of the cost of an empty task would be building its path, so it is skipped.
  if (t.components.empty() && overrides == node.end()) return true;
  const std::string path = PathOf(t.place);
  for (size_t i = 0; i < t.components.size(); ++i) {
    const std::string cPath = JsonPathIndex(JsonPathMember(path, "components"), i);
    // Indexing is valid here: MakeComponents has already checked the array, and without
    // "components" the loop does not run.
    if (!ReadComponentFields(*t.components[i], node["components"][i], cPath, ctx_, error)) return false;
  }
  if (overrides != node.end())
    return ApplyOverrides(*t.object, *overrides, JsonPathMember(path, "overrides"), error);
  return true;
}

// Overrides: {"Child/Path": {"active": .., "position": .., "components": {"Type": {field: value}}}}.
// "" names the instance's root. "Type[1]" names the second component of that type on the object.
bool ObjectTreeBuilder::ApplyOverrides(SceneObject& root, const json& overrides, const std::string& path,
                                       std::string& error) {
  if (!overrides.is_object())
    return Fail(path, "expected an object {\"Child/Path\": {...}}, found " + DescribeJson(overrides), error);
  for (const auto& [childPath, overrideJson] : overrides.items()) {
    const std::string overridePath = JsonPathMember(path, childPath);
    SceneObject* target = &root;
    std::string_view rest = childPath;
    // Walks down one name per round. "Arm/Hand" first finds "Arm" under the root, then "Hand"
    // under that; an empty path or "." stays at the current object.
    while (!rest.empty() && rest != ".") {
      const size_t slash = rest.find('/');
      const std::string_view name = rest.substr(0, slash);
      Transform* child = target->transform().Find(name);
      if (!child)
        return Fail(overridePath,
                    "the template has no object '" + std::string(name) + "' under '" + target->name() + "'",
                    error);
      target = &child->object();
      // The last name has no slash. Without the npos test, npos + 1 would wrap to 0 and the same
      // name would be searched for again and again.
      rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    if (!overrideJson.is_object())
      return Fail(overridePath, "expected an object, found " + DescribeJson(overrideJson), error);
    if (!CheckMembers(overrideJson, kOverrideMembers, ctx_.file, overridePath, "an override", error))
      return false;
    if (!ApplyPlacement(*target, overrideJson, overridePath, false, error)) return false;
    auto comps = overrideJson.find("components");
    if (comps == overrideJson.end()) continue;
    const std::string compsPath = JsonPathMember(overridePath, "components");
    if (!comps->is_object())
      return Fail(compsPath, "expected an object {\"TypeName\": {fields}}, found " + DescribeJson(*comps),
                  error);
    for (const auto& [key, fields] : comps->items()) {
      const std::string keyPath = JsonPathMember(compsPath, key);
      std::string typeName = key;
      size_t nth = 0;
      // "Type[1]" splits into the name "Type" and nth = 1; a plain "Type" leaves nth at 0, the
      // first one. strtoul stops at the closing bracket.
      if (const size_t bracket = key.find('['); bracket != std::string::npos && key.back() == ']') {
        typeName = key.substr(0, bracket);
        nth = std::strtoul(key.c_str() + bracket + 1, nullptr, 10);
      }
      Component* found = nullptr;
      // nth goes down only on components whose type name matches. For "Type[1]" the first match
      // sees 1 and is passed over, and the second sees 0 and is taken. Components that the
      // instance node added itself are counted too.
      for (const auto& c : target->components())
        if (c->Type().name == typeName && nth-- == 0) {
          found = c.get();
          break;
        }
      if (!found)
        return Fail(keyPath, "'" + target->name() + "' has no " + key + " component to override", error);
      if (!fields.is_object())
        return Fail(keyPath, "expected an object of fields, found " + DescribeJson(fields), error);
      if (!ReadComponentFields(*found, fields, keyPath, ctx_, error)) return false;
    }
  }
  return true;
}

}  // namespace gf::engine
