// The interpreter's one variable store: a dictionary from the full name (an array element's name
// carries its index part, «A[1,-2]») to a slot. Slots are created on first lookup and never move,
// so compiled code may keep pointers to them for as long as the table lives; a removed variable
// only marks its slot as not existing. Each slot counts the existing elements named after it, so
// the test "an array of this name exists" is one read.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include "script/uScriptValue.h"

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
  // Overwrites an existing variable; creates one only under a valid name.
  bool Store(TSlot& S, const TVariant& V) {
    if (!S.Exists && !MakeExisting(S)) return false;
    S.Value.Assign(V);
    return true;
  }
  bool Store(TSlot& S, TVariant&& V) {
    if (!S.Exists && !MakeExisting(S)) return false;
    if (V.Kind == vkString || S.Value.Kind == vkString) {
      S.Value = std::move(V);
    } else {
      S.Value.Assign(V);
    }
    return true;
  }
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

  bool MakeExisting(TSlot& S);
};
