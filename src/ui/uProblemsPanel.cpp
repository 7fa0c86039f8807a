/*
 * Turns message texts into problems with a file, line and column, and lists them in a dock. Parse
 * does the splitting and touches no panel state; Add and Clear change the list and the dock's
 * visibility. FProblems and the rows of FList run in parallel, which is how an activated row finds
 * its problem.
 */
#include "ui/uProblemsPanel.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStyle>
#include <QTreeWidget>

TProblemsPanel::TProblemsPanel(QWidget* Parent) : QDockWidget("Problems", Parent) {
  setObjectName("ProblemsPanel");
  FList = new QTreeWidget(this);
  FList->setColumnCount(4);
  FList->setHeaderLabels({"Message", "File", "Line", "Column"});
  FList->setRootIsDecorated(false);
  FList->setUniformRowHeights(true);
  FList->header()->setStretchLastSection(false);
  FList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  FList->setToolTip("Double-click a line to open the file there in your editor.");
  setWidget(FList);
  connect(FList, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* Item) {
    const int Row = FList->indexOfTopLevelItem(Item);
    // The row number indexes FProblems directly, so the tree must keep insertion order; sorting it
    // would open the wrong problem.
    if (Row >= 0 && Row < FProblems.size() && OnOpen) OnOpen(FProblems[Row]);
  });
  hide();
}

TProblem TProblemsPanel::Parse(bool Error, const QString& Text, const QString& File) {
  TProblem P;
  P.Error = Error;
  QString Rest = Text.trimmed();
  static const QString kPrefix = "Failed to load a puzzle: ";
  if (Rest.startsWith(kPrefix)) Rest = Rest.mid(kPrefix.size());
  // "/path/doc.xml:24:5: text" or "doc.xml:20: text"; a file name has no colon here.
  static const QRegularExpression kLocated("^([^:\\n]+):(\\d+)(?::(\\d+))?:\\s*(.*)$",
                                           QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch M = kLocated.match(Rest);
  if (M.hasMatch()) {
    P.File = M.captured(1);
    P.Line = M.captured(2).toInt();
    P.Column = M.captured(3).toInt();
    P.Message = M.captured(4);
  } else {
    P.File = File;
    P.Message = Rest;
    // "doc.xml: text": the file without a line.
    const int Colon = Rest.indexOf(": ");
    // Just the file names are compared, so "doc.xml: text" matches a File of "/path/doc.xml",
    // while a message such as "Note: text" stays whole.
    if (Colon > 0 && QFileInfo(Rest.left(Colon)).fileName() == QFileInfo(File).fileName()) {
      P.File = Rest.left(Colon);
      P.Message = Rest.mid(Colon + 2);
    }
  }
  return P;
}

void TProblemsPanel::Clear() {
  FProblems.clear();
  FList->clear();
  hide();
}

void TProblemsPanel::Add(const TProblem& Problem) {
  FProblems << Problem;
  auto* Item = new QTreeWidgetItem(FList);
  Item->setIcon(0, style()->standardIcon(Problem.Error ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxWarning));
  Item->setText(0, Problem.Message);
  Item->setToolTip(0, Problem.Message);
  Item->setText(1, QFileInfo(Problem.File).fileName());
  Item->setToolTip(1, Problem.File);
  Item->setText(2, Problem.Line > 0 ? QString::number(Problem.Line) : QString());
  Item->setText(3, Problem.Column > 0 ? QString::number(Problem.Column) : QString());
  show();
  // Brings the dock to the front when it shares a tab group with others.
  raise();
}
