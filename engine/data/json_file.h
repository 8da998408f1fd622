#pragma once
// Reading a JSON file with messages that name the file and, for bad JSON, the line and column.
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace gf::engine {

// `shownName` is how messages name the file (the asset path the author wrote).
bool ReadJsonFile(const std::string& filePath, const std::string& shownName, nlohmann::json& out,
                  std::string& error);

// Checks that every member of `node` is one of `allowed` (a null-terminated list).
bool CheckMembers(const nlohmann::json& node, const char* const* allowed, const std::string& file,
                  const std::string& jsonPath, const std::string& what, std::string& error);

}  // namespace gf::engine
