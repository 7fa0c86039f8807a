/*
 * Keeps named script variables in slots that are created on demand and reached through a name
 * index. Storing goes through Admit, which checks the limits and updates the counts while the old
 * value is still in the slot. Removal undoes those counts but leaves the slot and its index entry
 * for reuse.
 */
#include "script/uScriptVars.h"

#include <string>

#include "script/uScriptText.h"

TSlot* TVarTable::Find(std::u16string_view Name) const {
  const auto It = FIndex.find(Name);
  return It == FIndex.end() ? nullptr : It->second;
}

TSlot& TVarTable::Get(std::u16string_view Name) {
  if (TSlot* S = Find(Name)) return *S;
  TSlot& S = FSlots.emplace_back();
  S.ValidName = ScriptText::IsValidVarName(Name);
  FIndex.emplace(std::u16string(Name), &S);
  const size_t Bracket = Name.find(u'[');
  // "A[1,-2]" gets "A" as its base. The recursion ends there, since the part before the first
  // bracket contains none.
  if (Bracket != std::u16string_view::npos) S.Base = &Get(Name.substr(0, Bracket));
  return S;
}

bool TVarTable::Admit(TSlot& S, const TVariant& V) {
  FRefusal.clear();
  const size_t Old = S.Exists && S.Value.IsString() ? S.Value.S.size() : 0;
  const size_t New = V.IsString() ? V.S.size() : 0;
  // Only growth is checked, so a shorter or equal text passes even at the limit.
  if (New > Old && FChars - Old + New > MaxVariableChars) {
    FRefusal = u"Out of memory for variables: more than " + ScriptText::Utf8ToUtf16(std::to_string(MaxVariableChars)) +
               u" characters in all";
    return false;
  }
  if (!MakeExisting(S)) return false;
  FChars = FChars - Old + New;
  return true;
}

bool TVarTable::MakeExisting(TSlot& S) {
  if (S.Exists) return true;
  if (!S.ValidName) return false;
  if (FCount >= MaxVariables) {
    FRefusal = u"Too many variables: more than " + ScriptText::Utf8ToUtf16(std::to_string(MaxVariables));
    return false;
  }
  S.Exists = true;
  ++FCount;
  if (S.Base) ++S.Base->ElemCount;
  return true;
}

void TVarTable::Remove(TSlot& S) {
  if (!S.Exists) return;
  if (S.Value.IsString()) FChars -= S.Value.S.size();
  S.Exists = false;
  S.Value.SetEmpty();
  --FCount;
  if (S.Base) --S.Base->ElemCount;
}
