/*
 * Turns script source into tokens and cuts token runs into statements and lists. Tokenize runs
 * PreprocessSource once and then calls ScanToken until it reports tEMPTY. The fixed texts are
 * matched in upper case, so source has to be preprocessed before it is scanned. Encode and Decode
 * carry tokens through one flat string. The cutting functions return spans into the caller's
 * tokens without copying them, and ReadStatement and ReadUpTo advance the caller's position, so
 * repeated calls walk through a run.
 */
#include "script/uScriptLexer.h"

#include <array>

#include "script/uScriptText.h"

namespace ScriptLexer {

namespace {

using ScriptText::IsIdentChar;

// Indexed by token code, so the order must match TToken exactly. The first three codes have no
// fixed text; every later entry must be non-empty, because CandidatesFor reads its first
// character.
constexpr std::u16string_view kTokenTexts[kLastToken + 1] = {
    u"", u"", u"", u"TRUE", u"FALSE", u"=", u"OR", u"AND", u"NOT", u"XOR",
    u",", u":", u"<>", u">", u"<", u">=", u"<=", u"+", u"-", u"*",
    u"/", u"DIV", u"MOD", u"^", u"(", u")", u"[", u"]", u";", u"//",
    u"{", u"}", u":=", u"BEGIN", u"END", u"IF", u"THEN", u"ELSE", u"FOR", u"TO",
    u"DOWNTO", u"DO", u"WHILE", u"REPEAT", u"UNTIL", u"BREAK", u"CONTINUE", u"EXIT", u"GOTO", u"SHL",
    u"SHR", u"PROCEDURE", u"FUNCTION", u"USES", u"INCLUDE", u"CASE", u"OF", u".."};

bool AllIdentChars(std::u16string_view S) {
  for (char16_t C : S) {
    if (!IsIdentChar(C)) return false;
  }
  return true;
}

// The codes of the fixed token texts by their first character (all are ASCII).
const std::vector<int>& CandidatesFor(char16_t C) {
  // Built on the first call and shared afterwards. For "<" it holds the codes of "<>", "<" and
  // "<=", so a scan compares a few texts instead of the whole table.
  static const auto kTable = [] {
    std::array<std::vector<int>, 128> Table;
    for (int Code = tTRUE; Code <= kLastToken; ++Code) Table[kTokenTexts[Code][0]].push_back(Code);
    return Table;
  }();
  static const std::vector<int> kNone;
  return C < 128 ? kTable[C] : kNone;
}

// The longest fixed token text at Pos that is not the head of a longer word; 0 when none.
int MatchFixedToken(std::u16string_view Text, size_t Pos, size_t& Length) {
  // Pos must be inside Text, since Rest[0] is read unchecked. 0 can stand for no match because the
  // fixed texts start at code 3.
  int Best = 0;
  Length = 0;
  const std::u16string_view Rest = Text.substr(Pos);
  for (const int Code : CandidatesFor(Rest[0])) {
    const std::u16string_view T = kTokenTexts[Code];
    // A candidate has to be longer than the best so far, so ":=" wins over ":" whatever their
    // order in the table.
    if (T.size() <= Length || Rest.substr(0, T.size()) != T) continue;
    const size_t After = Pos + T.size();
    // A word must not run on into another identifier character: in "DOWN" the text "DO" is refused
    // because "W" follows. Operators are exempt, so "<" in "<A" matches.
    if (After == Text.size() || !IsIdentChar(Text[After]) || !AllIdentChars(T)) {
      Best = Code;
      Length = T.size();
    }
  }
  return Best;
}

// The first character is taken unchecked, so the scan moves forward even on a character that fits
// no token. Dots are part of the word, which keeps a dotted name in one token.
size_t ScanWordEnd(std::u16string_view Text, size_t Start) {
  size_t k = Start + 1;
  while (k < Text.size() && (IsIdentChar(Text[k]) || Text[k] == u'.')) ++k;
  // A number that stops at its exponent letter goes on over the sign and digits: "1.5E" becomes
  // "1.5E+10". Testing for the capital letter is enough after preprocessing.
  if (ScriptText::IsDigit(Text[Start]) && Text[k - 1] == u'E') {
    while (k < Text.size() && (Text[k] == u'+' || Text[k] == u'-' || ScriptText::IsDigit(Text[k]))) ++k;
  }
  // The dot loop reads "1..10" as one word; cutting at the double dot leaves "1", and the next
  // scans give ".." and "10". Words that do not start with a digit are not cut.
  if (ScriptText::IsDigit(Text[Start])) {
    const size_t Dots = Text.substr(Start, k - Start).find(u"..");
    if (Dots != std::u16string_view::npos) k = Start + Dots;
  }
  return k;
}

}  // namespace

std::u16string_view TokenText(TToken T) { return T <= kLastToken ? kTokenTexts[T] : u""; }

std::u16string PreprocessSource(std::u16string_view S) {
  std::u16string Out;
  Out.reserve(S.size());
  bool InString = false;
  bool InComment = false;
  for (size_t i = 0; i < S.size(); ++i) {
    const char16_t C = S[i];
    // Quotes inside a comment are ignored, so an apostrophe there opens no string. A doubled quote
    // inside a literal toggles twice, and the text after it still counts as string.
    if (!InComment && C == u'\'') InString = !InString;
    if (!InString) {
      if (C == u'}') {
        InComment = false;
        continue;
      }
      if (C == u'{' || (C == u'/' && i + 1 < S.size() && S[i + 1] == u'/')) InComment = true;
      // The comment ends before the character is written, so the line break stays in the output
      // and separates the tokens around it.
      if (C == u'\n' || C == u'\r') InComment = false;
    }
    if (!InComment) Out += InString ? C : ScriptText::UpCase(C);
  }
  return Out;
}

TToken ScanToken(std::u16string_view Text, size_t& Pos, std::u16string& TokenText) {
  while (Pos < Text.size() && ScriptText::IsBlank(Text[Pos])) ++Pos;
  TokenText.clear();
  if (Pos >= Text.size()) return tEMPTY;
  size_t Length;
  // Fixed texts go first; otherwise ScanWordEnd would return a keyword as a name. None of them
  // starts with a quote, so literals still reach the branch below.
  if (const int Code = MatchFixedToken(Text, Pos, Length)) {
    TokenText = Text.substr(Pos, Length);
    Pos += Length;
    return static_cast<TToken>(Code);
  }
  size_t End;
  if (Text[Pos] == u'\'') {
    // An unclosed literal runs to the end of the text. The quotes stay in the token text, and the
    // test for a constant below relies on the opening one.
    const size_t Close = Text.find(u'\'', Pos + 1);
    End = Close == std::u16string_view::npos ? Text.size() : Close + 1;
  } else {
    End = ScanWordEnd(Text, Pos);
  }
  TokenText = ScriptText::Trim(Text.substr(Pos, End - Pos));
  Pos = End;
  const bool Constant = !TokenText.empty() && (ScriptText::IsDigit(TokenText[0]) || TokenText[0] == u'\'');
  return Constant ? tCON : tVR;
}

TTokenList Tokenize(std::u16string_view Source) {
  const std::u16string Text = PreprocessSource(Source);
  TTokenList Tokens;
  size_t Pos = 0;
  TTokenItem Item;
  while ((Item.Code = ScanToken(Text, Pos, Item.Text)) != tEMPTY) Tokens.push_back(Item);
  return Tokens;
}

// Codes 1 to 57 become characters 65 to 121, so the code character can never equal the mark 127.
// Text must not contain the mark, because Decode ends a token's text at the next one.
std::u16string EncodeToken(TToken Code, std::u16string_view Text) {
  std::u16string Out;
  Out.reserve(Text.size() + 2);
  Out += kTokenMark;
  Out += static_cast<char16_t>(Code + 64);
  Out += Text;
  return Out;
}

std::u16string Encode(TSpan Tokens) {
  std::u16string Out;
  for (const TTokenItem* T = Tokens.B; T != Tokens.E; ++T) Out += EncodeToken(T->Code, T->Text);
  return Out;
}

TTokenList Decode(std::u16string_view Encoded) {
  TTokenList Tokens;
  size_t Pos = 0;
  // Two characters, mark and code, are the minimum; the text after them may be empty.
  while (Pos + 2 <= Encoded.size() && Encoded[Pos] == kTokenMark) {
    const int Code = static_cast<int>(Encoded[Pos + 1]) - 64;
    if (Code <= tEMPTY || Code > kLastToken) break;
    size_t End = Encoded.find(kTokenMark, Pos + 2);
    if (End == std::u16string_view::npos) End = Encoded.size();
    Tokens.push_back({static_cast<TToken>(Code), std::u16string(Encoded.substr(Pos + 2, End - Pos - 2))});
    Pos = End;
  }
  return Tokens;
}

std::u16string Printable(TSpan Tokens) {
  std::u16string Out;
  for (const TTokenItem* T = Tokens.B; T != Tokens.E; ++T) {
    Out += T->Text;
    Out += u' ';
  }
  Out += u' ';
  return Out;
}

std::u16string Compact(TSpan Tokens) {
  std::u16string Out;
  for (const TTokenItem* T = Tokens.B; T != Tokens.E; ++T) Out += T->Text;
  return Out;
}

TStatementRead ReadStatement(const TTokenItem*& Pos, const TTokenItem* End, TTokenSet Terminators) {
  TStatementRead R;
  const TTokenItem* Start = nullptr;
  const TTokenItem* Last = nullptr;
  int Blocks = 0;
  int Repeats = 0;
  for (; Pos != End; ++Pos) {
    const TToken Code = Pos->Code;
    // Skipped before the terminator test, so empty statements do not end the read even when ";" is
    // a terminator.
    if (!Start && Code == tSEMI) continue;
    // Tested before the counters change, so an END or UNTIL in Terminators closes the statement at
    // depth zero and is not counted as surplus. In "BEGIN A; B END; C" the first ";" is at depth 1
    // and the second one ends the statement. The terminator is consumed but left out of Text.
    if (Blocks == 0 && Repeats == 0 && InSet(Terminators, Code)) {
      R.Terminator = Code;
      ++Pos;
      break;
    }
    if (!Start) Start = Pos;
    Last = Pos;
    if (Code == tBEGIN || Code == tCASE) ++Blocks;
    if (Code == tEND) --Blocks;
    if (Code == tREPEAT) ++Repeats;
    if (Code == tUNTIL) --Repeats;
  }
  if (Start) R.Text = TSpan(Start, Last + 1);
  // A count can be nonzero here only when the run ended without an accepted terminator. Block
  // errors take precedence over REPEAT errors.
  if (Blocks > 0) {
    R.ErrCode = 10, R.ErrMsg = u"END expected";
  } else if (Blocks < 0) {
    R.ErrCode = 11, R.ErrMsg = u"Too many END";
  } else if (Repeats > 0) {
    R.ErrCode = 16, R.ErrMsg = u"UNTIL expected";
  } else if (Repeats < 0) {
    R.ErrCode = 17, R.ErrMsg = u"Too many UNTIL";
  }
  return R;
}

TUpTo ReadUpTo(const TTokenItem*& Pos, const TTokenItem* End, TTokenSet Keywords) {
  TUpTo R;
  const TTokenItem* Start = Pos;
  while (Pos != End && !InSet(Keywords, Pos->Code)) ++Pos;
  R.Text = TSpan(Start, Pos);
  if (Pos != End) {
    R.Found = Pos->Code;
    ++Pos;
  }
  return R;
}

TLabelSplit SplitLabel(TSpan Statement) {
  TLabelSplit R;
  size_t FirstAt = 0;
  // Code(1) gives tEMPTY for a statement shorter than two tokens, so no size check is needed. "L:
  // X := 1" gives Label L, First X and Rest ":= 1".
  if (Statement.Code(1) == tLBL) {
    R.Label = Statement.B;
    FirstAt = 2;
  }
  if (FirstAt < Statement.size()) {
    R.First = Statement.B + FirstAt;
    R.Rest = TSpan(R.First + 1, Statement.E);
  } else {
    R.Rest = TSpan(Statement.E, Statement.E);
  }
  return R;
}

// Open must point at a "(" or "[" token, not at End. That token raises Depth to 1, so "(A(B)C)"
// counts 1, 2, 1, 0 and returns the last bracket.
const TTokenItem* MatchingClose(const TTokenItem* Open, const TTokenItem* End) {
  const TToken OpenCode = Open->Code;
  const TToken CloseCode = OpenCode == tLBR ? tRBR : tRARR;
  int Depth = 0;
  for (const TTokenItem* T = Open; T != End; ++T) {
    if (T->Code == OpenCode) ++Depth;
    if (T->Code == CloseCode && --Depth == 0) return T;
  }
  return End;
}

// An empty run gives no items; otherwise there is one more item than there are separating commas,
// and empty items are kept. "A,F(B,C)" gives A and F(B,C), while "A,,B" gives three items with an
// empty middle one.
std::vector<TSpan> SplitList(TSpan Tokens) {
  std::vector<TSpan> Items;
  if (Tokens.empty()) return Items;
  int Depth = 0;
  const TTokenItem* Start = Tokens.B;
  for (const TTokenItem* T = Tokens.B; T != Tokens.E; ++T) {
    if (T->Code == tLBR || T->Code == tLARR) ++Depth;
    if (T->Code == tRBR || T->Code == tRARR) --Depth;
    if (T->Code == tCOMMA && Depth == 0) {
      Items.emplace_back(Start, T);
      Start = T + 1;
    }
  }
  Items.emplace_back(Start, Tokens.E);
  return Items;
}

}  // namespace ScriptLexer
