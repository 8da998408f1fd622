#pragma once
#include <nlohmann/json.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/a.h"
