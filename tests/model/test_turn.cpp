// The record classes carried by a puzzle: turns, macros and the header.
#include <gtest/gtest.h>

#include "model/uMacro.h"
#include "model/uPuzzleHeader.h"
#include "model/uTurn.h"

TEST(Turn, NewTurnIsAllZero) {
  const TTurn Turn;
  EXPECT_EQ(Turn.typ, ttyNone);
  EXPECT_EQ(Turn.AxisNo, 0);
  EXPECT_TRUE(Turn.Layers.empty());
  EXPECT_EQ(Turn.Angle, 0);
  EXPECT_EQ(Turn.Distance, 0);
  EXPECT_EQ(Turn.Parts, nullptr);
}

// Pins the numeric values, so reordering the enumerators or inserting one before the last fails
// here.
TEST(Turn, KindsKeepTheirStoredNumbers) {
  EXPECT_EQ(static_cast<int32_t>(ttyNone), 0);
  EXPECT_EQ(static_cast<int32_t>(ttyLayerTurn), 1);
  EXPECT_EQ(static_cast<int32_t>(ttyPartsMove), 2);
}

TEST(Turn, CopiesCompareFieldByField) {
  TTurn Turn;
  Turn.typ = ttyLayerTurn;
  Turn.AxisNo = 2;
  Turn.Layers = {false, true, true};
  Turn.Angle = -kPi / 2;
  const TTurn Copy = Turn;
  EXPECT_EQ(Copy, Turn);

  // One flipped layer flag is enough to make the turns differ, so the layer lists are compared by
  // content.
  TTurn OtherLayers = Turn;
  OtherLayers.Layers[0] = true;
  EXPECT_NE(OtherLayers, Turn);
  // Only the sign differs: opposite quarter turns are not equal.
  TTurn OtherAngle = Turn;
  OtherAngle.Angle = kPi / 2;
  EXPECT_NE(OtherAngle, Turn);
}

TEST(Macro, NewMacroIsEmpty) {
  const TMacro Macro;
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(Macro, (TMacro{"", "", ""}));
}

TEST(PuzzleHeader, CreateAndClearLeaveNineEmptyTexts) {
  const TPuzzleHeader Empty;
  for (const auto* Text : {&Empty.Name, &Empty.Aliases, &Empty.ClassString, &Empty.MenuString, &Empty.Inventor,
                           &Empty.Programmer, &Empty.Added, &Empty.Link, &Empty.FileName})
    EXPECT_EQ(*Text, "");
  EXPECT_TRUE(Empty.Tags.empty());

  // Each text and the tags get a value, so whatever Clear leaves behind shows up in the comparison
  // with Empty. A field added to the header should be filled here too.
  TPuzzleHeader Header;
  Header.Name = "Cube";
  Header.Aliases = "3x3x3";
  Header.ClassString = "TPuzzle";
  Header.MenuString = "Cubes";
  Header.Inventor = "someone";
  Header.Programmer = "someone else";
  Header.Added = "2024-01-01";
  Header.Link = "http://example.org";
  Header.FileName = "Puzzles/cube.xml";
  Header.Tags = {"shape:cube", "difficulty:3"};
  Header.Clear();
  EXPECT_EQ(Header, Empty);
}
