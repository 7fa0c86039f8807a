// The real type of all geometry: 80-bit x87 extended precision (64-bit mantissa).
#pragma once

#include <limits>

using TReal = long double;
static_assert(std::numeric_limits<TReal>::digits == 64, "Quorvex needs the 80-bit extended real type");

inline constexpr TReal kPi = 3.141592653589793238462643383279502884L;
