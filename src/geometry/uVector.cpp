/*
 * Holds the checked ways into a vector, which raise EMathError rather than read past the end of
 * the data.
 */
#include "geometry/uVector.h"

#include "geometry/uErrors.h"

namespace {
const char* const kNotAccessible = "TVector: Element is not accessible";
}

TVector::TVector(std::span<const TReal> Values) {
  if (Values.size() < 3) throw EMathError(kNotAccessible);
  FData = {Values[0], Values[1], Values[2]};
}

// Index is unsigned, so one test covers both ends: -1 arrives as 65535 and is refused.
TReal& TVector::operator[](uint16_t Index) {
  if (Index > 2) throw EMathError(kNotAccessible);
  return FData[Index];
}

TReal TVector::operator[](uint16_t Index) const {
  if (Index > 2) throw EMathError(kNotAccessible);
  return FData[Index];
}
