#pragma once
#include "engine/physics/b.h"
#include "game/ui/c.h"
