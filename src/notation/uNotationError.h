// ENotationError: a sequence that cannot be read, with the column (1-based, in characters) and
// the token where reading stopped. The message reads "column 7: 'Q' is not a move of this
// puzzle", so a person can find the place without counting.
#pragma once

#include <string>

#include "geometry/uErrors.h"

class ENotationError : public EQuorvexError {
 public:
  ENotationError(int Column, const std::string& Token, const std::string& Problem)
      : EQuorvexError("column " + std::to_string(Column) + ": '" + Token + "' " + Problem),
        FColumn(Column),
        FToken(Token) {}

  int Column() const { return FColumn; }
  const std::string& Token() const { return FToken; }

 private:
  int FColumn;
  std::string FToken;
};
