// The macro window: its controls, the grid of macro records, the ways a macro string is handed
// on (button, menu, double-click, Enter), the keys and its settings.
#include "ui/uMacroForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/uToolWindowSettings.h"

namespace {

// Sizes the header, width and cell-text arrays, which share one column order; kNameColumn must
// keep pointing at "Name", because ExecuteRowAndClose takes its text from there.
constexpr int kColumnCount = 4;
constexpr int kNameColumn = 1;
const char* const kHeaders[kColumnCount] = {"", "Name", "Description", "Sequence"};
constexpr int kInitialWidths[kColumnCount] = {30, 60, 200, 100};

// The item is created without an owner; the setItem call that receives it passes ownership to the
// table. Leaving out ItemIsEditable keeps the cell read-only.
QTableWidgetItem* Cell(const QString& Text) {
  auto* Item = new QTableWidgetItem(Text);
  Item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return Item;
}

// Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter.
bool IsEnterKey(int Key) { return Key == Qt::Key_Return || Key == Qt::Key_Enter; }

}  // namespace

TMacroForm::TMacroForm(const QString& SettingsFileName, QWidget* Parent)
    : QWidget(Parent, Qt::Window), FSettingsFileName(SettingsFileName) {
  setWindowTitle("Macro");
  // The controls must exist first: LoadSettings passes the grid on, and RefreshMacros fills it.
  BuildControls();
  LoadSettings();
  RefreshMacros();
}

void TMacroForm::BuildControls() {
  auto* Column = new QVBoxLayout(this);
  Column->setContentsMargins(4, 4, 4, 4);
  Column->setSpacing(4);

  sgMacros = new QTableWidget(1, kColumnCount, this);
  for (int i = 0; i < kColumnCount; ++i) {
    sgMacros->setHorizontalHeaderItem(i, new QTableWidgetItem(kHeaders[i]));
    sgMacros->setColumnWidth(i, kInitialWidths[i]);
  }
  sgMacros->verticalHeader()->hide();
  sgMacros->verticalHeader()->setDefaultSectionSize(sgMacros->fontMetrics().height() + 6);
  sgMacros->setSelectionBehavior(QAbstractItemView::SelectRows);
  sgMacros->setSelectionMode(QAbstractItemView::SingleSelection);
  sgMacros->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgMacros->setWordWrap(false);
  // With this policy a right click emits customContextMenuRequested, which ShowPopupMenu answers.
  sgMacros->setContextMenuPolicy(Qt::CustomContextMenu);
  sgMacros->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  sgMacros->horizontalHeader()->setHighlightSections(false);
  sgMacros->horizontalHeader()->setStretchLastSection(false);
  Column->addWidget(sgMacros, 1);

  auto* Panel = new QHBoxLayout;
  auto* Label = new QLabel("Macro string", this);
  eMacro = new QLineEdit(this);
  Label->setBuddy(eMacro);
  bExec = new QPushButton("Exec", this);
  Panel->addWidget(Label);
  Panel->addWidget(eMacro, 1);
  Panel->addWidget(bExec);
  Column->addLayout(Panel);

  PopupMenu1 = new QMenu(this);
  miExecute = PopupMenu1->addAction("Execute");
  connect(miExecute, &QAction::triggered, this, &TMacroForm::ExecuteRowAndClose);
  connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { miExecute->setEnabled(sgMacros->rowCount() > 0); });

  connect(bExec, &QPushButton::clicked, this, &TMacroForm::bExecClick);
  // The signal's row and column are dropped, since the double click has already made its cell
  // current.
  connect(sgMacros, &QTableWidget::cellDoubleClicked, this, [this] { ExecuteRowAndClose(); });
  connect(sgMacros, &QWidget::customContextMenuRequested, this, &TMacroForm::ShowPopupMenu);
  // The edit and the grid would handle some keys themselves, so the filter sees their key presses
  // first.
  eMacro->installEventFilter(this);
  sgMacros->installEventFilter(this);
}

// --- Settings ---

void TMacroForm::LoadSettings() {
  QSettings Ini(FSettingsFileName, QSettings::IniFormat);
  Ini.beginGroup(kSection);
  LoadToolWindowSettings(Ini, *this, *sgMacros);
}

void TMacroForm::SaveSettings() {
  QSettings Ini(FSettingsFileName, QSettings::IniFormat);
  Ini.beginGroup(kSection);
  SaveToolWindowSettings(Ini, *this, *sgMacros);
  Ini.endGroup();
  // Writes the values out now and does not wait for the QSettings object to be destroyed.
  Ini.sync();
}

// --- The list ---

void TMacroForm::SetMacros(const std::vector<std::unique_ptr<TMacro>>& Macros) {
  // Only the stored copy changes here. The grid shows the old rows until RefreshMacros is called.
  FMacros.clear();
  for (const auto& Macro : Macros)
    if (Macro) FMacros.push_back(*Macro);
}

bool TMacroForm::ShowsMacros(const std::vector<std::unique_ptr<TMacro>>& Macros) const {
  // Compares with the stored copy, not the cells, in order; the four-iterator form returns false
  // when the lengths differ.
  return std::equal(FMacros.begin(), FMacros.end(), Macros.begin(), Macros.end(),
                    [](const TMacro& A, const std::unique_ptr<TMacro>& B) { return B && A == *B; });
}

void TMacroForm::RefreshMacros() {
  const int Count = static_cast<int>(FMacros.size());
  // Read before the rows change, so that a refill can keep the user's place.
  const int Kept = sgMacros->currentRow();
  // Keeps the table from emitting its own signals during the refill.
  const QSignalBlocker Block(sgMacros);
  sgMacros->clearContents();
  // Without macros one empty row stays under the header.
  sgMacros->setRowCount(std::max(Count, 1));
  for (int Column = 0; Count == 0 && Column < kColumnCount; ++Column) sgMacros->setItem(0, Column, Cell(QString()));
  for (int i = 0; i < Count; ++i) {
    const TMacro& M = FMacros[i];
    const QString Texts[kColumnCount] = {QString::number(i + 1), QString::fromStdString(M.Name),
                                         QString::fromStdString(M.Description), QString::fromStdString(M.Sequence)};
    for (int Column = 0; Column < kColumnCount; ++Column) sgMacros->setItem(i, Column, Cell(Texts[Column]));
  }
  // The old row is kept if it still exists, otherwise the nearest one is used: row 5 with 3 macros
  // becomes 2, and -1 (no current row) becomes 0. The minimum of one row keeps the upper bound
  // from falling below 0.
  sgMacros->setCurrentCell(std::clamp(Kept, 0, sgMacros->rowCount() - 1), 0);
}

// --- Running ---

void TMacroForm::Execute(const QString& MacroString) {
  if (OnMacroExecute) OnMacroExecute(MacroString.toStdString());
}

void TMacroForm::ExecuteRowAndClose() {
  // currentRow is -1 when no cell is current, so the first row is used then.
  const QTableWidgetItem* Name = sgMacros->item(std::max(0, sgMacros->currentRow()), kNameColumn);
  // What is handed on is the macro's name, not its sequence. The text is copied out first, and
  // Name is not touched after the handler returns, so the handler may refill the grid.
  Execute(Name ? Name->text() : QString());
  close();
}

void TMacroForm::bExecClick() { Execute(eMacro->text()); }

void TMacroForm::ShowPopupMenu(const QPoint& Pos) {
  const int Row = sgMacros->rowAt(Pos.y());
  // Below the last row rowAt gives -1 and the current row stays; right of the last column columnAt
  // gives -1 and column 0 is used.
  if (Row >= 0) sgMacros->setCurrentCell(Row, std::max(0, sgMacros->columnAt(Pos.x())));
  // Pos is relative to the viewport, not to the whole table with its header.
  PopupMenu1->popup(sgMacros->viewport()->mapToGlobal(Pos));
}

// --- Keys and closing ---

// Enter runs the selected row's macro wherever the focus is, the macro-string edit included:
// the edit's text runs only through "Exec".
bool TMacroForm::FormKeyDown(int Key, bool InGrid) {
  if (IsEnterKey(Key)) {
    if (!FMacros.empty())
      ExecuteRowAndClose();
    else if (InGrid)
      close();
    // Enter counts as handled even when there are no macros and the focus is outside the grid,
    // where it does nothing.
    return true;
  }
  if (Key == Qt::Key_Escape) {
    close();
    return true;
  }
  return false;
}

void TMacroForm::keyPressEvent(QKeyEvent* Event) {
  // Receives keys that the focused child left unhandled, for example from the button.
  if (!FormKeyDown(Event->key(), false)) QWidget::keyPressEvent(Event);
}

bool TMacroForm::eventFilter(QObject* Watched, QEvent* Event) {
  // Returning true stops the key from reaching the control; other keys return false and work there
  // as usual.
  if ((Watched == eMacro || Watched == sgMacros) && Event->type() == QEvent::KeyPress)
    return FormKeyDown(static_cast<QKeyEvent*>(Event)->key(), Watched == sgMacros);
  return QWidget::eventFilter(Watched, Event);
}

void TMacroForm::closeEvent(QCloseEvent* Event) {
  // Every way of closing passes through here, including the close after a macro runs, so placement
  // and widths are saved each time.
  SaveSettings();
  QWidget::closeEvent(Event);
}
