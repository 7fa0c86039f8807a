// TStatsForm: the solve statistics window. For one session and one puzzle (or all of them) it
// shows the count, best, worst, mean, standard deviation and the current and best averages, a
// plot of the times with the ao5 and ao12 lines, and the table of solves, where a solve can be
// given +2 or DNF, deleted or replayed. Sessions are made, renamed, switched and deleted here,
// and a session goes to and comes from a CSV file. The window reads and writes only through the
// solve store it is given (the main window's), so what it shows is what quorvex-cli lists.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QWidget>
#include <functional>
#include <vector>

#include "records/uSolve.h"
#include "records/uSolveStats.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;
class TSolveStore;

// The times of a list of solves with their ao5 and ao12, oldest on the left. With more solves
// than pixels each column of pixels draws the range of the solves it covers, so 100,000 solves
// paint as fast as a few hundred.
class TTimesPlot : public QWidget {
  Q_OBJECT
 public:
  explicit TTimesPlot(QWidget* Parent);
  void SetData(std::vector<TPlotPoint> Points);
  const std::vector<TPlotPoint>& Data() const { return FPoints; }
  QSize sizeHint() const override { return {480, 160}; }

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  std::vector<TPlotPoint> FPoints;
  TResultMs FLow = 0, FHigh = 0;
};

// The solves as the table shows them; one row a solve, oldest first.
class TSolvesModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum TColumn { ColNumber, ColDate, ColPuzzle, ColTime, ColMoves, ColScramble, ColCount };
  explicit TSolvesModel(QObject* Parent) : QAbstractTableModel(Parent) {}
  void SetSolves(std::vector<TSolve> Solves);
  const std::vector<TSolve>& Solves() const { return FSolves; }
  int rowCount(const QModelIndex& Parent = {}) const override;
  int columnCount(const QModelIndex& Parent = {}) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

 private:
  std::vector<TSolve> FSolves;
};

class TStatsForm : public QDialog {
  Q_OBJECT
 public:
  // Puzzle: the puzzle shown first ("" for all puzzles of the session).
  TStatsForm(TSolveStore& Store, const QString& Puzzle, QWidget* Parent);

  // Reads the store again (after a new solve, an import, a change of session).
  void Reload();
  // The puzzle whose solves are shown; "" for all.
  QString Puzzle() const;
  void SetPuzzle(const QString& Puzzle);

  // The summary as shown: one row per figure ("Solves", "Best", "Mean", "ao5"...), its current
  // value and its best ("" where it has none).
  QString Figure(const QString& Row, int Column) const;
  QComboBox* SessionBox() const { return FSession; }
  QTableView* SolvesView() const { return FSolvesView; }
  TSolvesModel* SolvesModel() const { return FModel; }
  TTimesPlot* Plot() const { return FPlot; }

  // The session commands; false (with the message shown) when the store refuses.
  bool NewSession(const QString& Name);
  bool RenameSession(const QString& NewName);
  bool DeleteSession();
  bool SwitchSession(const QString& Name);
  // Export of the shown session (every puzzle of it); import of a file's solves into the
  // sessions its rows name (the shown one for rows without a session), as quorvex-cli does.
  bool ExportCsv(const QString& FileName);
  bool ImportCsv(const QString& FileName);
  // The selected solves, table rows in order.
  std::vector<int> SelectedRows() const;
  bool SetPenalty(const std::vector<int>& Rows, TPenalty Penalty);
  bool DeleteSolves(const std::vector<int>& Rows);

  // The window replays a solve (with its moves); set by the main window.
  std::function<void(const TSolve& Solve)> OnReplay;
  // How the window shows a problem and asks for a name or a file; tests replace them.
  std::function<void(const QString& Message)> ShowProblem;
  std::function<QString(const QString& Question, const QString& Text)> AskText;
  std::function<bool(const QString& Question)> Confirm;
  std::function<QString(bool Save)> AskCsvFile;
  // Called after each batch of an import, with its progress shown; tests cancel through it.
  std::function<void()> OnImportBatch;
  // The line that tells what the last import or export did ("" when none).
  QString NoteText() const;

 private:
  void FillSessions();
  void FillPuzzles();
  void ShowFigures(const TSolveStats& Stats);
  void ReplaySelected();
  void ContextMenu(const QPoint& At);
  // Runs a change of the store; its error goes to ShowProblem.
  bool Try(const std::function<void()>& Change);
  void SetNote(const QString& Text);

  TSolveStore& FStore;
  QComboBox* FSession = nullptr;
  QComboBox* FPuzzle = nullptr;
  QTableWidget* FFigures = nullptr;
  TTimesPlot* FPlot = nullptr;
  QTableView* FSolvesView = nullptr;
  TSolvesModel* FModel = nullptr;
  QLabel* FStoreNote = nullptr;
  QLabel* FNote = nullptr;
  QString FLastFolder;
  bool FFilling = false;
};
