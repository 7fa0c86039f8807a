/*
 * Builds a dock with a read-only history above an entry row, and hands typed text to the OnApply
 * callback. The button and the Return key both run Apply, so they behave alike. The history comes
 * in through SetHistory, and the copy button reads it back through History.
 */
#include "ui/uMovesPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

TMovesPanel::TMovesPanel(QWidget* Parent) : QDockWidget("Moves", Parent) {
  setObjectName("MovesPanel");
  auto* Body = new QWidget(this);
  auto* Column = new QVBoxLayout(Body);
  Column->setContentsMargins(4, 4, 4, 4);
  FHistory = new QPlainTextEdit(Body);
  FHistory->setReadOnly(true);
  // One block means one paragraph: the history wraps on screen, and a text with line breaks would
  // keep its last line alone.
  FHistory->setMaximumBlockCount(1);
  FHistory->setPlaceholderText("The moves made so far appear here.");
  FHistory->setFixedHeight(FHistory->fontMetrics().height() * 3 + 12);
  Column->addWidget(FHistory);
  auto* Row = new QHBoxLayout;
  Row->addWidget(new QLabel("Make:", Body));
  FEntry = new QLineEdit(Body);
  FEntry->setPlaceholderText("R U R' U'  or  (R U)3  or  2A0+");
  // A pasted sequence is never cut short (the default keeps 32767 characters and drops the rest
  // without a word): the reader refuses, with its column, what is too long to make.
  FEntry->setMaxLength(std::numeric_limits<int>::max());
  Row->addWidget(FEntry, 1);
  FAtOnce = new QCheckBox("At once", Body);
  Row->addWidget(FAtOnce);
  FApply = new QPushButton("Apply", Body);
  Row->addWidget(FApply);
  auto* Copy = new QPushButton("Copy moves", Body);
  Row->addWidget(Copy);
  Column->addLayout(Row);
  setWidget(Body);
  connect(FApply, &QPushButton::clicked, this, &TMovesPanel::Apply);
  connect(FEntry, &QLineEdit::returnPressed, this, &TMovesPanel::Apply);
  connect(Copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(History()); });
}

void TMovesPanel::SetHistory(const QString& Text) {
  // Setting the text again would reset the reader's selection and scroll position, so an unchanged
  // history is left alone.
  if (FHistory->toPlainText() != Text) FHistory->setPlainText(Text);
}

QString TMovesPanel::History() const { return FHistory->toPlainText(); }

void TMovesPanel::Apply() {
  const QString Text = FEntry->text().trimmed();
  if (Text.isEmpty() || !OnApply) return;
  // When OnApply returns false the text stays in the entry, to be corrected and tried again.
  if (OnApply(Text, FAtOnce->isChecked())) FEntry->clear();
}
