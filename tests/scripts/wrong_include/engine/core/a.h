#pragma once
#include "engine/core/a.h"
#include "engine/physics/b.h"
