// The places where the library window, the macro window, the puzzle menus and the colour-mode
// and debug pages join the main window. The puzzle menus are built (uPuzzleMenu.cpp); the
// other hooks do nothing until their modules exist.
#include "ui/uMainForm.h"

void TMainForm::ShowLibrary() {}

void TMainForm::ShowMacroWindow() {}

void TMainForm::BuildPuzzleMenus() { BuildPuzzleMenu(); }

void TMainForm::UpdatePuzzleMenuMarks() { UpdateMenuMarks(); }

void TMainForm::ColorModeClick(bool) {}

void TMainForm::ApplyPartRange() {}

void TMainForm::FocusLibraryOnCurrent() {}
