// The registration of the puzzle classes: TPuzzle first, nothing registered twice.
#include <gtest/gtest.h>

#include "files/uLibrary.h"
#include "puzzles/uPuzzleClasses.h"

namespace {

TEST(PuzzleClasses, RegistrationCreatesTheLibraryOnceAndStartsWithTPuzzle) {
  GlobalLibrary.reset();
  RegisterPuzzleClasses();
  ASSERT_TRUE(GlobalLibrary);
  TLibrary* const First = GlobalLibrary.get();
  const size_t Count = GlobalLibrary->LibraryClasses().size();
  ASSERT_GE(Count, 1u);
  EXPECT_EQ(GlobalLibrary->LibraryClasses()[0]->PuzzleClass->ClassName, "TPuzzle");
  RegisterPuzzleClasses();
  EXPECT_EQ(GlobalLibrary.get(), First);
  EXPECT_EQ(GlobalLibrary->LibraryClasses().size(), Count);
  // Every registered class creates objects that name it.
  for (const auto& Item : GlobalLibrary->LibraryClasses())
    EXPECT_EQ(Item->PuzzleClass->Create()->ClassName(), Item->PuzzleClass->ClassName);
  GlobalLibrary.reset();
}

}  // namespace
