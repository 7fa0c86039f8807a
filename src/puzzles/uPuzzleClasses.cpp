#include "puzzles/uPuzzleClasses.h"

#include "files/uLibrary.h"

void RegisterPuzzleClasses() {
  // The order is the library's registration order: TPuzzle first, then the special classes.
  TLibrary::RegisterPuzzleClass(TLibrary::DefaultPuzzleClass());
}
