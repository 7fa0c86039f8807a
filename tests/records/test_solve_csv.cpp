// The CSV form of the records: writer and reader pinned together by a round trip, the reader's
// errors by a table of damaged files.
#include <gtest/gtest.h>

#include "geometry/uErrors.h"
#include "records/uSolveCsv.h"

namespace {

TSolve Sample(const std::string& Puzzle, const std::string& Scramble, const std::string& Solution) {
  TSolve S;
  S.Date = "2024-05-01T12:34:56Z";
  S.Puzzle = Puzzle;
  S.Session = "Default";
  S.TimeMs = 12345;
  S.Penalty = TPenalty::PlusTwo;
  S.MoveCount = 42;
  S.Scramble = Scramble;
  S.Moves = SplitSolution(Solution);
  return S;
}

const std::string kHeader = std::string(kSolvesCsvHeader) + "\n";

// The reader's error for Text, or a note that there was none.
std::string ReadError(const std::string& Text, const std::string& FileName) {
  try {
    ReadSolvesCsv(Text, FileName);
  } catch (const EQuorvexError& E) {
    return E.what();
  }
  return "(no error)";
}
const std::string kGoodRow = "2024-05-01T12:34:56Z,Cube,Default,12345,,42,R U,U' R'\n";

}  // namespace

TEST(SolveCsv, RoundTripQuotesWhatNeedsIt) {
  std::vector<TSolve> Solves = {Sample("Kestra's cube 3x3x3", "R U R' U'", "U R U' R'"),
                                Sample("A, \"quoted\" puzzle", "(R U)2 F", "F' (U' R')2"),
                                Sample("Two\nlines", "", "")};
  Solves[1].Session = "evening, long";
  Solves[2].Penalty = TPenalty::Dnf;
  const std::string Text = WriteSolvesCsv(Solves);
  EXPECT_NE(Text.find("\"A, \"\"quoted\"\" puzzle\""), std::string::npos) << Text;
  EXPECT_NE(Text.find("2024-05-01T12:34:56Z,Kestra's cube 3x3x3,Default,12345,+2,42,R U R' U',U R U' R'\n"),
            std::string::npos)
      << Text;
  const std::vector<TSolve> Back = ReadSolvesCsv(Text, "solves.csv");
  EXPECT_EQ(Back, Solves);
}

TEST(SolveCsv, AcceptsWhatSpreadsheetsWrite) {
  const std::string Text = "\xEF\xBB\xBF" + std::string(kSolvesCsvHeader) + "\r\n\r\n" +
                           "2024-05-01T12:34:56Z,Cube,,900,DNF,3,\"R\r\nU\",R\r\n";
  const std::vector<TSolve> Solves = ReadSolvesCsv(Text, "sheet.csv");
  ASSERT_EQ(Solves.size(), 1u);
  EXPECT_EQ(Solves[0].Session, "") << "for the current session";
  EXPECT_EQ(Solves[0].Scramble, "R\r\nU");
  EXPECT_EQ(Solves[0].Penalty, TPenalty::Dnf);
  EXPECT_TRUE(ReadSolvesCsv(kHeader, "empty.csv").empty());
}

TEST(SolveCsv, ABadRowIsNamedByItsLine) {
  const struct {
    std::string Text;
    std::string Error;
  } Cases[] = {
      {"", "a.csv:1: empty; the header row date,puzzle,session,time_ms,penalty,moves,scramble,solution is missing"},
      {"date,puzzle,time_ms\n", "a.csv:1: the header row must be date,puzzle,session,time_ms,penalty,moves,scramble,solution"},
      {kHeader + kGoodRow + "2024-05-01T12:34:56Z,Cube,Default,12345,,42,R U\n", "a.csv:3: 7 fields, 8 expected"},
      {kHeader + "\n\n" + kGoodRow + "2024-05-01T12:34:56Z,Cube,Default,12.3,,42,R U,\n",
       "a.csv:5: time_ms '12.3' is not a whole number of milliseconds"},
      {kHeader + "2024-05-01T12:34:56Z,Cube,Default,-5,,42,R,\n", "a.csv:2: time_ms '-5' is not a whole number of milliseconds"},
      {kHeader + "2024-05-01T12:34:56Z,Cube,Default,5,+3,42,R,\n", "a.csv:2: penalty '+3' is not empty, +2 or DNF"},
      {kHeader + "2024-05-01T12:34:56Z,Cube,Default,5,,many,R,\n", "a.csv:2: moves 'many' is not a whole number"},
      {kHeader + "2024-05-01T12:34:56Z,Cube,Default,5,,99999999999,R,\n", "a.csv:2: moves '99999999999' is not a whole number"},
      {kHeader + "01/05/2024,Cube,Default,5,,1,R,\n", "a.csv:2: date '01/05/2024' is not of the form 2024-05-01T12:34:56Z"},
      {kHeader + "2024-05-01T12:34:56Z,,Default,5,,1,R,\n", "a.csv:2: the puzzle is empty"},
      {kHeader + "2024-05-01T12:34:56Z,Cube,Default,5,,1,\"R\nU,\n\n", "a.csv:2: a quoted field is not closed"},
      {kHeader + "2024-05-01T12:34:56Z,Cube,Default,5,,1,\"R\nU\"x,\n", "a.csv:2: text after the closing quote of a field"},
      {kHeader + "2024-05-01T12:34:56Z,Cu\"be,Default,5,,1,R,\n", "a.csv:2: a quote inside a field that does not start with one"},
      {kHeader + "2024-05-01T12:34:56Z,Cube,\"multi\nline\",5,,1,R,\n2024-05-01T12:34:56Z,Cube,Default,5,,1\n",
       "a.csv:4: 6 fields, 8 expected"},
  };
  for (const auto& C : Cases) EXPECT_EQ(ReadError(C.Text, "a.csv"), C.Error);
}

TEST(SolveCsv, TheFullFormKeepsAllOfASolve) {
  TSolve S = Sample("Cube", "R U", "x U (R U)2 R'");
  S.PuzzleFile = "Puzzles/Cubes/cube3.xml";
  S.DefinitionHash = "0123456789abcdef";
  S.Moves[0].AtMs = -700;
  S.Moves[0].Kind = TMoveKind::Rotation;
  S.Moves[1].AtMs = 0;
  S.Moves[2].AtMs = 350;
  S.Moves[3].Kind = TMoveKind::Undo;
  const std::string Text = WriteSolvesCsv({S}, true);
  EXPECT_NE(Text.find(",Puzzles/Cubes/cube3.xml,0123456789abcdef,-700 0 350 ?,rttu,\n"), std::string::npos) << Text;
  EXPECT_EQ(ReadSolvesCsv(Text, "pending.csv"), std::vector<TSolve>{S});

  // Pending files of earlier versions have no assisted column; they are read all the same.
  std::string Old = Text;
  Old.replace(0, std::string(kSolvesFullCsvHeader).size(), kSolvesFullCsvHeaderWithoutAssisted);
  Old.replace(Old.size() - 2, 1, "");
  EXPECT_EQ(ReadSolvesCsv(Old, "old.csv"), std::vector<TSolve>{S});
  EXPECT_EQ(ReadError(std::string(kSolvesFullCsvHeader) + "\n2024-05-01T12:34:56Z,Cube,Default,5,,1,R,R,f,h,0,t,yes\n", "p.csv"),
            "p.csv:2: assisted 'yes' is not empty, 0 or 1");

  const std::string Head =
      std::string(kSolvesFullCsvHeaderWithoutAssisted) + "\n2024-05-01T12:34:56Z,Cube,Default,5,,2,R,R U,f,h,";
  const struct {
    std::string Tail;
    std::string Error;
  } Cases[] = {
      {"0,tt\n", "p.csv:2: move_times and move_kinds must have one entry for each of the 2 moves"},
      {"0 1,t\n", "p.csv:2: move_times and move_kinds must have one entry for each of the 2 moves"},
      {"0 x,tt\n", "p.csv:2: move time 'x' is not a number of milliseconds or ?"},
      {"0 1,tz\n", "p.csv:2: move kind 'z' is not t, r or u"},
  };
  for (const auto& C : Cases) EXPECT_EQ(ReadError(Head + C.Tail, "p.csv"), C.Error);
}
