// The built-in functions every interpreter registers at creation: conversions, strings, dates
// and times, mathematics, variables, and the few that reach the host (ShowMessage, Log,
// RequestNumbers through THostHooks and TUtils; CallGlobal through the installed handler).
// Each checks its argument count and fails for a wrong one; conversion failures raise with a
// message that the caller appends to its error.
#pragma once

class TScript;

namespace ScriptBuiltins {

void Register(TScript& Script);

}  // namespace ScriptBuiltins
