// TLibraryForm: the modeless library window. A grid of the program library's filtered entries
// with a filter edit, sorting by a click on a column header, the row of the puzzle shown marked
// in the highlight colour, opening an entry by double-click or Enter, and a context menu that
// copies an entry's name or path or hands its file or links to the desktop's programs.
// It holds no data of its own: the grid is a view of GlobalLibrary's filtered list, rebuilt by
// RefreshLibrary. The main window creates it once, owns it and must outlive it; closing only
// hides it. Its placement, column widths and the library's sort mode are kept in the section
// "LibraryForm" of the main window's settings file: read when it is created, written when it
// closes.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

#include "files/uLibrary.h"

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class TMainForm;

class TLibraryForm : public QWidget {
  Q_OBJECT
 public:
  explicit TLibraryForm(TMainForm& Main, QWidget* Parent = nullptr);

  // Refills the grid from GlobalLibrary's filtered list.
  void RefreshLibrary();
  // Selects the row of the puzzle shown, when it is in the list, and redraws its mark.
  void FocusCurrent();

  // Starts a desktop program with an argument list, never through a shell; false when it
  // could not be started. Defaults to QProcess::startDetached; tests replace it.
  std::function<bool(const QString& Program, const QStringList& Arguments)> StartProgram;

  // The filtered entry of the selected row; null when the list is empty.
  TLibraryItem* SelectedItem() const;
  // The row that shows the puzzle of the main window; -1 when it is not listed.
  int CurrentRow() const;
  // Enables the context menu's items for the selected entry (done each time it opens).
  void UpdateMenuStates();

  QLineEdit* FilterEdit() const { return eFilter; }
  QPushButton* ClearFilterButton() const { return bClearFilter; }
  QTableWidget* Grid() const { return sgLibrary; }
  QMenu* PopupMenu() const { return PopupMenu1; }
  QAction* CopyNameAction() const { return miCopyName; }
  QAction* CopyPathAction() const { return miCopyPath; }
  QAction* OpenFolderAction() const { return miOpenFolder; }
  QAction* OpenXmlAction() const { return miOpenXml; }
  QAction* OpenInEditorAction() const { return miOpenInEditor; }
  QAction* OpenLinkAction() const { return miOpenLink; }

  // The settings section.
  static constexpr const char* kSection = "LibraryForm";

 protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void BuildControls();
  void BuildPopupMenu();
  void LoadSettings();
  void SaveSettings();
  // Enter opens, Escape closes; true when the key was one of them.
  bool FormKeyDown(int Key);
  void eFilterChange(const QString& Text);
  void bClearFilterClick();
  void sgLibraryDblClick();
  void sgLibraryFixedCellClick(int Column);
  void ShowPopupMenu(const QPoint& Pos);
  // Opens the selected entry through the main window when the list is not empty.
  void OpenSelected();
  void MarkCurrentRow();
  void ShowSortIndicator();
  // Starts Program, or logs that it could not be started.
  void Start(const QString& Program, const QStringList& Arguments);
  // The selected entry's file as an absolute path.
  QString SelectedFilePath() const;

  void miCopyNameClick();
  void miCopyPathClick();
  void miOpenFolderClick();
  void miOpenXmlClick();
  void miOpenInEditorClick();
  void miOpenLinkClick();

  TMainForm& FMain;
  QLineEdit* eFilter = nullptr;
  QPushButton* bClearFilter = nullptr;
  QTableWidget* sgLibrary = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* miCopyName = nullptr;
  QAction* miCopyPath = nullptr;
  QAction* miOpenFolder = nullptr;
  QAction* miOpenXml = nullptr;
  QAction* miOpenInEditor = nullptr;
  QAction* miOpenLink = nullptr;
  int FMarkedRow = -1;
};

// The program and arguments that open FileName in the user's text editor: $VISUAL, else
// $EDITOR (a value with arguments, such as "code -w", is split as a command line, never given
// to a shell), else the desktop's default application.
QStringList EditorCommand(const QString& FileName);

// The web addresses of a library entry's Link: pieces separated by ";", trimmed; pieces that
// are not http or https addresses (a "www." prefix counts as http) are left out.
QStringList WebAddresses(const std::string& Link);
