/*
 * Draws the times as a plot, serves the solves to a table view and runs the statistics window over
 * a TSolveStore. The window keeps just the copy that its last Reload took; a change goes to the
 * store through Try, which reloads whether it worked or not. Reload refills both boxes, reads the
 * solves of the current session and chosen puzzle, then hands the unassisted results to the
 * figures and the plot and the whole list to the table. FFilling marks where code, not the user,
 * alters the puzzle box, so that its signal starts no extra Reload.
 */
#include "ui/uStatsForm.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "files/uFileAccess.h"
#include "records/uSolveCsv.h"
#include "records/uSolveStore.h"

namespace {

// Stays at index 0 of the puzzle box, ahead of the names. Puzzle() recognises it by that index,
// not by its text, and returns an empty name for it.
const char* const kAllPuzzles = "All puzzles";
// The order is tied to the row numbers in ShowFigures: the averages start at row 5, so
// Stats.Averages must run ao5, ao12, ao50, ao100. A row added before them shifts those numbers.
// Figure() looks rows up by these same texts.
const QStringList kFigureRows = {"Solves", "Best", "Worst", "Mean", "Standard deviation", "ao5", "ao12", "ao50", "ao100"};

QString Text(const std::optional<TResultMs>& Ms, bool Average = false) {
  if (!Ms) return QString();
  return QString::fromStdString(Average ? FormatAverage(*Ms) : FormatTime(*Ms));
}

}  // namespace

// --- The plot ---

TTimesPlot::TTimesPlot(QWidget* Parent) : QWidget(Parent) {
  setMinimumHeight(120);
  // Qt no longer clears the background, so paintEvent has to fill the whole widget before it
  // draws.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTimesPlot::SetData(std::vector<TPlotPoint> Points) {
  FPoints = std::move(Points);
  // The scale leaves out DNFs, which are drawn along the top.
  FLow = 0;
  FHigh = 0;
  // Any marks that a first timed result has been seen; starting the minimum from 0 would pin FLow
  // there. Results of 9000, a DNF and 12000 give FLow 9000 and FHigh 12000.
  bool Any = false;
  for (const TPlotPoint& P : FPoints)
    if (P.Result != kDnf) {
      FLow = Any ? std::min(FLow, P.Result) : P.Result;
      FHigh = Any ? std::max(FHigh, P.Result) : P.Result;
      Any = true;
    }
  // Keeps the span above zero, as paintEvent divides by it: a lone 9000 is plotted on 9000 to
  // 10000, and DNFs alone on 0 to 1000.
  if (FHigh <= FLow) FHigh = FLow + 1000;
  update();
}

void TTimesPlot::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  Painter.fillRect(rect(), palette().base());
  const int Left = 48, Right = width() - 8, Top = 8, Bottom = height() - 18;
  Painter.setPen(palette().color(QPalette::Mid));
  Painter.drawRect(Left, Top, Right - Left, Bottom - Top);
  if (FPoints.empty() || Right - Left < 4 || Bottom - Top < 4) {
    Painter.setPen(palette().color(QPalette::Text));
    Painter.drawText(rect(), Qt::AlignCenter, "No solves yet");
    return;
  }
  const double Span = static_cast<double>(FHigh - FLow);
  // Pixel rows count downwards, so the height of a time is subtracted from Bottom. On a scale of
  // 9000 to 12000, 10500 lands halfway up; a DNF shares the top edge with the slowest time.
  auto Y = [&](TResultMs Ms) {
    if (Ms == kDnf) return static_cast<double>(Top);
    return Bottom - (static_cast<double>(Ms - FLow) / Span) * (Bottom - Top);
  };
  const size_t N = FPoints.size();
  const int Columns = Right - Left;
  // The points are spread over the full width, the first on the left edge and the last on the
  // right: five points over 400 pixels stand 100 apart. A single point is centred, which also
  // avoids dividing by N - 1 = 0.
  auto X = [&](size_t i) { return N == 1 ? (Left + Right) / 2.0 : Left + static_cast<double>(i) * Columns / (N - 1); };
  Painter.setPen(palette().color(QPalette::Text));
  Painter.drawText(QRect(0, Top - 6, Left - 4, 14), Qt::AlignRight, QString::fromStdString(FormatTime(FHigh)));
  Painter.drawText(QRect(0, Bottom - 8, Left - 4, 14), Qt::AlignRight, QString::fromStdString(FormatTime(FLow)));
  Painter.setClipRect(Left, Top - 2, Columns + 1, Bottom - Top + 4);

  // One line per series; past two points per pixel column only each column's low and high. Lines
  // are polylines with a pen of one device pixel: a wide or antialiased pen makes Qt stroke the
  // whole outline of a dense zigzag, which costs seconds for 100,000 solves.
  const bool Dense = N > static_cast<size_t>(2 * Columns);
  // Walks the points in runs, a single point normally or one pixel column when Dense, and reduces
  // each run to its lowest and highest value. Value picks the figure to plot and returns nothing
  // where there is none; a run without a value ends the current polyline, so gaps are not bridged.
  auto Series = [&](const QColor& Color, auto Value) {
    Painter.setPen(QPen(Color, Dense ? 0 : 1.5));
    Painter.setRenderHint(QPainter::Antialiasing, !Dense);
    QPolygonF Line;
    auto Flush = [&] {
      if (Line.size() > 1) Painter.drawPolyline(Line);
      Line.clear();
    };
    size_t i = 0;
    while (i < N) {
      size_t End = i + 1;
      if (Dense) {
        // With 100,000 points over 500 columns, points 0 to 199 fall in column 0 and point 200
        // opens column 1, so each run holds 200 points and the polyline gets at most 1000 corners.
        const int Column = static_cast<int>(static_cast<double>(i) * Columns / N);
        while (End < N && static_cast<int>(static_cast<double>(End) * Columns / N) == Column) ++End;
      }
      std::optional<TResultMs> Low, High;
      for (size_t k = i; k < End; ++k) {
        const std::optional<TResultMs> V = Value(FPoints[k]);
        if (!V) continue;
        Low = Low ? std::min(*Low, *V) : *V;
        High = High ? std::max(*High, *V) : *V;
      }
      if (!Low) {
        Flush();
      } else {
        const double x = Dense ? Left + static_cast<double>(i) * Columns / N : X(i);
        Line << QPointF(x, Y(*High));
        // A run with a spread adds a second corner at the same x, which draws the vertical stroke
        // from its high to its low; a run of one point never does.
        if (*Low != *High) Line << QPointF(x, Y(*Low));
      }
      i = End;
    }
    Flush();
  };
  // The results go first so that the average lines lie over them. Their DNFs are values, not gaps:
  // Y puts them on the top edge.
  Series(palette().color(QPalette::Mid), [](const TPlotPoint& P) { return std::optional<TResultMs>(P.Result); });
  Series(QColor(0, 120, 215), [](const TPlotPoint& P) { return P.Ao5; });
  Series(QColor(220, 90, 20), [](const TPlotPoint& P) { return P.Ao12; });
  Painter.setClipping(false);
  Painter.setPen(QColor(0, 120, 215));
  Painter.drawText(Left + 6, height() - 4, "ao5");
  Painter.setPen(QColor(220, 90, 20));
  Painter.drawText(Left + 40, height() - 4, "ao12");
}

// --- The table of solves ---

void TSolvesModel::SetSolves(std::vector<TSolve> Solves) {
  // The reset makes attached views drop their indexes and selection, so rows picked before a
  // Reload mean nothing after it.
  beginResetModel();
  FSolves = std::move(Solves);
  endResetModel();
}

// A valid Parent is a cell, and the cells of a flat table have no children.
int TSolvesModel::rowCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : static_cast<int>(FSolves.size());
}

int TSolvesModel::columnCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : ColCount; }

QVariant TSolvesModel::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid() || Index.row() >= rowCount()) return {};
  const TSolve& S = FSolves[static_cast<size_t>(Index.row())];
  if (Role == Qt::TextAlignmentRole && (Index.column() == ColNumber || Index.column() == ColTime || Index.column() == ColMoves))
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  if (Role == Qt::ToolTipRole && Index.column() == ColScramble) return QString::fromStdString(S.Scramble);
  if (Role != Qt::DisplayRole) return {};
  switch (Index.column()) {
    case ColNumber: return Index.row() + 1;
    // Turns the stored form into readable text: the T between date and time becomes a space and
    // the closing Z goes, as the column header already says UTC.
    case ColDate: return QString::fromStdString(S.Date).replace('T', ' ').remove('Z');
    case ColPuzzle: return QString::fromStdString(S.Puzzle);
    case ColTime:
      return QString::fromStdString(FormatResult(S.TimeMs, S.Penalty)) + (S.Assisted ? " (assisted)" : "");
    case ColMoves: return S.MoveCount;
    case ColScramble: return QString::fromStdString(S.Scramble);
    default: return {};
  }
}

QVariant TSolvesModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole) return {};
  // Indexed by column, so the texts must keep the order of the Col values used in data().
  static const char* const kNames[ColCount] = {"#", "Date (UTC)", "Puzzle", "Time", "Moves", "Scramble"};
  return Section >= 0 && Section < ColCount ? QVariant(kNames[Section]) : QVariant();
}

// --- The window ---

TStatsForm::TStatsForm(TSolveStore& Store, const QString& Puzzle, QWidget* Parent) : QDialog(Parent), FStore(Store) {
  setObjectName("StatsForm");
  setWindowTitle("Solve statistics");
  setSizeGripEnabled(true);
  resize(820, 640);
  ShowProblem = [this](const QString& Message) { QMessageBox::warning(this, "Solve statistics", Message); };
  AskText = [this](const QString& Question, const QString& Text) {
    bool Ok = false;
    const QString Answer = QInputDialog::getText(this, "Solve statistics", Question, QLineEdit::Normal, Text, &Ok);
    return Ok ? Answer : QString();
  };
  // No is the default button, so a stray Enter deletes nothing.
  Confirm = [this](const QString& Question) {
    return QMessageBox::question(this, "Solve statistics", Question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
  };
  // The dialogs start in the user's documents (or where the last file was), never in the
  // program's folders: a dialog looking at the records' own files opens them to tell their type,
  // and that must not happen to the database while the program uses it.
  AskCsvFile = [this](bool Save) {
    const QString Folder = FLastFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                                 : FLastFolder;
    const QString File =
        Save ? QFileDialog::getSaveFileName(this, "Export the session", Folder + "/solves.csv", "CSV files (*.csv)")
             : QFileDialog::getOpenFileName(this, "Import solves", Folder, "CSV files (*.csv);;All files (*)");
    if (!File.isEmpty()) FLastFolder = QFileInfo(File).absolutePath();
    return File;
  };

  auto* Column = new QVBoxLayout(this);
  auto* Top = new QHBoxLayout;
  Top->addWidget(new QLabel("Session:", this));
  FSession = new QComboBox(this);
  FSession->setMinimumWidth(140);
  Top->addWidget(FSession);
  auto* NewButton = new QPushButton("New...", this);
  auto* RenameButton = new QPushButton("Rename...", this);
  auto* DeleteButton = new QPushButton("Delete", this);
  Top->addWidget(NewButton);
  Top->addWidget(RenameButton);
  Top->addWidget(DeleteButton);
  Top->addSpacing(16);
  Top->addWidget(new QLabel("Puzzle:", this));
  FPuzzle = new QComboBox(this);
  FPuzzle->setMinimumWidth(180);
  FPuzzle->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  Top->addWidget(FPuzzle, 1);
  Column->addLayout(Top);

  auto* Split = new QSplitter(Qt::Vertical, this);
  auto* Upper = new QWidget(Split);
  auto* UpperRow = new QHBoxLayout(Upper);
  UpperRow->setContentsMargins(0, 0, 0, 0);
  FFigures = new QTableWidget(kFigureRows.size(), 2, Upper);
  FFigures->setHorizontalHeaderLabels({"Current", "Best"});
  FFigures->setVerticalHeaderLabels(kFigureRows);
  FFigures->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FFigures->setSelectionMode(QAbstractItemView::NoSelection);
  FFigures->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  FFigures->horizontalHeader()->setDefaultSectionSize(80);
  FFigures->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  for (int r = 0; r < FFigures->rowCount(); ++r)
    for (int c = 0; c < 2; ++c) {
      auto* Item = new QTableWidgetItem;
      Item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      FFigures->setItem(r, c, Item);
    }
  // Every figure in sight: the table takes the size of all its rows and columns, never scrolls.
  FFigures->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FFigures->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FFigures->horizontalHeader()->setDefaultSectionSize(80);
  for (int c = 0; c < 2; ++c) FFigures->setColumnWidth(c, 80);
  FFigures->setFixedSize(FFigures->verticalHeader()->sizeHint().width() + 2 * 80 + 2 * FFigures->frameWidth() + 4,
                         FFigures->horizontalHeader()->sizeHint().height() +
                             FFigures->rowCount() * FFigures->verticalHeader()->defaultSectionSize() +
                             2 * FFigures->frameWidth() + 4);
  UpperRow->addWidget(FFigures);
  FPlot = new TTimesPlot(Upper);
  UpperRow->addWidget(FPlot, 1);

  FModel = new TSolvesModel(this);
  FSolvesView = new QTableView(Split);
  FSolvesView->setModel(FModel);
  FSolvesView->setSelectionBehavior(QAbstractItemView::SelectRows);
  FSolvesView->setContextMenuPolicy(Qt::CustomContextMenu);
  FSolvesView->verticalHeader()->hide();
  // Fixed row heights and column widths: a table of 100,000 solves never measures its rows.
  FSolvesView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  FSolvesView->verticalHeader()->setDefaultSectionSize(FSolvesView->fontMetrics().height() + 6);
  FSolvesView->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  FSolvesView->horizontalHeader()->setStretchLastSection(true);
  const int Widths[] = {56, 140, 180, 80, 56};
  for (int i = 0; i < 5; ++i) FSolvesView->setColumnWidth(i, Widths[i]);
  Split->addWidget(Upper);
  Split->addWidget(FSolvesView);
  Split->setStretchFactor(1, 1);
  Split->setCollapsible(0, false);
  Column->addWidget(Split, 1);

  FStoreNote = new QLabel(this);
  FStoreNote->setWordWrap(true);
  FStoreNote->hide();
  Column->addWidget(FStoreNote);
  FNote = new QLabel(this);
  FNote->setObjectName("StatsNote");
  FNote->setWordWrap(true);
  FNote->hide();
  Column->addWidget(FNote);

  auto* Bottom = new QHBoxLayout;
  auto* PlusTwo = new QPushButton("+2", this);
  auto* Dnf = new QPushButton("DNF", this);
  auto* NoPenalty = new QPushButton("No penalty", this);
  auto* DeleteSolve = new QPushButton("Delete solve", this);
  auto* Replay = new QPushButton("Replay", this);
  for (QPushButton* B : {PlusTwo, Dnf, NoPenalty, DeleteSolve, Replay}) {
    // Push buttons in a QDialog are auto-default, so Enter could otherwise press one of these and
    // alter a solve.
    B->setAutoDefault(false);
    Bottom->addWidget(B);
  }
  Bottom->addStretch(1);
  auto* Import = new QPushButton("Import CSV...", this);
  auto* Export = new QPushButton("Export CSV...", this);
  auto* Close = new QPushButton("Close", this);
  for (QPushButton* B : {Import, Export, Close}) {
    B->setAutoDefault(false);
    Bottom->addWidget(B);
  }
  Column->addLayout(Bottom);

  // activated fires on a user's choice alone, not when FillSessions clears and refills the box, so
  // this needs no FFilling guard.
  connect(FSession, &QComboBox::activated, this, [this](int Index) { SwitchSession(FSession->itemText(Index)); });
  // currentIndexChanged fires for changes by code as well; without the guard, FillPuzzles would
  // start another Reload from inside Reload.
  connect(FPuzzle, &QComboBox::currentIndexChanged, this, [this] {
    if (!FFilling) Reload();
  });
  connect(NewButton, &QPushButton::clicked, this, [this] {
    const QString Name = AskText("Name of the new session:", QString());
    if (!Name.isEmpty()) NewSession(Name);
  });
  connect(RenameButton, &QPushButton::clicked, this, [this] {
    const QString Name = AskText("New name of the session:", FSession->currentText());
    if (!Name.isEmpty() && Name != FSession->currentText()) RenameSession(Name);
  });
  connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteSession(); });
  connect(PlusTwo, &QPushButton::clicked, this, [this] { SetPenalty(SelectedRows(), TPenalty::PlusTwo); });
  connect(Dnf, &QPushButton::clicked, this, [this] { SetPenalty(SelectedRows(), TPenalty::Dnf); });
  connect(NoPenalty, &QPushButton::clicked, this, [this] { SetPenalty(SelectedRows(), TPenalty::None); });
  connect(DeleteSolve, &QPushButton::clicked, this, [this] { DeleteSolves(SelectedRows()); });
  connect(Replay, &QPushButton::clicked, this, [this] { ReplaySelected(); });
  connect(FSolvesView, &QTableView::doubleClicked, this, [this] { ReplaySelected(); });
  connect(FSolvesView, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) { ContextMenu(At); });
  connect(Import, &QPushButton::clicked, this, [this] {
    const QString File = AskCsvFile(false);
    if (!File.isEmpty()) ImportCsv(File);
  });
  connect(Export, &QPushButton::clicked, this, [this] {
    const QString File = AskCsvFile(true);
    if (!File.isEmpty()) ExportCsv(File);
  });
  connect(Close, &QPushButton::clicked, this, &QDialog::close);

  // Filled silently, then loaded once. The last entry is the given puzzle, or the one for all
  // puzzles when none was given.
  FFilling = true;
  FPuzzle->addItem(kAllPuzzles);
  if (!Puzzle.isEmpty()) FPuzzle->addItem(Puzzle);
  FPuzzle->setCurrentIndex(FPuzzle->count() - 1);
  FFilling = false;
  Reload();
}

QString TStatsForm::Puzzle() const {
  return FPuzzle->currentIndex() <= 0 ? QString() : FPuzzle->currentText();
}

// Each path ends in a single Reload: setCurrentIndex triggers it through the signal, but emits
// nothing when the index is already current, so that case reloads directly. A name the box lacks
// is added, which lets a puzzle without solves be shown.
void TStatsForm::SetPuzzle(const QString& Puzzle) {
  int Index = Puzzle.isEmpty() ? 0 : FPuzzle->findText(Puzzle);
  if (Index < 0) {
    FFilling = true;
    FPuzzle->addItem(Puzzle);
    FFilling = false;
    Index = FPuzzle->count() - 1;
  }
  if (Index == FPuzzle->currentIndex())
    Reload();
  else
    FPuzzle->setCurrentIndex(Index);
}

void TStatsForm::FillSessions() {
  FSession->clear();
  for (const TSessionInfo& S : FStore.Sessions())
    FSession->addItem(QString("%1").arg(QString::fromStdString(S.Name)), QString::fromStdString(S.Name));
  FSession->setCurrentIndex(FSession->findData(QString::fromStdString(FStore.CurrentSession())));
}

void TStatsForm::FillPuzzles() {
  // The puzzles of the session, and the one shown even when it has no solve there (yet).
  const QString Shown = Puzzle();
  QStringList Names;
  for (const std::string& Name : FStore.PuzzleNames(FStore.CurrentSession())) Names << QString::fromStdString(Name);
  if (!Shown.isEmpty() && !Names.contains(Shown)) Names << Shown;
  Names.sort(Qt::CaseInsensitive);
  // Shown was read before this point because clear() wipes the choice that Puzzle() reads. The
  // names are sorted before they join the box, so the entry for all puzzles keeps index 0.
  FFilling = true;
  FPuzzle->clear();
  FPuzzle->addItem(kAllPuzzles);
  FPuzzle->addItems(Names);
  FPuzzle->setCurrentIndex(Shown.isEmpty() ? 0 : FPuzzle->findText(Shown));
  FFilling = false;
}

// The boxes come first, because the filter reads the puzzle back from the box. Results has to be
// built before Solves is moved into the model. Ten solves with two assisted give ten table rows
// but eight results in the figures and the plot.
void TStatsForm::Reload() {
  FillSessions();
  FillPuzzles();
  TSolveFilter Filter;
  Filter.Session = FStore.CurrentSession();
  Filter.Puzzle = Puzzle().toStdString();
  std::vector<TSolve> Solves = FStore.Solves(Filter);
  std::vector<TResultMs> Results;
  Results.reserve(Solves.size());
  // Solves made with the program's help are listed, never counted.
  for (const TSolve& S : Solves)
    if (!S.Assisted) Results.push_back(ResultOf(S));
  ShowFigures(ComputeStats(Results));
  FPlot->SetData(PlotData(Results));
  FModel->SetSolves(std::move(Solves));
  if (FModel->rowCount() > 0) FSolvesView->scrollToBottom();
  const QString Problem = QString::fromStdString(FStore.Problem());
  FStoreNote->setText(Problem.isEmpty() ? QString()
                                        : "The solve records cannot be written now; new solves are kept until they "
                                          "can be: " + Problem);
  FStoreNote->setVisible(!Problem.isEmpty());
}

void TStatsForm::ShowFigures(const TSolveStats& Stats) {
  auto Set = [this](int Row, int Col, const QString& Text) { FFigures->item(Row, Col)->setText(Text); };
  // DNFs are named only when there are some: a Count of 12 with 2 Dnfs reads "12 (2 DNF)", and
  // without them just "12".
  Set(0, 0, Stats.Dnfs ? QString("%1 (%2 DNF)").arg(Stats.Count).arg(Stats.Dnfs) : QString::number(Stats.Count));
  Set(0, 1, QString());
  Set(1, 0, QString());
  Set(1, 1, Text(Stats.Best));
  Set(2, 0, QString());
  Set(2, 1, Text(Stats.Worst));
  Set(3, 0, Text(Stats.Mean, true));
  Set(3, 1, QString());
  // Milliseconds to seconds: 1234 is shown as 1.23.
  Set(4, 0, Stats.StdDev ? QString::number(*Stats.StdDev / 1000.0, 'f', 2) : QString());
  Set(4, 1, QString());
  for (size_t i = 0; i < Stats.Averages.size(); ++i) {
    Set(5 + static_cast<int>(i), 0, Text(Stats.Averages[i].Current, true));
    Set(5 + static_cast<int>(i), 1, Text(Stats.Averages[i].Best, true));
  }
}

QString TStatsForm::Figure(const QString& Row, int Column) const {
  const int r = kFigureRows.indexOf(Row);
  return r < 0 || Column < 0 || Column > 1 ? QString() : FFigures->item(r, Column)->text();
}

// The common path for changes to the store. An exception derived from std::exception is shown and
// turned into false. The window reloads in both cases, since a change made of several store calls
// may have got part of the way before it failed. Reload itself runs outside the try, so its own
// exceptions go on to the caller.
bool TStatsForm::Try(const std::function<void()>& Change) {
  try {
    Change();
  } catch (const std::exception& E) {
    ShowProblem(QString::fromStdString(E.what()));
    Reload();
    return false;
  }
  Reload();
  return true;
}

bool TStatsForm::NewSession(const QString& Name) { return Try([&] { FStore.NewSession(Name.toStdString()); }); }

bool TStatsForm::RenameSession(const QString& NewName) {
  const std::string Old = FStore.CurrentSession();
  return Try([&] { FStore.RenameSession(Old, NewName.toStdString()); });
}

bool TStatsForm::SwitchSession(const QString& Name) {
  if (Name.toStdString() == FStore.CurrentSession()) return true;
  return Try([&] { FStore.SwitchSession(Name.toStdString()); });
}

bool TStatsForm::DeleteSession() {
  const std::string Name = FStore.CurrentSession();
  int Count = 0;
  // Taken from the store for the whole session; the table may be narrowed to one puzzle and would
  // then give too small a number.
  for (const TSessionInfo& S : FStore.Sessions())
    if (S.Name == Name) Count = S.Solves;
  if (!Confirm(QString("Delete the session \"%1\" and its %2 solves?").arg(QString::fromStdString(Name)).arg(Count)))
    return false;
  return Try([&] { FStore.DeleteSession(Name); });
}

QString TStatsForm::NoteText() const { return FNote->text(); }

// Reload leaves FNote alone and writes only FStoreNote, so the outcome of an import or export
// stays readable after the table refreshes.
void TStatsForm::SetNote(const QString& Text) {
  FNote->setText(Text);
  FNote->setVisible(!Text.isEmpty());
}

bool TStatsForm::ExportCsv(const QString& FileName) {
  TSolveFilter Filter;
  // The puzzle box is not consulted: its choice narrows the table but not the export.
  Filter.Session = FStore.CurrentSession();
  // The CSV is the record of timed solves: the assisted ones are left out, and the note says so.
  const std::vector<TSolve> Solves = FStore.Solves(Filter, true);
  const std::string Text = WriteSolvesCsv(Solves);
  // Written aside and renamed, so a failed export never leaves half a file in place of a good one.
  QSaveFile File(FileName);
  // The steps run in order and stop at the first failure; a QSaveFile destroyed without a commit()
  // discards what it wrote.
  if (!File.open(QIODevice::WriteOnly) || File.write(Text.data(), static_cast<qint64>(Text.size())) < 0 ||
      !File.commit()) {
    ShowProblem(QString("%1: %2").arg(FileName, File.errorString()));
    return false;
  }
  SetNote(QString::fromStdString(CsvExportSummary(CountCsvExport(Solves), FileName.toStdString())) + ".");
  return true;
}

// The file is read a row at a time as the rows are written, in one transaction: a file of any
// size takes little memory, the progress shows, Cancel stops it, and a bad row or Cancel adds
// nothing at all.
bool TStatsForm::ImportCsv(const QString& FileName) {
  TCsvInputFile Input;
  if (const int Error = Input.Open(FileName.toStdString())) {
    ShowProblem(QString("%1: cannot be read: %2").arg(FileName, QString::fromStdString(FileErrorText(Error))));
    return false;
  }
  QProgressDialog Progress(QString("Importing %1...").arg(QFileInfo(FileName).fileName()), "Cancel", 0, 1000, this);
  Progress.setObjectName("ImportProgress");
  Progress.setWindowTitle("Solve statistics");
  // Modal while it shows, so nothing else in the window changes the records meanwhile.
  Progress.setWindowModality(Qt::WindowModal);
  Progress.setMinimumDuration(400);
  Progress.setValue(0);
  // At least 1, so an empty file does not lead to a division by zero below.
  const double Size = std::max<double>(1, static_cast<double>(Input.Size()));
  TImportResult Result;
  bool Cancelled = false;
  // Import pulls the solves one by one through the first function and asks the second whether to
  // go on; false there stops it. An exception from the reader or the store ends in Try, whereas
  // Cancel comes back normally in Result, so Ok is true then and Cancelled has to be checked
  // apart.
  const bool Ok = Try([&] {
    TSolvesCsvReader Reader(Input.Stream(), FileName.toStdString());
    Result = FStore.Import([&](TSolve& S) { return Reader.Next(S); },
                           [&] {
                             // Scaled to 0 to 1000: 5,000 of 20,000 bytes give 250. The cap of 999
                             // matters because QProgressDialog resets and hides itself at its
                             // maximum, while the import may still be at work.
                             Progress.setValue(static_cast<int>(std::min(999.0, Reader.BytesRead() / Size * 1000)));
                             if (OnImportBatch) OnImportBatch();
                             return !Progress.wasCanceled();
                           });
    Cancelled = Result.Cancelled;
  });
  Progress.reset();
  if (!Ok) return false;
  if (Cancelled) {
    SetNote(QString("Import of %1 cancelled; nothing was added.").arg(FileName));
    return false;
  }
  QString Note = QString("%1: %2 %3 added").arg(FileName).arg(Result.Added).arg(Result.Added == 1 ? "solve" : "solves");
  if (Result.Skipped > 0) Note += QString(", %1 already recorded and skipped").arg(Result.Skipped);
  SetNote(Note + ".");
  return true;
}

// The selection need not come in table order, so the rows are sorted; the front one is then the
// topmost, which is the one ReplaySelected takes.
std::vector<int> TStatsForm::SelectedRows() const {
  std::vector<int> Rows;
  for (const QModelIndex& Index : FSolvesView->selectionModel()->selectedRows()) Rows.push_back(Index.row());
  std::sort(Rows.begin(), Rows.end());
  return Rows;
}

// The store knows a solve by Id, not by row, so the rows are translated first; at() throws for a
// row beyond the table, before anything has been changed. The Ids are then handled one at a time,
// and a failure skips the remaining ones.
bool TStatsForm::SetPenalty(const std::vector<int>& Rows, TPenalty Penalty) {
  if (Rows.empty()) return false;
  std::vector<int64_t> Ids;
  for (int Row : Rows) Ids.push_back(FModel->Solves().at(static_cast<size_t>(Row)).Id);
  return Try([&] {
    for (int64_t Id : Ids) FStore.SetPenalty(Id, Penalty);
  });
}

bool TStatsForm::DeleteSolves(const std::vector<int>& Rows) {
  if (Rows.empty()) return false;
  // Row 4 is named as solve 5, matching the # column, which counts from 1.
  const QString Question = Rows.size() == 1 ? QString("Delete solve %1?").arg(Rows.front() + 1)
                                            : QString("Delete the %1 selected solves?").arg(Rows.size());
  if (!Confirm(Question)) return false;
  std::vector<int64_t> Ids;
  for (int Row : Rows) Ids.push_back(FModel->Solves().at(static_cast<size_t>(Row)).Id);
  return Try([&] {
    for (int64_t Id : Ids) FStore.DeleteSolve(Id);
  });
}

void TStatsForm::ReplaySelected() {
  const std::vector<int> Rows = SelectedRows();
  if (Rows.empty() || !OnReplay) return;
  // A copy, so that its moves can be filled in without touching the model. They are fetched here,
  // for this one solve, when a replay is asked for.
  TSolve Solve = FModel->Solves().at(static_cast<size_t>(Rows.front()));
  Solve.Moves = FStore.Moves(Solve.Id);
  OnReplay(Solve);
}

void TStatsForm::ContextMenu(const QPoint& At) {
  if (SelectedRows().empty()) return;
  QMenu Menu(this);
  Menu.addAction("Replay", this, [this] { ReplaySelected(); });
  Menu.addSeparator();
  Menu.addAction("+2", this, [this] { SetPenalty(SelectedRows(), TPenalty::PlusTwo); });
  Menu.addAction("DNF", this, [this] { SetPenalty(SelectedRows(), TPenalty::Dnf); });
  Menu.addAction("No penalty", this, [this] { SetPenalty(SelectedRows(), TPenalty::None); });
  Menu.addSeparator();
  Menu.addAction("Delete", this, [this] { DeleteSolves(SelectedRows()); });
  // A scroll area reports At in the coordinates of its viewport, hence the mapping through
  // viewport(). exec returns once the menu has closed, so Menu can live on the stack.
  Menu.exec(FSolvesView->viewport()->mapToGlobal(At));
}
