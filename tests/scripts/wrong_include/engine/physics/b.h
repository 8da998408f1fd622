#pragma once
#include "engine/core/a.h"
