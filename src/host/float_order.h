#pragma once
// The least and greatest of a few floats without calling the C library. gcc
// calls it for std::fmin and std::fmax (their rules for NaNs keep it from
// using the processor's own min and max), which costs more than the box of an
// object. Numbers other than zero have one least and one greatest under any
// implementation (two equal ones have the same bits), whatever the order
// they are compared in; zeros, which may differ in sign, and NaNs are where
// implementations differ, so values that include one go to std::fmin and
// std::fmax as before.
#include <cmath>

#include "host/types.h"

// A number other than zero: a least or greatest of values that all pass is
// found by plain comparisons, with the bits std::fmin and std::fmax give.
inline bool host_plain_for_min_max(f32 v) { return std::fabs(v) > 0.0f; }
