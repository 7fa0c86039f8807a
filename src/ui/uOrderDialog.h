// TOrderDialog: the small modal dialog that asks for one, two or three whole numbers (cuboid
// orders for scripts, the lighting strength for the main window). One instance is created on
// first use and kept for the rest of the run; InstallNumberDialogHook makes it the answer of
// the scripts' RequestNumbers.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <string>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;

class TOrderDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TOrderDialog(QWidget* Parent = nullptr);

  // The shared instance, created on the first call.
  static TOrderDialog& Instance();
  // Frees the shared instance (at program end, before the application object goes).
  static void FreeInstance();

  // Caption and row labels; rows 2 and 3 show only for Amount > 1 and Amount == 3, and the
  // dialog shrinks by the rows it hides.
  void SetNumberOfOrders(int Amount, const QString& Caption, const QString& sName3, const QString& sName2,
                         const QString& sName1);
  int RowCount() const { return FAmount; }
  QString RowLabel(int Row) const;
  bool RowVisible(int Row) const;
  void SetValue(int Row, int Value);
  int Value(int Row) const;
  // The text of the row's edit box, as typed.
  QString Text(int Row) const;

 private:
  struct TRow {
    QLabel* Label = nullptr;
    QSpinBox* Spin = nullptr;
  };
  std::array<TRow, 3> FRows;
  QFrame* FPanel = nullptr;
  QPushButton* FOk = nullptr;
  QPushButton* FCancel = nullptr;
  int FAmount = 3;
};

// Points THostHooks' number dialog at the shared TOrderDialog.
void InstallNumberDialogHook();
