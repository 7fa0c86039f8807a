// A vector image (".vec") from untrusted text.
#include "FuzzSupport.h"
#include "files/uVectorImage.h"
#include "geometry/uErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzSetUpOnce();
  TVectorImage Image;
  try {
    Image.LoadFromText(FuzzBytes(Data, Size));
  } catch (const EQuorvexError&) {
  }
  return 0;
}
