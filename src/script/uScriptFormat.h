// The printf-like formatting of the built-in Format: each "%" item, up to and including its
// conversion letter, is applied to the next unused argument alone. Items: "%" [index ":"] ["-"]
// [width] ["." precision] letter, with the letters d, u, x, e, f, g, n, m, p and s (any case).
// A malformed item, or an argument the letter cannot take, raises std::runtime_error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "script/uScriptValue.h"

namespace ScriptFormat {

// Formats Fmt with Args[First], Args[First + 1], ...
std::u16string Format(std::u16string_view Fmt, const std::vector<TVar>& Args, size_t First);
// One item (with its "%") applied to one value.
std::u16string FormatItem(std::u16string_view Item, const TVariant& Value);

}  // namespace ScriptFormat
