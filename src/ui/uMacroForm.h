// TMacroForm: the modeless macro window. A grid of the current puzzle's macros (name,
// description, sequence) and an edit for a macro string typed by hand. It runs nothing itself:
// the chosen text goes to OnMacroExecute, which the main window sets to run it as a macro
// string against the current puzzle.
// The window keeps its own copy of the macro records, so a puzzle replaced behind it leaves
// nothing dangling. The main window creates it once, owns it and must outlive it; closing only
// hides it. Its placement and column widths are kept in the section "MacroForm" of the
// settings file: read when it is created, written when it closes.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/uMacro.h"

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

class TMacroForm : public QWidget {
  Q_OBJECT
 public:
  explicit TMacroForm(const QString& SettingsFileName, QWidget* Parent = nullptr);

  void SetMacros(const std::vector<std::unique_ptr<TMacro>>& Macros);
  // Whether Macros are the records shown.
  bool ShowsMacros(const std::vector<std::unique_ptr<TMacro>>& Macros) const;
  // Refills the grid from the stored records.
  void RefreshMacros();

  // Receives the macro string to run; nothing runs while it is empty.
  std::function<void(const std::string& MacroString)> OnMacroExecute;

  QTableWidget* Grid() const { return sgMacros; }
  QLineEdit* MacroEdit() const { return eMacro; }
  QPushButton* ExecButton() const { return bExec; }
  QMenu* PopupMenu() const { return PopupMenu1; }
  QAction* ExecuteAction() const { return miExecute; }

  static constexpr const char* kSection = "MacroForm";

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void BuildControls();
  void LoadSettings();
  void SaveSettings();
  // Enter and Escape; true when the key was one of them. InGrid: the grid has the focus.
  bool FormKeyDown(int Key, bool InGrid);
  void Execute(const QString& MacroString);
  // Runs the macro of the current row and closes the window.
  void ExecuteRowAndClose();
  void bExecClick();
  void ShowPopupMenu(const QPoint& Pos);

  QString FSettingsFileName;
  std::vector<TMacro> FMacros;
  QTableWidget* sgMacros = nullptr;
  QLineEdit* eMacro = nullptr;
  QPushButton* bExec = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* miExecute = nullptr;
};
