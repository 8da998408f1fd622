#pragma once
#include "engine/core/a.h"
#include "game/player/d.h"
#include "tests/x.h"
