/*
 * Gathers the class descriptors from the puzzle units and hands them to the library in one fixed
 * order.
 */
#include "puzzles/uPuzzleClasses.h"

#include "files/uLibrary.h"
#include "puzzles/zAnimal.h"
#include "puzzles/zBigChop.h"
#include "puzzles/zChopasaurus.h"
#include "puzzles/zCrazy3.h"
#include "puzzles/zCrazy332.h"
#include "puzzles/zDodep.h"
#include "puzzles/zIrreversibleCube.h"
#include "puzzles/zJailBreak.h"
#include "puzzles/zKCube.h"
#include "puzzles/zLatch.h"
#include "puzzles/zMagnet.h"
#include "puzzles/zSpikesGrooves.h"
#include "puzzles/zSquare1.h"
#include "puzzles/zSquare3d.h"

// A new puzzle class needs its header included above and its accessor added to this array, or this
// function will not register it. Its place in the array sets its place in the registration order.
void RegisterPuzzleClasses() {
  // The library lists the classes in this order; TPuzzle first.
  const TPuzzleClass* const Classes[] = {
      &TLibrary::DefaultPuzzleClass(), &KCubeClass(),         &AnimalCubeClass(),       &TMagnetClass(),
      &TBigChopClass(),                &TChopasaurusClass(),  &Crazy3Class(),           &DodepClass(),
      &IrreversibleCubeClass(),        &JailBreakCubeClass(), &LatchClass(),            &Square1Class(),
      &TSquare3dClass(),               &Crazy332Class(),      &SpikesGroovesClass(),
  };
  // The array holds pointers because it cannot hold references; each is dereferenced for the call.
  for (const TPuzzleClass* Class : Classes) TLibrary::RegisterPuzzleClass(*Class);
}
