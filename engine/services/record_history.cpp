/*
 * Trims before it appends: at 2000 records the oldest 200 go, so the array then holds 1801.
 */
#include "engine/services/record_history.h"

#include <nlohmann/json.hpp>

namespace gf::engine {

void AppendRecord(nlohmann::json& records, nlohmann::json record) {
  if (records.size() >= kMaxKeptRecords)
    records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(kMaxKeptRecords / 10));
  records.push_back(std::move(record));
}

}  // namespace gf::engine
