/*
 * Writes the text as a JSON string with bad bytes replaced, then parses it back into plain text.
 */
#include "engine/services/json_text.h"

#include <nlohmann/json.hpp>

namespace gf::engine {

std::string ToValidUtf8(std::string_view text) {
  const std::string quoted =
      nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return nlohmann::json::parse(quoted).get<std::string>();
}

}  // namespace gf::engine
