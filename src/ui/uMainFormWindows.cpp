// Where the library window and the macro window join the main window.
#include "ui/uMainForm.h"

void TMainForm::ShowLibrary() {}

void TMainForm::ShowMacroWindow() {}

void TMainForm::FocusLibraryOnCurrent() {}
