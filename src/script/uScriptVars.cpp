#include "script/uScriptVars.h"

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
  if (Bracket != std::u16string_view::npos) S.Base = &Get(Name.substr(0, Bracket));
  return S;
}

bool TVarTable::MakeExisting(TSlot& S) {
  if (S.Exists) return true;
  if (!S.ValidName) return false;
  S.Exists = true;
  ++FCount;
  if (S.Base) ++S.Base->ElemCount;
  return true;
}

void TVarTable::Remove(TSlot& S) {
  if (!S.Exists) return;
  S.Exists = false;
  S.Value.SetEmpty();
  --FCount;
  if (S.Base) --S.Base->ElemCount;
}
