// The places where the puzzle menus join the main window (built in uPuzzleMenu.cpp). The library
// and macro windows join in uMainFormWindows.cpp, the colour-mode and debug pages in
// uMainFormPages.cpp.
#include "ui/uMainForm.h"

void TMainForm::BuildPuzzleMenus() { BuildPuzzleMenu(); }

void TMainForm::UpdatePuzzleMenuMarks() { UpdateMenuMarks(); }
