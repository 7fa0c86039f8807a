// The exceptions the core raises. Each carries exactly the fixed message text the design gives
// (for example "TPart.AddFace: invalid index"), so callers and tests can match it.
#pragma once

#include <stdexcept>
#include <string>

class EQuorvexError : public std::runtime_error {
 public:
  explicit EQuorvexError(const std::string& Message) : std::runtime_error(Message) {}
};

// Raised by vector element access out of range.
class EMathError : public EQuorvexError {
 public:
  explicit EMathError(const std::string& Message) : EQuorvexError(Message) {}
};
