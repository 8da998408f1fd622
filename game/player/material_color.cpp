/*
 * Reads the "color" entry of a material's JSON into a colour with float channels, from a hex
 * string or a list of numbers. A value in neither form falls through to one shared error. The
 * caller's colour is written only once the whole value has been accepted, so a failed call leaves
 * it as it was.
 */
#include "game/player/material_color.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace gf::game {

namespace {

bool HexDigits(const std::string& s, size_t from, size_t count) {
  for (size_t i = from; i < from + count; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// Needs two characters already passed by HexDigits, because stoi throws on text such as "zz" and
// would accept "+f". For example, "80" gives 128 / 255, about 0.502.
float HexByte(const std::string& s, size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.f; }

}  // namespace

bool ParseMaterialColor(const std::string& jsonText, const std::string& fileName, engine::Color& color,
                        std::string& error) {
  const nlohmann::json doc = nlohmann::json::parse(jsonText, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "material: " + fileName + ": not a JSON object";
    return false;
  }
  const auto it = doc.find("color");
  if (it == doc.end()) {
    error = "material: " + fileName + ": no \"color\"";
    return false;
  }
  if (it->is_string()) {
    const std::string s = it->get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#' && HexDigits(s, 1, s.size() - 1)) {
      color = {HexByte(s, 1), HexByte(s, 3), HexByte(s, 5), s.size() == 9 ? HexByte(s, 7) : 1.f};
      return true;
    }
  } else if (it->is_array() && (it->size() == 3 || it->size() == 4)) {
    bool numbers = true;
    for (const auto& v : *it) numbers = numbers && v.is_number();
    if (numbers) {
      const auto& a = *it;
      // List values are taken as they stand, neither divided by 255 nor clamped; without a fourth
      // value the colour is opaque.
      color = {a[0].get<float>(), a[1].get<float>(), a[2].get<float>(), a.size() == 4 ? a[3].get<float>() : 1.f};
      return true;
    }
  }
  error = "material: " + fileName + ": color: expected \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)], found " +
          it->dump();
  return false;
}

bool ReadMaterialColor(const std::string& filePath, engine::Color& color, std::string& error) {
  std::ifstream in(filePath);
  if (!in) {
    error = "material: " + filePath + ": cannot open the file";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return ParseMaterialColor(text.str(), filePath, color, error);
}

}  // namespace gf::game
