// The menu skeleton "Menu.xml" from untrusted bytes.
#include "FuzzSupport.h"
#include "files/uMenuSkeleton.h"
#include "geometry/uErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzSetUpOnce();
  try {
    TMenuSkeleton::LoadFromText(FuzzBytes(Data, Size), "Menu.xml");
  } catch (const EQuorvexError&) {
  }
  return 0;
}
