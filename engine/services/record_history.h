#pragma once

// Internal to the services module: the recent calls a desktop back-end keeps for the state dump.

#include <cstddef>
#include <nlohmann/json_fwd.hpp>

namespace gf::engine {

// Records kept per back-end. Older ones are dropped a tenth at a time (as the log drops lines), so
// an hour of firing with haptics on costs no more memory than a minute.
inline constexpr size_t kMaxKeptRecords = 2000;

// Appends `record` to the array `records`, oldest first, dropping the oldest beyond the limit.
void AppendRecord(nlohmann::json& records, nlohmann::json record);

}  // namespace gf::engine
