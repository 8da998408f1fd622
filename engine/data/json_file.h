#pragma once
// Reading a JSON file with messages that name the file and, for bad JSON, the line and column.
// Files must be regular files within the input size limit, and nest no deeper than kMaxJsonDepth.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace gf::engine {

// `shownName` is how messages name the file (the asset path the author wrote).
bool ReadJsonFile(const std::string& filePath, const std::string& shownName, nlohmann::json& out,
                  std::string& error);
// The same checks on text already in memory.
bool ParseJsonText(std::string_view text, const std::string& shownName, nlohmann::json& out,
                   std::string& error);

// Checks that every member of `node` is one of `allowed` (a null-terminated list).
bool CheckMembers(const nlohmann::json& node, const char* const* allowed, const std::string& file,
                  const std::string& jsonPath, const std::string& what, std::string& error);

}  // namespace gf::engine
