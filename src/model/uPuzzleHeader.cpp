/*
 * Resets the header by assigning a default-constructed one, so no field needs clearing by name.
 */
#include "model/uPuzzleHeader.h"

void TPuzzleHeader::Clear() { *this = TPuzzleHeader(); }
