#pragma once

// A header of a low floor that reaches up to the star cycle, in both forms of include: the
// include check refuses each, though no source file of its folder would fail to compile or link.
#include <show/twinkle.h>

#include "base/run_error.h"
#include "show/star_cycle.h"
