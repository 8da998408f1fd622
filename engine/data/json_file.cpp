/*
 * Turns a JSON file or text into a parsed document, or returns false with a message that starts
 * with the shown file name. ReadJsonFile loads the text and passes it to ParseJsonText, which
 * tests the limits before it parses. CheckMembers is a separate step for callers to run on the
 * result.
 */
#include "engine/data/json_file.h"

#include <nlohmann/json.hpp>

#include "engine/core/input_file.h"
#include "engine/core/json_limits.h"
#include "engine/data/value_reader.h"

namespace gf::engine {

bool ReadJsonFile(const std::string& filePath, const std::string& shownName, nlohmann::json& out,
                  std::string& error) {
  std::string text, problem;
  if (!ReadInputFile(filePath, text, problem)) {
    error = shownName + ": " + problem + (filePath == shownName ? "" : " (" + filePath + ")");
    return false;
  }
  return ParseJsonText(text, shownName, out, error);
}

bool ParseJsonText(std::string_view text, const std::string& shownName, nlohmann::json& out,
                   std::string& error) {
  if (std::string problem = CheckJsonLimits(text); !problem.empty()) {
    error = shownName + ": bad JSON: " + problem;
    return false;
  }
  try {
    // The parser throws on bad text before the assignment happens, so out keeps its former value
    // on failure.
    out = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // nlohmann's text is "[json.exception.parse_error.101] parse error at line L, column C: ...".
    std::string what = e.what();
    // Cuts through the first "] ", leaving "parse error at line L, ..."; text without that mark is
    // kept whole.
    if (const size_t at = what.find("] "); at != std::string::npos) what = what.substr(at + 2);
    error = shownName + ": bad JSON: " + what;
    return false;
  }
  return true;
}

bool CheckMembers(const nlohmann::json& node, const char* const* allowed, const std::string& file,
                  const std::string& jsonPath, const std::string& what, std::string& error) {
  // Stops at the first unknown member: with "scenes" allowed, a key "scene" fails and the message
  // lists "scenes". Allowed members that are absent are not reported, so callers test for required
  // ones themselves.
  for (const auto& [key, _] : node.items()) {
    bool known = false;
    for (const char* const* a = allowed; *a; ++a) known = known || key == *a;
    if (known) continue;
    std::string list;
    for (const char* const* a = allowed; *a; ++a) list += std::string(list.empty() ? "" : ", ") + *a;
    error = file + ": " + JsonPathMember(jsonPath, key) + ": unknown member of " + what +
            " (expected one of: " + list + ")";
    return false;
  }
  return true;
}

}  // namespace gf::engine
