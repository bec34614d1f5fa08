#pragma once

// A header of a low floor that reaches up to the star cycle: the include check refuses it,
// though no source file of its folder would fail to compile or link.
#include "base/run_error.h"
#include "show/star_cycle.h"
