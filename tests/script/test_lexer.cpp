// Source preprocessing, scanning, the encoded token stream and the statement cutter.
#include <gtest/gtest.h>

#include "ScriptTestUtil.h"
#include "script/uScriptLexer.h"

namespace {

using ScriptText::U;

// Tokens as "code:text" joined by blanks.
std::string TokensOf(const std::string& Source) {
  std::string Out;
  for (const TTokenItem& T : ScriptLexer::Tokenize(ScriptText::Utf8ToUtf16(Source))) {
    // The blank goes in once Out holds something, so an empty token list gives "", as the row with
    // blank source expects.
    if (!Out.empty()) Out += ' ';
    Out += std::to_string(T.Code) + ":" + U8(T.Text);
  }
  return Out;
}

// A point stays inside "1.2" and "X.Y", but two in a row become token 57, so "1.2..3" gives three
// tokens. Code 1 covers names and also stray characters such as "#"; code 2 covers numbers and
// quoted strings. A doubled quote is no escape: 'It''s' is cut into two strings. A string left
// open runs to the end of the source and loses its trailing blanks.
TEST(ScriptLexer, ScansWithTheLongestMatchRule) {
  const struct {
    const char* Source;
    const char* Tokens;
  } Cases[] = {
      {"ORDER := 1", "1:ORDER 32::= 2:1"},          // OR is not split out of a longer word
      {"A<>B", "1:A 12:<> 1:B"},
      {"1..5", "2:1 57:.. 2:5"},
      {"1.2..3", "2:1.2 57:.. 2:3"},
      {"X.Y := 2", "1:X.Y 32::= 2:2"},
      {"DOWNTO DOX DO", "40:DOWNTO 1:DOX 41:DO"},
      {"x<=y>=z<x", "1:X 16:<= 1:Y 15:>= 1:Z 14:< 1:X"},
      {"1e3 1E-3 1.5E+2 2E", "2:1E3 2:1E-3 2:1.5E+2 2:2E"},
      {"$FF # _", "1:$FF 1:# 1:_"},
      {"1ABC", "2:1ABC"},
      {"X := 'It''s'", "1:X 32::= 2:'It' 2:'s'"},
      {"S := 'abc  ", "1:S 32::= 2:'abc"},
      {"END.", "34:END 1:."},
      {"a:b:=c", "1:A 11:: 1:B 32::= 1:C"},
      {"IF A THEN B ELSE C", "35:IF 1:A 36:THEN 1:B 37:ELSE 1:C"},
      {"PROCEDURE FUNCTION USES INCLUDE CASE OF SHL SHR",
       "51:PROCEDURE 52:FUNCTION 53:USES 54:INCLUDE 55:CASE 56:OF 49:SHL 50:SHR"},
      {"  \t\r\n", ""},
  };
  for (const auto& C : Cases) EXPECT_EQ(TokensOf(C.Source), C.Tokens) << C.Source;
}

// Quotes shield their text from both steps, so case, braces and slashes inside them survive. A
// quote met inside a line comment opens no string and goes with the comment.
TEST(ScriptLexer, PreprocessingFoldsCaseAndRemovesComments) {
  const struct {
    const char* Source;
    const char* Result;
  } Cases[] = {
      {"{ comment\nx := 1", "\nX := 1"},        // a brace comment ends at the line break
      {"x := 1 }", "X := 1 "},                  // a stray brace is dropped
      {"// a 'quoted' word", ""},
      {"s := 'a // b' // c", "S := 'a // b' "},
      {"s := 'MiXed {x}'", "S := 'MiXed {x}'"},
      {"a := 1 { c } + 2", "A := 1  + 2"},
      {"s := 'two\nlines'", "S := 'two\nlines'"},
      {"// x } y", " Y"},                       // "}" ends even a line comment
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},  // locale-aware upper case
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(U8(ScriptLexer::PreprocessSource(ScriptText::Utf8ToUtf16(C.Source))), C.Result) << C.Source;
  }
}

TEST(ScriptLexer, EncodedStreamRoundTrips) {
  TScript S;
  std::u16string Encoded;
  S.Parse(u"x := 1", Encoded);
  // A token is written as character 127, one character for its code and then its text. The code
  // character is the code plus 64: 1 for X gives 65, "A"; 32 for := gives 96, the backquote; 2 for
  // the number gives 66, "B".
  const std::u16string Expected = std::u16string(1, 127) + u"AX" + std::u16string(1, 127) + u"`:=" +
                                  std::u16string(1, 127) + u"B1";
  EXPECT_EQ(Encoded, Expected);
  const TTokenList Back = ScriptLexer::Decode(Encoded);
  ASSERT_EQ(Back.size(), 3u);
  EXPECT_EQ(Back[1].Code, tASSIGN);
  EXPECT_EQ(ScriptLexer::Encode(TSpan(Back)), Encoded);
  // Encoded still holds the first program here, so the empty result also shows that Parse replaces
  // its output and does not append to it.
  S.Parse(u"// nothing", Encoded);
  EXPECT_TRUE(Encoded.empty());
  // Reading stops where the stream is not well formed.
  EXPECT_EQ(ScriptLexer::Decode(Expected + u"junk").size(), 3u);
  EXPECT_EQ(ScriptLexer::Decode(u"X := 1").size(), 0u);
}

// An encoded program is handed over as an ordinary string, with nothing beside it to mark it as
// encoded. X survives between the two calls: 6 * 7 leaves 42, and the encoded expression adds 1.
TEST(ScriptLexer, EncodedTextIsRunAsItIs) {
  TScript S;
  std::u16string Program;
  S.Parse(u"x := 6 * 7", Program);
  ASSERT_TRUE(S.Execute(Program));
  EXPECT_EQ(Describe(S, "X"), "X=Integer:42");
  std::u16string Expr;
  S.Parse(u"x + 1", Expr);
  TVar R;
  ASSERT_TRUE(S.Calculate(Expr, R));
  EXPECT_EQ(R.Value.ToUtf8(), "43");
}

// Printable puts a blank after each token and one more at the end, so error lines close with two
// blanks and an empty span still gives one.
TEST(ScriptLexer, PrintableAndCompactForms) {
  const TTokenList T = ScriptLexer::Tokenize(u"X := Y");
  EXPECT_EQ(U8(ScriptLexer::Printable(TSpan(T))), "X := Y  ");
  EXPECT_EQ(U8(ScriptLexer::Compact(TSpan(T))), "X:=Y");
  EXPECT_EQ(U8(ScriptLexer::Printable(TSpan())), " ");
}

TEST(ScriptLexer, ReadStatementCutsAtTopLevelTerminators) {
  const struct {
    const char* Source;
    bool ElseToo;
    const char* Statements;  // printable statements joined by "|", then "!code" on an error
  } Cases[] = {
      {"A := 1;; ;B := 2;", false, "A := 1  |B := 2  "},
      {"BEGIN A; B END; C", false, "BEGIN A ; B END  |C  "},
      {"CASE X OF 1: A; END; B", false, "CASE X OF 1 : A ; END  |B  "},
      {"REPEAT A; B UNTIL C; D", false, "REPEAT A ; B UNTIL C  |D  "},
      {"A ELSE B", true, "A  |B  "},
      {"BEGIN A ELSE B END ELSE C", true, "BEGIN A ELSE B END  |C  "},
      {"BEGIN X := 1", false, "BEGIN X := 1  !10"},
      {"X := 1 END", false, "X := 1 END  !11"},
      {"REPEAT X", false, "REPEAT X  !16"},
      {"X := 1 UNTIL Y", false, "X := 1 UNTIL Y  !17"},
  };
  for (const auto& C : Cases) {
    const TTokenList T = ScriptLexer::Tokenize(ScriptText::Utf8ToUtf16(C.Source));
    const TTokenItem* P = T.data();
    std::string Got;
    while (true) {
      const TTokenSet Terms = TokenBit(tSEMI) | (C.ElseToo ? TokenBit(tELSE) : 0);
      const auto R = ScriptLexer::ReadStatement(P, T.data() + T.size(), Terms);
      // ReadStatement moves P past what it took and skips empty statements itself, so empty text
      // means the tokens are used up, not that two semicolons met.
      if (R.Text.empty()) break;
      if (!Got.empty()) Got += '|';
      Got += U8(ScriptLexer::Printable(R.Text));
      if (R.ErrCode) {
        Got += "!" + std::to_string(R.ErrCode);
        break;
      }
    }
    EXPECT_EQ(Got, C.Statements) << C.Source;
  }
}

TEST(ScriptLexer, SplitLabelAndReadUpTo) {
  const TTokenList T = ScriptLexer::Tokenize(u"L1: X := 1");
  // The colon is dropped: Label is L1, First is the X after the colon, and Rest starts behind
  // First.
  const auto L = ScriptLexer::SplitLabel(TSpan(T));
  ASSERT_NE(L.Label, nullptr);
  EXPECT_EQ(U8(L.Label->Text), "L1");
  EXPECT_EQ(U8(L.First->Text), "X");
  EXPECT_EQ(U8(ScriptLexer::Printable(L.Rest)), ":= 1  ");
  const TTokenList Plain = ScriptLexer::Tokenize(u"X := 1");
  EXPECT_EQ(ScriptLexer::SplitLabel(TSpan(Plain)).Label, nullptr);

  const TTokenList F = ScriptLexer::Tokenize(u"I := 1 TO BEGIN DO END DO X");
  const TTokenItem* P = F.data();
  const auto Head = ScriptLexer::ReadUpTo(P, F.data() + F.size(), TokenBit(tTO) | TokenBit(tDOWNTO));
  EXPECT_EQ(Head.Found, tTO);
  EXPECT_EQ(U8(ScriptLexer::Printable(Head.Text)), "I := 1  ");
  // P now stands behind the TO that ended the first read, so this one starts at BEGIN and stops at
  // the first DO. That leaves END DO X for the last call, which finds no THEN.
  const auto Stop = ScriptLexer::ReadUpTo(P, F.data() + F.size(), TokenBit(tDO));
  EXPECT_EQ(U8(ScriptLexer::Printable(Stop.Text)), "BEGIN  ");  // no nesting is respected
  const auto None = ScriptLexer::ReadUpTo(P, F.data() + F.size(), TokenBit(tTHEN));
  EXPECT_EQ(None.Found, tEMPTY);
}

}  // namespace
