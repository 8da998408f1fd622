/*
 * Joins prefix and message into one string, so the sink gets each report in a single call.
 */
#include "engine/physics/physics_log.h"

#include <string>

namespace gf::engine {

void LogPhysics(const LogSink& log, std::string_view message) {
  std::string line = "physics: ";
  line += message;
  log(line);
}

}  // namespace gf::engine
