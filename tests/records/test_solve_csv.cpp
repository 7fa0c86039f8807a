// The CSV form of the records: writer and reader pinned together by a round trip, the reader's
// errors by a table of damaged files.
#include <gtest/gtest.h>

#include "geometry/uErrors.h"
#include "records/uSolveChecks.h"
#include "records/uSolveCsv.h"

#include <sstream>

namespace {

// Fixed values fill the fields the tests do not vary. MoveCount is 42 whatever Solution holds, so
// a reader that counted the moves itself, instead of taking the column, would fail the round trip.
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
  // Just EQuorvexError is turned into text; another exception passes through and fails the test.
  // The text for no error equals none of the expected messages, so a damaged file that is accepted
  // shows up as a mismatch.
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
  // The three solves cover a name with nothing special but an apostrophe, a name with a comma and
  // quotes, and a scramble with a line break beside an empty solution.
  std::vector<TSolve> Solves = {Sample("Kestra's cube 3x3x3", "R U R' U'", "U R U' R'"),
                                Sample("A, \"quoted\" puzzle", "(R U)2 F", "F' (U' R')2"),
                                Sample("Empty", "Two\nlines", "")};
  Solves[1].Session = "evening, long";
  Solves[2].Penalty = TPenalty::Dnf;
  const std::string Text = WriteSolvesCsv(Solves);
  // A quote inside a field is doubled and the field as a whole is enclosed in quotes. The
  // apostrophe in the other name needs neither, as the next check shows.
  EXPECT_NE(Text.find("\"A, \"\"quoted\"\" puzzle\""), std::string::npos) << Text;
  // The measured time and the penalty stay apart: 12345 and +2 are written, not the sum 14345.
  EXPECT_NE(Text.find("2024-05-01T12:34:56Z,Kestra's cube 3x3x3,Default,12345,+2,42,R U R' U',U R U' R'\n"),
            std::string::npos)
      << Text;
  const std::vector<TSolve> Back = ReadSolvesCsv(Text, "solves.csv");
  EXPECT_EQ(Back, Solves);
}

TEST(SolveCsv, AcceptsWhatSpreadsheetsWrite) {
  // The text begins with a UTF-8 byte order mark, ends its lines with CR LF and has a blank line
  // below the header. The CR LF inside the quoted scramble belongs to the field and must come back
  // unchanged.
  const std::string Text = "\xEF\xBB\xBF" + std::string(kSolvesCsvHeader) + "\r\n\r\n" +
                           "2024-05-01T12:34:56Z,Cube,,900,DNF,3,\"R\r\nU\",R\r\n";
  const std::vector<TSolve> Solves = ReadSolvesCsv(Text, "sheet.csv");
  ASSERT_EQ(Solves.size(), 1u);
  EXPECT_EQ(Solves[0].Session, "") << "for the current session";
  EXPECT_EQ(Solves[0].Scramble, "R\r\nU");
  EXPECT_EQ(Solves[0].Penalty, TPenalty::Dnf);
  // A header without rows is a valid file of no solves, whereas a file without any bytes is an
  // error in the next test.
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
       "a.csv:5: time_ms '12.3' is not a whole number of milliseconds from 1 to 8640000000 (100 days)"},
      {kHeader + "2024-05-01T12:34:56Z,Cube,Default,-5,,42,R,\n", "a.csv:2: time_ms '-5' is not a whole number of milliseconds from 1 to 8640000000 (100 days)"},
      {kHeader + "2024-05-01T12:34:56Z,Cube,Default,5,+3,42,R,\n", "a.csv:2: penalty '+3' is not empty, +2 or DNF"},
      {kHeader + "2024-05-01T12:34:56Z,Cube,Default,5,,many,R,\n", "a.csv:2: moves 'many' is not a whole number from 0 to 10000000"},
      {kHeader + "2024-05-01T12:34:56Z,Cube,Default,5,,99999999999,R,\n", "a.csv:2: moves '99999999999' is not a whole number from 0 to 10000000"},
      {kHeader + "01/05/2024,Cube,Default,5,,1,R,\n", "a.csv:2: date '01/05/2024' is not a date of the form 2024-05-01T12:34:56Z"},
      {kHeader + "2024-05-01T12:34:56Z,,Default,5,,1,R,\n", "a.csv:2: a puzzle name must not be empty"},
      {kHeader + "2024-05-01T12:34:56Z,Cube,Default,5,,1,\"R\nU,\n\n", "a.csv:2: a quoted field is not closed"},
      {kHeader + "2024-05-01T12:34:56Z,Cube,Default,5,,1,\"R\nU\"x,\n", "a.csv:2: text after the closing quote of a field"},
      {kHeader + "2024-05-01T12:34:56Z,Cu\"be,Default,5,,1,R,\n", "a.csv:2: a quote inside a field that does not start with one"},
      {kHeader + "2024-05-01T12:34:56Z,Cube,Default,5,,1,\"multi\nline\",\n2024-05-01T12:34:56Z,Cube,Default,5,,1\n",
       "a.csv:4: 6 fields, 8 expected"},
  };
  for (const auto& C : Cases) EXPECT_EQ(ReadError(C.Text, "a.csv"), C.Error);
}

TEST(SolveCsv, TheFullFormKeepsAllOfASolve) {
  // The group stays one entry when the solution is split, which gives four moves: x, U, (R U)2 and
  // R'. Each needs one time and one kind in the full form.
  TSolve S = Sample("Cube", "R U", "x U (R U)2 R'");
  S.PuzzleFile = "Puzzles/Cubes/cube3.xml";
  S.DefinitionHash = "0123456789abcdef";
  // The times cover one before the zero point, the zero itself and a later one. The fourth move is
  // left without a time and must be written as a question mark.
  S.Moves[0].AtMs = -700;
  S.Moves[0].Kind = TMoveKind::Rotation;
  S.Moves[1].AtMs = 0;
  S.Moves[2].AtMs = 350;
  S.Moves[3].Kind = TMoveKind::Undo;
  const std::string Text = WriteSolvesCsv({S}, true);
  // The kinds rttu are rotation, turn, turn and undo, one letter per move. The comma before the
  // line end is followed by the empty assisted field of a solve made without help.
  EXPECT_NE(Text.find(",Puzzles/Cubes/cube3.xml,0123456789abcdef,-700 0 350 ?,rttu,\n"), std::string::npos) << Text;
  EXPECT_EQ(ReadSolvesCsv(Text, "pending.csv"), std::vector<TSolve>{S});

  // Pending files of earlier versions have no assisted column; they are read all the same.
  std::string Old = Text;
  Old.replace(0, std::string(kSolvesFullCsvHeader).size(), kSolvesFullCsvHeaderWithoutAssisted);
  // The character before the final line break is the comma in front of the empty assisted field.
  // It has to go along with the header's last column, or the row would have one field more than
  // the old header names. Counting from the end makes the new length of the header irrelevant.
  Old.replace(Old.size() - 2, 1, "");
  EXPECT_EQ(ReadSolvesCsv(Old, "old.csv"), std::vector<TSolve>{S});
  EXPECT_EQ(ReadError(std::string(kSolvesFullCsvHeader) + "\n2024-05-01T12:34:56Z,Cube,Default,5,,1,R,R,f,h,0,t,yes\n", "p.csv"),
            "p.csv:2: assisted 'yes' is not empty, 0 or 1");

  // The row is cut off before its move times, and each case supplies the rest. Its solution R U
  // has two moves, so one time with two kinds is refused just as two times with one kind.
  const std::string Head =
      std::string(kSolvesFullCsvHeaderWithoutAssisted) + "\n2024-05-01T12:34:56Z,Cube,Default,5,,2,R,R U,f,h,";
  const struct {
    std::string Tail;
    std::string Error;
  } Cases[] = {
      {"0,tt\n", "p.csv:2: move_times and move_kinds must have one entry for each of the 2 moves"},
      {"0 1,t\n", "p.csv:2: move_times and move_kinds must have one entry for each of the 2 moves"},
      {"0 x,tt\n", "p.csv:2: move time 'x' is not a number of milliseconds (at most 100 days) or ?"},
      {"0 1,tz\n", "p.csv:2: move kind 'z' is not t, r or u"},
  };
  for (const auto& C : Cases) EXPECT_EQ(ReadError(Head + C.Tail, "p.csv"), C.Error);
}

// Times, move counts and dates that would overflow or mean nothing are refused with their line,
// as is text that is not UTF-8 or holds control characters; a message quotes a field harmlessly.
TEST(SolveCsv, ValuesOutOfTheirBoundsAreRefusedWithTheLine) {
  const auto Row = [](const std::string& Date, const std::string& Session, const std::string& Time,
                      const std::string& Moves, const std::string& Scramble = "R") {
    return kHeader + kGoodRow + Date + ",Cube," + Session + "," + Time + ",," + Moves + "," + Scramble + ",R'\n";
  };
  const std::string Date = "2024-05-01T12:34:56Z";
  // The limit is 100 days of 24 * 3600 * 1000 ms, which makes 8640000000. The cases try 0, one
  // above the limit, the largest signed 64-bit number and a number with too many digits for 64
  // bits, which must be refused and not wrap around.
  const std::string TimeRule = " is not a whole number of milliseconds from 1 to 8640000000 (100 days)";
  // 2023 is no leap year, so it has no 29 February, and the date in 1969 is the last second before
  // the Unix epoch. Control characters include those that UTF-8 writes in two bytes. Overlong
  // forms and encoded surrogates are not valid UTF-8. The scramble with a zero byte is built with
  // its length, since a plain literal would end at the zero.
  const struct {
    std::string Text;
    std::string Error;
  } Cases[] = {
      {Row(Date, "S", "0", "1"), "a.csv:3: time_ms '0'" + TimeRule},
      {Row(Date, "S", "8640000001", "1"), "a.csv:3: time_ms '8640000001'" + TimeRule},
      {Row(Date, "S", "9223372036854775807", "1"), "a.csv:3: time_ms '9223372036854775807'" + TimeRule},
      {Row(Date, "S", "99999999999999999999999", "1"), "a.csv:3: time_ms '99999999999999999999999'" + TimeRule},
      {Row(Date, "S", "5", "10000001"), "a.csv:3: moves '10000001' is not a whole number from 0 to 10000000"},
      {Row("2023-02-29T12:00:00Z", "S", "5", "1"),
       "a.csv:3: date '2023-02-29T12:00:00Z' is not a date of the form 2024-05-01T12:34:56Z"},
      {Row("1969-12-31T23:59:59Z", "S", "5", "1"),
       "a.csv:3: date '1969-12-31T23:59:59Z' is not a date of the form 2024-05-01T12:34:56Z"},
      {Row(Date, std::string(101, 's'), "5", "1"), "a.csv:3: a session name must not be longer than 100 bytes"},
      {Row(Date, " S", "5", "1"), "a.csv:3: a session name must not start or end with a blank"},
      {Row(Date, "S\x1b[31m", "5", "1"), "a.csv:3: session holds control characters"},
      {Row(Date, "S\xc2\x9b", "5", "1"), "a.csv:3: session holds control characters"},
      {Row(Date, "S", "5", "1", "R\x1b]0;x\x07"), "a.csv:3: scramble holds control characters"},
      {Row(Date, "S", "5", "1", "R\xff"), "a.csv:3: scramble is not UTF-8 text"},
      {Row(Date, "S\xc0\xaf", "5", "1"), "a.csv:3: session is not UTF-8 text"},
      {Row(Date, "S", "5", "1", "R\xed\xa0\x80"), "a.csv:3: scramble is not UTF-8 text"},
      {Row(Date, "S", "12\x1b[2J", "1"), "a.csv:3: time_ms holds control characters"},
      {Row(Date, "S", "5", "1", std::string("R\0U", 3)), "a.csv:3: scramble holds control characters"},
  };
  for (const auto& C : Cases) EXPECT_EQ(ReadError(C.Text, "a.csv"), C.Error);
  // A quoted field is cut and made harmless.
  EXPECT_EQ(ReadError(Row(Date, "S", std::string(500, '9'), "1"), "a.csv"),
            "a.csv:3: time_ms '" + std::string(40, '9') + "...'" + TimeRule);
  // Control characters and bytes that are not UTF-8 become \x and two hex digits, while the valid
  // three-byte character at the end stays as it is. The literal is split before the c because the
  // compiler would otherwise read it as a further hex digit.
  EXPECT_EQ(PrintableText("a\x1b[1mb\xff\xc2\x9b" "c\xe2\x82\xac"), "a\\x1b[1mb\\xff\\xc2\\x9bc\xe2\x82\xac");

  const std::string Head =
      std::string(kSolvesFullCsvHeader) + "\n2024-05-01T12:34:56Z,Cube,Default,5,,2,R,R U,f,h,";
  EXPECT_EQ(ReadError(Head + "0 8640000001,tt,\n", "p.csv"),
            "p.csv:2: move time '8640000001' is not a number of milliseconds (at most 100 days) or ?");
  // This is the lowest signed 64-bit number. Its positive counterpart does not fit the type, so a
  // limit checked by way of the absolute value would overflow here.
  EXPECT_EQ(ReadError(Head + "-9223372036854775808 1,tt,\n", "p.csv"),
            "p.csv:2: move time '-9223372036854775808' is not a number of milliseconds (at most 100 days) or ?");
  // The bounds themselves are times a record holds.
  const auto Solves = ReadSolvesCsv(Row(Date, "S", "8640000000", "10000000") + Date + ",Cube,S,1,,0,R,\n", "a.csv");
  // The three solves are the good row that Row puts first, the row at the upper limits and a row
  // of 1 ms with 0 moves.
  ASSERT_EQ(Solves.size(), 3u);
  EXPECT_EQ(Solves[1].TimeMs, 8640000000);
  EXPECT_EQ(Solves[2].TimeMs, 1);
  // A solve given up at once is recorded as a DNF of no time; it comes back as it went.
  TSolve GivenUp = Sample("Cube", "R", "");
  // A time of 0 passes with a DNF, while the same 0 is refused with +2 below and without a penalty
  // in the table above.
  GivenUp.TimeMs = 0;
  GivenUp.Penalty = TPenalty::Dnf;
  EXPECT_EQ(ReadSolvesCsv(WriteSolvesCsv({GivenUp}), "a.csv"), std::vector<TSolve>{GivenUp});
  EXPECT_EQ(ReadError(kHeader + Date + ",Cube,S,0,+2,1,R,\n", "a.csv"), "a.csv:2: time_ms '0'" + TimeRule);
}

// Spreadsheets rewrite dates in their own form; it is read as UTC and kept in the records' form.
TEST(SolveCsv, ASpreadsheetsDateIsReadAsUtc) {
  // The blank becomes a T and a Z is appended, with the hour left at 10, so no local time zone
  // comes in. The second row is a real leap day and keeps its date.
  const auto Solves = ReadSolvesCsv(kHeader + "2026-12-01 10:00:00,Cube,,900,,3,R,R'\n2024-02-29T00:00:00Z,Cube,,900,,3,R,R'\n", "s.csv");
  ASSERT_EQ(Solves.size(), 2u);
  EXPECT_EQ(Solves[0].Date, "2026-12-01T10:00:00Z");
  EXPECT_EQ(Solves[1].Date, "2024-02-29T00:00:00Z");
  EXPECT_EQ(ReadError(kHeader + "2026-12-01 10:00,Cube,,900,,3,R,R'\n", "s.csv"),
            "s.csv:2: date '2026-12-01 10:00' is not a date of the form 2024-05-01T12:34:56Z");
}

namespace {

// Rows made as they are read, so the whole file never exists at once; counts how far it was read.
class TRowsBuffer : public std::streambuf {
 public:
  explicit TRowsBuffer(int Rows) : FRows(Rows) {}
  size_t Produced = 0;

 protected:
  // The stream calls this when it has used up the current line. Row 0 is the header and rows 1 to
  // FRows follow, with times of 1001 ms and up, so that a lost or swapped row can be told from its
  // time.
  int_type underflow() override {
    if (FRow > FRows) return traits_type::eof();
    FLine = FRow == 0 ? kHeader : "2024-05-01T12:34:56Z,Cube,S," + std::to_string(1000 + FRow) + ",,42,R U,U' R'\n";
    ++FRow;
    Produced += FLine.size();
    // The stream reads straight from the bytes of FLine, so the line has to be a member and stay
    // unchanged until the next call.
    setg(FLine.data(), FLine.data(), FLine.data() + FLine.size());
    return traits_type::to_int_type(FLine[0]);
  }

 private:
  int FRows, FRow = 0;
  std::string FLine;
};

}  // namespace

// The reader takes the file a piece at a time: the first solve comes long before the end of a
// large file, and every row comes in order with its values.
TEST(SolveCsv, TheReaderStreamsTheFile) {
  constexpr int kRows = 20000;  // about 1 MB
  TRowsBuffer Rows(kRows);
  std::istream In(&Rows);
  TSolvesCsvReader Reader(In, "big.csv");
  TSolve S;
  ASSERT_TRUE(Reader.Next(S));
  EXPECT_EQ(S.TimeMs, 1001);
  // The limit leaves the reader room for a buffer of its own, but lies far below the size of the
  // whole file.
  EXPECT_LT(Rows.Produced, 200u * 1024) << "the first row must not wait for the whole file";
  int Count = 1;
  while (Reader.Next(S)) ++Count;
  EXPECT_EQ(Count, kRows);
  // S must still hold the last row, 1000 + 20000 ms: the call of Next that finds the end may not
  // touch it.
  EXPECT_EQ(S.TimeMs, 1000 + kRows);
  EXPECT_EQ(Reader.BytesRead(), Rows.Produced);
}
