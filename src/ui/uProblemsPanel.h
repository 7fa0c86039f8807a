// TProblemsPanel: the dock below the view that lists the errors and warnings of the last load of
// a document, each with its file, line and column where the message names them. It is hidden
// while empty; a double-click asks the window to open the file at that line in an editor.
#pragma once

#include <QDockWidget>
#include <QList>
#include <functional>

class QTreeWidget;

struct TProblem {
  bool Error = true;
  QString File;  // "" when the message names none
  int Line = 0;  // 0 when unknown
  int Column = 0;
  QString Message;

  bool operator==(const TProblem&) const = default;
};

class TProblemsPanel : public QDockWidget {
  Q_OBJECT
 public:
  explicit TProblemsPanel(QWidget* Parent);

  // A message as the loaders write it: "FILE:LINE[:COLUMN]: text", possibly after "Failed to
  // load a puzzle: ". File stands in for a message that names no file.
  static TProblem Parse(bool Error, const QString& Text, const QString& File);

  void Clear();
  void Add(const TProblem& Problem);
  const QList<TProblem>& Problems() const { return FProblems; }
  QTreeWidget* List() const { return FList; }

  std::function<void(const TProblem& Problem)> OnOpen;

 private:
  QTreeWidget* FList = nullptr;
  QList<TProblem> FProblems;
};
