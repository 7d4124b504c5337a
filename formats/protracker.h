// The ProTracker module format: its layouts and signatures, its pattern
// cells and its effects.
#pragma once
#include "formats/protracker_cell.h"
#include "formats/protracker_effects.h"
#include "formats/protracker_layout.h"
