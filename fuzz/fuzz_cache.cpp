// The library cache "Puzzles.cache" from untrusted bytes, then what the library does with its
// entries: sorting by every key, filtering by text and by tags.
#include "FuzzSupport.h"
#include "files/uLibrary.h"
#include "files/uStreamReadWrite.h"
#include "geometry/uErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzSetUpOnce();
  TMemoryStream Stream(FuzzBytes(Data, Size));
  TLibrary Library;
  try {
    TStreamReadWrite(Stream).LibraryLoadFromStream(Library);
  } catch (const EQuorvexError&) {
    return 0;
  }
  for (int Mode = SORT_BY_NAME; Mode <= SORT_BY_ADDED; ++Mode) Library.Sort(static_cast<TSortType>(Mode));
  Library.SetFilter("cube 3");
  Library.SetTagFilter({"shape:cube", "difficulty:3", "classic", ":"});
  for (int32_t i = 0; i < Library.Count(); ++i) {
    Library.Get(i)->HasTags({"cube", "family:nxnxn"});
    Library.Get(i)->TagsOfKind("other");
  }
  return 0;
}
