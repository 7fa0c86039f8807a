// A big cube document loads within the load's statement budget (the default one) and turns:
// the 25x25x25 generated from the shipped 7x7x7, with its outer shell of parts only, and a face
// layer that turns a quarter and back.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "files/uLibrary.h"
#include "files/uXmlReadWrite.h"
#include "model/uPuzzle.h"
#include "puzzles/uPuzzleClasses.h"
#include "script/uScript.h"
#include "support/CubeDocuments.h"
#include "support/PuzzleFixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSize = 25;

TEST(BigCube, LoadsWithinTheBudgetAndTurnsALayer) {
  RegisterPuzzleClasses();
  ASSERT_EQ(TXmlReadWrite::LoadStatementLimit, kLoadStatementLimit);
  const fs::path Folder = fs::temp_directory_path() / ("quorvex_big_cube_" + std::to_string(::getpid()));
  const std::string File = WriteCubeDocument(QUORVEX_SOURCE_DIR, Folder.string(), kSize);
  std::unique_ptr<TPuzzle> Puzzle = TLibrary::LoadPuzzleOfItsClass(File);
  std::error_code Ec;
  fs::remove_all(Folder, Ec);
  ASSERT_NE(Puzzle, nullptr) << File << " does not load";

  // The inner (N-2)^3 cubies have no sticker and are removed.
  const size_t Shell = kSize * kSize * kSize - (kSize - 2) * (kSize - 2) * (kSize - 2);
  ASSERT_EQ(Puzzle->FParts.size(), Shell);
  const std::vector<TVector> Start = AllVertices(*Puzzle);

  // The +x face layer holds a full N x N slab of shell parts.
  ASSERT_TRUE(Puzzle->RotateLayer(0, kSize - 1, kPi / 2, false));
  EXPECT_EQ(Puzzle->MovingParts().Parts().size(), static_cast<size_t>(kSize * kSize));
  const std::vector<TVector> Turned = AllVertices(*Puzzle);
  EXPECT_GT(MaxDifference(Turned, Start), 0.5);
  // The turned layer still reads as one layer of the x axis, as every other part does.
  const TPartPosition Corner = Puzzle->GetPartPosition(0, FindPart(*Puzzle, TVector(0.49, 0.49, 0.49)));
  EXPECT_EQ(Corner.iFrom, kSize - 1);
  EXPECT_EQ(Corner.iTo, kSize - 1);

  ASSERT_TRUE(Puzzle->Undo(false));
  EXPECT_LT(MaxDifference(AllVertices(*Puzzle), Start), 1e-9);
}

}  // namespace
