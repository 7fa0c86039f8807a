// The texts of solves: times to hundredths, penalties, dates, solution lines, the definition hash.
#include <gtest/gtest.h>

#include "records/uSolve.h"

TEST(SolveText, TimesAreCutToHundredths) {
  const std::pair<TResultMs, const char*> Cases[] = {
      {0, "0.00"},          {9, "0.00"},          {12349, "12.34"},       {59999, "59.99"},
      {60000, "1:00.00"},   {62305, "1:02.30"},   {3599999, "59:59.99"},  {3600000, "1:00:00.00"},
      {kDnf, "DNF"},
  };
  for (const auto& [Ms, Text] : Cases) EXPECT_EQ(FormatTime(Ms), Text) << Ms;
  // Averages are rounded to the nearest hundredth where single times are cut: 11665 becomes 11.67,
  // and 59995 rounds up to 60.00 s, which carries into the minute.
  const std::pair<TResultMs, const char*> Averages[] = {{11664, "11.66"}, {11665, "11.67"}, {59995, "1:00.00"}, {kDnf, "DNF"}};
  for (const auto& [Ms, Text] : Averages) EXPECT_EQ(FormatAverage(Ms), Text) << Ms;
  // The text shows the time with the penalty already added: 12340 + 2000 ms reads 14.34, and the
  // plus marks it.
  EXPECT_EQ(FormatResult(12340, TPenalty::PlusTwo), "14.34+");
  EXPECT_EQ(FormatResult(12340, TPenalty::Dnf), "DNF");
  EXPECT_EQ(FormatResult(12340, TPenalty::None), "12.34");
}

TEST(SolveText, PenaltiesReadBackAndNothingElse) {
  for (TPenalty P : {TPenalty::None, TPenalty::PlusTwo, TPenalty::Dnf}) EXPECT_EQ(ParsePenalty(PenaltyText(P)), P);
  for (const char* Bad : {"+3", "dnf", " ", "DNF "}) EXPECT_FALSE(ParsePenalty(Bad)) << Bad;
  EXPECT_EQ(ResultOf(1000, TPenalty::PlusTwo), 3000);
  EXPECT_EQ(ResultOf(1000, TPenalty::Dnf), kDnf);
}

TEST(SolveText, Dates) {
  EXPECT_TRUE(IsDateText(NowDateText())) << NowDateText();
  // Second 60 is accepted, as leap seconds need, while hour 24 and day 00 below are not.
  for (const char* Good : {"2024-05-01T12:34:56Z", "1999-12-31T23:59:60Z"}) EXPECT_TRUE(IsDateText(Good)) << Good;
  for (const char* Bad : {"2024-05-01", "2024-05-01 12:34:56", "2024-13-01T12:34:56Z", "2024-05-01T24:00:00Z",
                          "2024-05-00T12:34:56Z", "20x4-05-01T12:34:56Z", "2024-05-01T12:34:56Z "})
    EXPECT_FALSE(IsDateText(Bad)) << Bad;
}

TEST(SolveText, SolutionLinesSplitAtBlanksOutsideGroups) {
  // A group ends at its matching parenthesis, so nested ones must be counted, and a suffix such as
  // 2 or ' stays with it. Tabs and line breaks separate like spaces.
  const std::vector<TTimedMove> Moves = SplitSolution("  R U'  (R U)2 \t F2\n(x (y))' D ");
  std::vector<std::string> Texts;
  for (const auto& M : Moves) {
    Texts.push_back(M.Text);
    EXPECT_EQ(M.AtMs, kNoTime);
  }
  EXPECT_EQ(Texts, (std::vector<std::string>{"R", "U'", "(R U)2", "F2", "(x (y))'", "D"}));
  EXPECT_EQ(SolutionText(Moves), "R U' (R U)2 F2 (x (y))' D");
  EXPECT_TRUE(SplitSolution(" ").empty());
}

TEST(SolveText, DefinitionHashTellsDocumentsApart) {
  EXPECT_EQ(DefinitionHash(""), "cbf29ce484222325");  // the FNV-1a offset basis: no byte mixed in
  EXPECT_EQ(DefinitionHash("a"), "af63dc4c8601ec8c");
  // The hash covers the bytes, not the parsed XML, so a single blank makes a different definition.
  EXPECT_NE(DefinitionHash("<xml/>"), DefinitionHash("<xml />"));
  // An unreadable file gives an empty text, which no empty document can give: that one hashes to
  // the offset basis above.
  EXPECT_EQ(DefinitionHashOfFile("/nonexistent/cube.xml"), "");
}
