/*
 * Scans JSON text once, without building anything, and stops at the first nesting or number beyond
 * the limits. Strings are skipped, so brackets and digits inside them do not count.
 */
#include "engine/core/json_limits.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace gf::engine {
namespace {

bool IsNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

}  // namespace

std::string CheckJsonLimits(std::string_view text) {
  int depth = 0;
  size_t line = 1, lineStart = 0;
  bool inString = false;
  const auto where = [&](size_t at) {
    // Columns count bytes from 1.
    return "line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1) + ": ";
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Checked before the string state, so a raw line break inside a string still advances the line
    // count.
    if (c == '\n') {
      ++line;
      lineStart = i + 1;
      continue;
    }
    if (inString) {
      if (c == '\\')
        ++i;  // an escaped quote does not end the string
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth)
        return where(i) + "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    } else if (c == ']' || c == '}') {
      --depth;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      size_t end = i;
      while (end < text.size() && IsNumberChar(text[end])) ++end;
      // strtod needs a terminated string, which a view does not promise.
      const std::string number(text.substr(i, end - i));
      errno = 0;
      const double value = std::strtod(number.c_str(), nullptr);
      // ERANGE may also mean underflow, so the infinity test matters: 1e999 is refused, 1e-999
      // passes.
      if (errno == ERANGE && std::isinf(value))
        return where(i) + "number " + (number.size() > 40 ? number.substr(0, 40) + "..." : number) +
               " is too large";
      // The loop's own increment then lands on `end`.
      i = end - 1;
    }
  }
  return {};
}

}  // namespace gf::engine
