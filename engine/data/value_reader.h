#pragma once
// Reads JSON values of scene and template files into reflected fields.
//
// Every failure sets `error` to one line "<file>: <json path>: <what was found, what was expected>",
// e.g. "scenes/level_1.json: objects[2].components[1].pooledAmount: expected integer, found string \"ten\"".
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/data/path_root.h"

namespace gf::engine {

class Component;
class Engine;
struct ValueType;

struct ReadContext {
  Engine* engine = nullptr;  // for asset references; without one they keep their path only
  std::string file;          // as named in messages
  PathRoot root;             // where reference paths start
};

bool ReadValue(const ValueType& type, void* address, const nlohmann::json& value, const std::string& jsonPath,
               const ReadContext& ctx, std::string& error);

// Sets the fields named in a component's JSON object. `type` and `enabled` (the component's own
// enabled flag, unless the type has a field of that name) are not fields.
bool ReadComponentFields(Component& component, const nlohmann::json& object, const std::string& jsonPath,
                         const ReadContext& ctx, std::string& error);

// One-phrase description of a JSON value for messages: `string "ten"`, `number 1.5`, `an array of 2`.
std::string DescribeJson(const nlohmann::json& value);

// "a.b" + "c" -> "a.b.c"; a member name that is not a plain word is quoted: a.b["Model/Barrel"].
std::string JsonPathMember(const std::string& base, const std::string& member);
std::string JsonPathIndex(const std::string& base, size_t index);

}  // namespace gf::engine
