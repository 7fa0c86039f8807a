// TMovesPanel: the dock of moves below the view. It shows the move history in the puzzle's
// notation (to read and to copy) and takes a typed or pasted sequence, which the window makes
// animated or, with "At once", instantly. It only shows and asks: the window owns the moves.
#pragma once

#include <QDockWidget>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TMovesPanel : public QDockWidget {
  Q_OBJECT
 public:
  explicit TMovesPanel(QWidget* Parent);
  void SetHistory(const QString& Text);
  QString History() const;
  QLineEdit* Entry() const { return FEntry; }
  QCheckBox* AtOnce() const { return FAtOnce; }
  QPushButton* ApplyButton() const { return FApply; }
  // The text typed and whether it is to be made at once; true when every move was made (the
  // entry is then emptied).
  std::function<bool(const QString& Text, bool AtOnce)> OnApply;

 private:
  void Apply();
  QPlainTextEdit* FHistory = nullptr;
  QLineEdit* FEntry = nullptr;
  QCheckBox* FAtOnce = nullptr;
  QPushButton* FApply = nullptr;
};
