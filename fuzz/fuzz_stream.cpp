// A saved puzzle state (".cub") from untrusted bytes, read as the program reads one: the header
// names the class, a fresh puzzle of that class reads the whole stream, AfterLoadEvent prepares it.
#include "FuzzSupport.h"
#include "files/uLibrary.h"
#include "files/uStreamReadWrite.h"
#include "geometry/uErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzSetUpOnce();
  TMemoryStream Stream(FuzzBytes(Data, Size));
  try {
    TPuzzle Probe;
    TStreamReadWrite(Stream).PuzzleLoadHeaderFromStream(Probe);
    std::unique_ptr<TPuzzle> Puzzle = TLibrary::GetPuzzleClassByName(Probe.Header.ClassString).Create();
    Stream.Seek(0);
    if (TStreamReadWrite(Stream).PuzzleLoadFromStream(*Puzzle)) Puzzle->AfterLoadEvent();
  } catch (const EQuorvexError&) {
  }
  return 0;
}
