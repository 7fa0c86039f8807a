// Where the library window and the macro window join the main window: both are created on
// first use, kept for the rest of the run, follow the puzzle shown and close with the window.
#include <QWidget>

#include "ui/uLibraryForm.h"
#include "ui/uMacroForm.h"
#include "ui/uMainForm.h"
#include "ui/uStatsForm.h"

namespace {

// Shows a tool window again, wherever it was left: hidden, minimised or behind others.
void Present(QWidget& Window) {
  Window.setWindowState(Window.windowState() & ~Qt::WindowMinimized);
  Window.show();
  Window.raise();
  Window.activateWindow();
}

}  // namespace

void TMainForm::ShowLibrary() {
  if (!FLibraryForm) FLibraryForm = std::make_unique<TLibraryForm>(*this, this);
  Present(*FLibraryForm);
}

void TMainForm::ShowMacroWindow() {
  if (!FMacroForm) {
    FMacroForm = std::make_unique<TMacroForm>(SettingsFileName(), this);
    FMacroForm->OnMacroExecute = [this](const std::string& MacroString) {
      Guarded([&] { ExecuteMacro(MacroString); });
    };
  }
  if (CurrentPuzzle)
    FMacroForm->SetMacros(CurrentPuzzle->Macros);
  else
    FMacroForm->SetMacros({});
  FMacroForm->RefreshMacros();
  Present(*FMacroForm);
}

void TMainForm::FocusLibraryOnCurrent() {
  if (FLibraryForm) FLibraryForm->FocusCurrent();
  // The macro list follows the puzzle shown, so that a name picked there is one of its macros.
  if (FMacroForm && CurrentPuzzle && !FMacroForm->ShowsMacros(CurrentPuzzle->Macros)) {
    FMacroForm->SetMacros(CurrentPuzzle->Macros);
    FMacroForm->RefreshMacros();
  }
}

void TMainForm::CloseToolWindows() {
  for (QWidget* Window : {static_cast<QWidget*>(FLibraryForm.get()), static_cast<QWidget*>(FMacroForm.get()),
                          static_cast<QWidget*>(FStatsForm.get())})
    if (Window && Window->isVisible()) Window->close();
}
