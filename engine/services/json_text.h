#pragma once

// Internal to the services module.

#include <string>
#include <string_view>

namespace gf::engine {

// `text` with every invalid UTF-8 sequence replaced by U+FFFD, so a record holding it can always be
// dumped as JSON (nlohmann::json throws on invalid UTF-8 otherwise).
std::string ToValidUtf8(std::string_view text);

}  // namespace gf::engine
