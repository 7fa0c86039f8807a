// Where the colour-mode page and the debug page act on the puzzle.
#include "ui/uMainForm.h"

void TMainForm::ColorModeClick(bool) {}

void TMainForm::ApplyPartRange() {}
