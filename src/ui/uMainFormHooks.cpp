// The places where the library window, the macro window, the puzzle menus and the colour-mode
// and debug pages join the main window. Until those modules exist they do nothing.
#include "ui/uMainForm.h"

void TMainForm::ShowLibrary() {}

void TMainForm::ShowMacroWindow() {}

void TMainForm::BuildPuzzleMenus() {}

void TMainForm::UpdatePuzzleMenuMarks() {}

void TMainForm::ColorModeClick(bool) {}

void TMainForm::ApplyPartRange() {}

void TMainForm::FocusLibraryOnCurrent() {}
