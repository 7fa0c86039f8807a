// TMacro holds data only; this unit keeps the header compiling on its own.
#include "model/uMacro.h"
