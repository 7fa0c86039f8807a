// The form of script text: the token codes and their texts, source preprocessing (case folding,
// comments), scanning with the longest-match rule, the encoded token stream (character 127, the
// code plus 64, the text), and the cutting of token runs into statements (ReadStatement, ReadUpTo,
// SplitLabel). Token runs are spans of a token list; the list must outlive its spans.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The ordinal is the token code; codes 3 and up are recognised by their text.
enum TToken : uint8_t {
  tEMPTY, tVR, tCON, tTRUE, tFALSE, tEQU, tOR, tAND, tNOT, tXOR,
  tCOMMA, tLBL, tNEQ, tGT, tLS, tGTE, tLSE, tADD, tSUB, tMUL,
  tDIVIDE, tDIV, tMOD, tPWR, tLBR, tRBR, tLARR, tRARR, tSEMI, tREM,
  tREMB, tREME, tASSIGN, tBEGIN, tEND, tIF, tTHEN, tELSE, tFOR, tTO,
  tDOWNTO, tDO, tWHILE, tREPEAT, tUNTIL, tBREAK, tCONTINUE, tEXIT, tGOTO, tSHL,
  tSHR, tPROC, tFUNCT, tUSES, tINCLUDE, tCASE, tOF, tDOT2
};
inline constexpr int kLastToken = tDOT2;

struct TTokenItem {
  TToken Code = tEMPTY;
  std::u16string Text;
};
using TTokenList = std::vector<TTokenItem>;

// A run of tokens inside a token list.
struct TSpan {
  const TTokenItem* B = nullptr;
  const TTokenItem* E = nullptr;

  TSpan() = default;
  TSpan(const TTokenItem* Begin, const TTokenItem* End) : B(Begin), E(End) {}
  explicit TSpan(const TTokenList& L) : B(L.data()), E(L.data() + L.size()) {}
  size_t size() const { return static_cast<size_t>(E - B); }
  bool empty() const { return B == E; }
  const TTokenItem& operator[](size_t i) const { return B[i]; }
  // The code of token i, tEMPTY past the end.
  TToken Code(size_t i) const { return i < size() ? B[i].Code : tEMPTY; }
};

using TTokenSet = uint64_t;
constexpr TTokenSet TokenBit(TToken T) { return TTokenSet{1} << T; }
inline bool InSet(TTokenSet S, TToken T) { return (S >> T) & 1; }

namespace ScriptLexer {

// The fixed text of a token code (upper case); empty for tEMPTY, tVR and tCON.
std::u16string_view TokenText(TToken T);

// Upper-cases everything outside string literals and removes both comment forms.
std::u16string PreprocessSource(std::u16string_view S);
// One token of preprocessed text at Pos; tEMPTY at the end.
TToken ScanToken(std::u16string_view Text, size_t& Pos, std::u16string& TokenText);
// Preprocesses and scans the whole source.
TTokenList Tokenize(std::u16string_view Source);

std::u16string EncodeToken(TToken Code, std::u16string_view Text);
std::u16string Encode(TSpan Tokens);
// Reads tokens up to the first position that does not hold a well-formed encoded token.
TTokenList Decode(std::u16string_view Encoded);
inline constexpr char16_t kTokenMark = 127;

// Each token's text followed by a blank, plus one more blank («X := Y  »).
std::u16string Printable(TSpan Tokens);
// The token texts without blanks («X:=Y»).
std::u16string Compact(TSpan Tokens);

struct TStatementRead {
  TSpan Text;                 // empty when the run is exhausted
  TToken Terminator = tEMPTY;  // the terminator that ended it, tEMPTY at the end of the run
  int ErrCode = 0;            // unbalanced BEGIN/CASE/END or REPEAT/UNTIL
  const char16_t* ErrMsg = nullptr;
};
// Cuts one statement at Pos up to a terminator at nesting depth zero; leading ";" are skipped.
TStatementRead ReadStatement(const TTokenItem*& Pos, const TTokenItem* End, TTokenSet Terminators);

struct TUpTo {
  TSpan Text;
  TToken Found = tEMPTY;  // the keyword met, tEMPTY at the end
};
// Cuts up to the first token of Keywords, ignoring nesting; Pos moves past that token.
TUpTo ReadUpTo(const TTokenItem*& Pos, const TTokenItem* End, TTokenSet Keywords);

struct TLabelSplit {
  const TTokenItem* Label = nullptr;  // the label token, if the statement has one
  const TTokenItem* First = nullptr;  // the first token after the label; nullptr: none
  TSpan Rest;                         // the tokens after First
};
TLabelSplit SplitLabel(TSpan Statement);

// Position of the bracket that closes the one at Open (same kind, nesting counted); End if none.
const TTokenItem* MatchingClose(const TTokenItem* Open, const TTokenItem* End);
// Splits at the commas outside parentheses and brackets.
std::vector<TSpan> SplitList(TSpan Tokens);

}  // namespace ScriptLexer
