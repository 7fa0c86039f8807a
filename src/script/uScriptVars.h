// The interpreter's one variable store: a dictionary from the full name (an array element's name
// carries its index part, «A[1,-2]») to a slot. Slots are created on first lookup and never move,
// so compiled code may keep pointers to them for as long as the table lives; a removed variable
// only marks its slot as not existing. Each slot counts the existing elements named after it, so
// the test "an array of this name exists" is one read.
//
// The table also bounds what a script can hold: a loop that fills an array without end, or that
// keeps copies of a long string, fails with an error instead of eating all memory.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include "script/uScriptValue.h"

// Far above any puzzle document's needs (the shipped ones hold fewer than a thousand variables and
// a few thousand characters).
inline constexpr int32_t kMaxVariables = 1000000;
inline constexpr size_t kMaxVariableChars = size_t{1} << 27;  // 256 MB of UTF-16 text in all

struct TSlot {
  TVariant Value;
  bool Exists = false;
  bool ValidName = false;
  int32_t ElemCount = 0;  // existing variables named this name followed by "[..."
  TSlot* Base = nullptr;  // for a name with an index part: the slot of the name before "["
};

class TVarTable {
 public:
  TVarTable() = default;
  TVarTable(const TVarTable&) = delete;
  TVarTable& operator=(const TVarTable&) = delete;

  // nullptr when the name was never looked up or stored.
  TSlot* Find(std::u16string_view Name) const;
  // The slot of Name, created (not existing) on first use.
  TSlot& Get(std::u16string_view Name);
  // Overwrites an existing variable; creates one only under a valid name and within the bounds
  // above. After a refusal, Refusal() tells why (empty for an invalid name).
  bool Store(TSlot& S, const TVariant& V) {
    if (!Admit(S, V)) return false;
    S.Value.Assign(V);
    return true;
  }
  bool Store(TSlot& S, TVariant&& V) {
    if (!Admit(S, V)) return false;
    if (V.Kind == vkString || S.Value.Kind == vkString) {
      S.Value = std::move(V);
    } else {
      S.Value.Assign(V);
    }
    return true;
  }
  const std::u16string& Refusal() const { return FRefusal; }
  // The bounds in force; tests lower them to reach them quickly.
  static inline int32_t MaxVariables = kMaxVariables;
  static inline size_t MaxVariableChars = kMaxVariableChars;
  void Remove(TSlot& S);
  int32_t Count() const { return FCount; }
  // Calls Visit(name, slot) for every existing variable.
  template <typename F>
  void ForEachExisting(F Visit) const {
    for (const auto& [Name, Slot] : FIndex) {
      if (Slot->Exists) Visit(Name, *Slot);
    }
  }

 private:
  struct THash {
    using is_transparent = void;
    size_t operator()(std::u16string_view S) const { return std::hash<std::u16string_view>()(S); }
  };
  std::deque<TSlot> FSlots;
  std::unordered_map<std::u16string, TSlot*, THash, std::equal_to<>> FIndex;
  int32_t FCount = 0;
  size_t FChars = 0;  // characters held by the existing string variables
  std::u16string FRefusal;

  bool MakeExisting(TSlot& S);
  // Makes S exist and accounts for V replacing its value; false when that breaks a bound.
  bool Admit(TSlot& S, const TVariant& V);
};
