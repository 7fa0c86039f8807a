// The library window: its controls, the grid kept in step with the filtered library, sorting,
// opening, the keys, its settings and the shell actions of its context menu.
#include "ui/uLibraryForm.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "files/uTags.h"
#include "geometry/uUtils.h"
#include "ui/uMainForm.h"
#include "ui/uTagFacets.h"
#include "ui/uThumbnailCache.h"
#include "ui/uThumbnailRenderer.h"
#include "ui/uToolWindowSettings.h"

namespace {

// The column order is shared by the headers, the widths, SortModeOfColumn, kAliasesColumn and the
// Texts array in RefreshLibrary. A column that is added or moved must change in all of them.
constexpr int kColumnCount = 11;
const char* const kHeaders[kColumnCount] = {"No",         "Name",  "Class", "Menu",    "File", "Inventor",
                                             "Programmer", "Added", "Links", "Aliases", "Tags"};
constexpr int kInitialWidths[kColumnCount] = {30, 200, 100, 250, 550, 150, 150, 100, 50, 50, 300};
constexpr int kAliasesColumn = 9;
constexpr int kFilterWidth = 121;

// The sort mode of a header click; -1 for the columns that do not sort.
int SortModeOfColumn(int Column) {
  switch (Column) {
    case 1: return SORT_BY_NAME;
    case 2: return SORT_BY_CLASS;
    case 3: return SORT_BY_MENU;
    case 4: return SORT_BY_FILE;
    case 5: return SORT_BY_INVERTOR;
    case 6: return SORT_BY_PROGRAMMER;
    case 7: return SORT_BY_ADDED;
    default: return -1;
  }
}

// Searches SortModeOfColumn backwards, so the two cannot drift apart. The aliases mode needs its
// own line: the library can be sorted that way, but a click on that header does not ask for it.
// The result is -1 when no column stands for the mode.
int ColumnOfSortMode(int Mode) {
  if (Mode == SORT_BY_ALIASES) return kAliasesColumn;
  for (int Column = 0; Column < kColumnCount; ++Column)
    if (SortModeOfColumn(Column) == Mode) return Column;
  return -1;
}

QString LinksText(const std::string& Link) {
  if (Link.empty()) return QString();
  return Link.find(';') == std::string::npos ? QStringLiteral("link") : QStringLiteral("links");
}

QString Q(const std::string& S) { return QString::fromStdString(S); }

// The flags leave out editing and dragging. The table takes ownership of the cell once it is set.
QTableWidgetItem* Cell(const QString& Text) {
  auto* Item = new QTableWidgetItem(Text);
  Item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return Item;
}

bool IsEnterKey(int Key) { return Key == Qt::Key_Return || Key == Qt::Key_Enter; }

}  // namespace

QStringList EditorCommand(const QString& FileName) {
  for (const char* Variable : {"VISUAL", "EDITOR"}) {
    QStringList Command = QProcess::splitCommand(qEnvironmentVariable(Variable).trimmed());
    // An unset or blank variable splits into an empty list, so the next variable gets its turn.
    if (Command.isEmpty() || Command.first().isEmpty()) continue;
    Command << FileName;
    return Command;
  }
  return {QStringLiteral("xdg-open"), FileName};
}

QStringList WebAddresses(const std::string& Link) {
  QStringList Addresses;
  std::string Rest = TUtils::Trim(Link);
  // Parse takes the piece before the next ";" off Rest, which is what brings the loop to its end.
  while (!Rest.empty()) {
    QString Piece = Q(TUtils::Trim(TUtils::Parse(Rest, ";")));
    if (Piece.startsWith("www.", Qt::CaseInsensitive)) Piece.prepend("http://");
    const QUrl Url(Piece, QUrl::StrictMode);
    const QString Scheme = Url.scheme().toLower();
    // Only web schemes pass: these texts go to xdg-open, which would hand another scheme to
    // whatever program is registered for it.
    if (Url.isValid() && (Scheme == "http" || Scheme == "https") && !Url.host().isEmpty()) Addresses << Piece;
  }
  return Addresses;
}

// The order of the steps matters. The controls must exist before the settings are applied to them,
// and the saved sort mode must reach the library before the last line fills the grid.
TLibraryForm::TLibraryForm(TMainForm& Main, QWidget* Parent) : QWidget(Parent, Qt::Window), FMain(Main) {
  StartProgram = [](const QString& Program, const QStringList& Arguments) {
    return QProcess::startDetached(Program, Arguments);
  };
  setWindowTitle("Library");
  resize(760, 404);
  BuildControls();
  BuildPopupMenu();
  PreparePictures();
  LoadSettings();
  if (GlobalLibrary) {
    FFacets->SetEntries(*GlobalLibrary);
    // Nothing is ticked yet: no choices of an earlier window narrow the program's library.
    GlobalLibrary->SetTagFilter(FFacets->Choices());
  }
  // Called by hand because no textChanged signal has come yet. It gives the library this edit's
  // text as its filter and fills the grid for the first time.
  eFilterChange(eFilter->text());
}

// Defined here, where the cache and renderer types are complete; the header only declares them,
// and their unique_ptr members could not be destroyed there.
TLibraryForm::~TLibraryForm() = default;

// --- Building ---

void TLibraryForm::BuildControls() {
  auto* Column = new QVBoxLayout(this);
  Column->setContentsMargins(4, 4, 4, 4);
  Column->setSpacing(4);
  auto* FilterRow = new QHBoxLayout;
  auto* Label1 = new QLabel("Filter", this);
  eFilter = new QLineEdit(this);
  eFilter->setFixedWidth(kFilterWidth);
  Label1->setBuddy(eFilter);
  bClearFilter = new QPushButton("X", this);
  bClearFilter->setToolTip("Clear the filter");
  bClearFilter->setFixedWidth(eFilter->sizeHint().height());
  FilterRow->addWidget(Label1);
  FilterRow->addWidget(eFilter);
  FilterRow->addWidget(bClearFilter);
  FFacets = new TTagFacets(this);
  FilterRow->addWidget(FFacets);
  FilterRow->addStretch(1);
  pbPictures = new QProgressBar(this);
  pbPictures->setFormat("Pictures %v of %m");
  // Stays hidden until the renderer reports progress with work left to do.
  pbPictures->hide();
  FilterRow->addWidget(pbPictures);
  bPictures = new QPushButton("Pictures", this);
  bPictures->setCheckable(true);
  bPictures->setToolTip("Show pictures of the puzzles instead of the table");
  FilterRow->addWidget(bPictures);
  Column->addLayout(FilterRow);
  // The table is added first and so is the page shown at the start; BuildPictures adds the second
  // page and therefore needs this stack to exist.
  FViews = new QStackedWidget(this);
  Column->addWidget(FViews, 1);

  sgLibrary = new QTableWidget(1, kColumnCount, this);
  for (int i = 0; i < kColumnCount; ++i) {
    sgLibrary->setHorizontalHeaderItem(i, new QTableWidgetItem(kHeaders[i]));
    sgLibrary->setColumnWidth(i, kInitialWidths[i]);
  }
  sgLibrary->verticalHeader()->hide();
  sgLibrary->verticalHeader()->setDefaultSectionSize(sgLibrary->fontMetrics().height() + 6);
  sgLibrary->setSelectionBehavior(QAbstractItemView::SelectRows);
  sgLibrary->setSelectionMode(QAbstractItemView::SingleSelection);
  sgLibrary->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgLibrary->setWordWrap(false);
  sgLibrary->setContextMenuPolicy(Qt::CustomContextMenu);
  QHeaderView* Header = sgLibrary->horizontalHeader();
  Header->setSectionsClickable(true);
  Header->setSectionResizeMode(QHeaderView::Interactive);
  Header->setHighlightSections(false);
  Header->setStretchLastSection(false);
  FViews->addWidget(sgLibrary);
  BuildPictures();

  connect(eFilter, &QLineEdit::textChanged, this, &TLibraryForm::eFilterChange);
  connect(bClearFilter, &QPushButton::clicked, this, &TLibraryForm::bClearFilterClick);
  connect(Header, &QHeaderView::sectionClicked, this, &TLibraryForm::sgLibraryFixedCellClick);
  // The lambda drops the row and column of the signal: the double click has already made that row
  // the current one.
  connect(sgLibrary, &QTableWidget::cellDoubleClicked, this, [this] { sgLibraryDblClick(); });
  connect(sgLibrary, &QWidget::customContextMenuRequested, this, &TLibraryForm::ShowPopupMenu);
  connect(bPictures, &QPushButton::toggled, this, &TLibraryForm::ShowPictures);
  connect(FFacets, &TTagFacets::Changed, this, &TLibraryForm::FacetsChange);
  // Enter and Escape act the same wherever the focus is.
  eFilter->installEventFilter(this);
  sgLibrary->installEventFilter(this);
}

void TLibraryForm::BuildPopupMenu() {
  PopupMenu1 = new QMenu(this);
  // Ties a caption to a member function, so each item is one line below.
  auto Add = [this](const QString& Caption, void (TLibraryForm::*Slot)()) {
    QAction* A = PopupMenu1->addAction(Caption);
    connect(A, &QAction::triggered, this, Slot);
    return A;
  };
  miCopyName = Add("Copy name", &TLibraryForm::miCopyNameClick);
  miCopyPath = Add("Copy path", &TLibraryForm::miCopyPathClick);
  miOpenFolder = Add("Open in file manager", &TLibraryForm::miOpenFolderClick);
  miOpenXml = Add("Open Xml", &TLibraryForm::miOpenXmlClick);
  miOpenInEditor = Add("Open Xml with text editor", &TLibraryForm::miOpenInEditorClick);
  miOpenLink = Add("Open link with browser", &TLibraryForm::miOpenLinkClick);
  // The table and the picture grid open this same menu, so hooking its opening covers both.
  connect(PopupMenu1, &QMenu::aboutToShow, this, &TLibraryForm::UpdateMenuStates);
}

// --- Settings ---

void TLibraryForm::LoadSettings() {
  QSettings Ini(FMain.SettingsFileName(), QSettings::IniFormat);
  Ini.beginGroup(kSection);
  LoadToolWindowSettings(Ini, *this, *sgLibrary);
  // Sorting comes before the indicator, which reads the mode back from the library. Without a
  // saved value the list is sorted by menu.
  if (GlobalLibrary) GlobalLibrary->Sort(static_cast<TSortType>(Ini.value("SortMode", int(SORT_BY_MENU)).toInt()));
  ShowSortIndicator();
  // Only the choice is read here: the pictures are looked for when the window is shown.
  const QSignalBlocker Block(bPictures);
  bPictures->setChecked(Ini.value("ShowPictures", false).toBool());
}

void TLibraryForm::SaveSettings() {
  QSettings Ini(FMain.SettingsFileName(), QSettings::IniFormat);
  Ini.beginGroup(kSection);
  SaveToolWindowSettings(Ini, *this, *sgLibrary);
  // The mode is read from the library, not from the header, whose arrow may be hidden or moved by
  // a click.
  if (GlobalLibrary) Ini.setValue("SortMode", static_cast<int>(GlobalLibrary->SortMode()));
  Ini.setValue("ShowPictures", bPictures->isChecked());
  Ini.endGroup();
  Ini.sync();
}

// --- The list ---

void TLibraryForm::RefreshLibrary() {
  const int Count = GlobalLibrary ? GlobalLibrary->FilteredCount() : 0;
  // This is a row number, not an entry: after filtering or sorting, the same row may show another
  // puzzle. The callers here run FocusCurrent afterwards, which moves to the puzzle shown if it is
  // listed.
  const int Kept = sgLibrary->currentRow();
  const QSignalBlocker Block(sgLibrary);
  sgLibrary->clearContents();
  // An empty list still shows one (empty) row under the header.
  sgLibrary->setRowCount(std::max(Count, 1));
  // The filler row gets real cells, and it becomes the current row although no entry stands behind
  // it.
  if (Count == 0)
    for (int Column = 0; Column < kColumnCount; ++Column) sgLibrary->setItem(0, Column, Cell(QString()));
  for (int i = 0; i < Count; ++i) {
    const TLibraryItem& Item = *GlobalLibrary->GetFiltered(i);
    // The texts follow the order of kHeaders. The first is the position in the filtered list, so
    // it changes with the filter and the sorting.
    const QString Texts[kColumnCount] = {QString::number(i + 1), Q(Item.Name),       Q(Item.ClassName()),
                                         Q(Item.MenuString),     Q(Item.FileName),   Q(Item.Inventor),
                                         Q(Item.Programmer),     Q(Item.Added),      LinksText(Item.Link),
                                         Q(Item.Aliases),        Q(TTags::Join(Item.Tags))};
    for (int Column = 0; Column < kColumnCount; ++Column) sgLibrary->setItem(i, Column, Cell(Texts[Column]));
  }
  // With 3 rows left, a kept row 7 becomes 2, and -1 (nothing selected) becomes 0. There is at
  // least one row, so the range is valid.
  sgLibrary->setCurrentCell(std::clamp(Kept, 0, sgLibrary->rowCount() - 1), 0);
  // The new cells carry no highlight, so there is no old row for MarkCurrentRow to clear.
  FMarkedRow = -1;
  MarkCurrentRow();
  // Comes last because RefreshPictures takes its selection from the table's current row.
  if (PicturesShown()) RefreshPictures();
}

// Table rows, pictures and positions in the filtered list share one numbering, so this result
// serves both views. It holds only until the list is filtered or sorted again.
int TLibraryForm::CurrentRow() const {
  if (!GlobalLibrary || !FMain.CurrentPuzzle) return -1;
  return GlobalLibrary->FindPuzzleInFiltered(*FMain.CurrentPuzzle);
}

// The puzzle shown keeps its highlight even when another row is selected.
void TLibraryForm::MarkCurrentRow() {
  const int Row = CurrentRow();
  // The range is checked because the table may have shrunk since the row was marked.
  if (FMarkedRow >= 0 && FMarkedRow < sgLibrary->rowCount() && FMarkedRow != Row)
    for (int Column = 0; Column < kColumnCount; ++Column)
      if (QTableWidgetItem* Item = sgLibrary->item(FMarkedRow, Column)) {
        // An empty value removes the colour altogether, so the cell follows the palette again
        // instead of keeping a fixed one.
        Item->setData(Qt::BackgroundRole, QVariant());
        Item->setData(Qt::ForegroundRole, QVariant());
      }
  FMarkedRow = Row;
  if (Row < 0 || Row >= sgLibrary->rowCount()) return;
  for (int Column = 0; Column < kColumnCount; ++Column)
    if (QTableWidgetItem* Item = sgLibrary->item(Row, Column)) {
      // The Active group is named so that the mark keeps its colour while another window has the
      // focus.
      Item->setBackground(palette().brush(QPalette::Active, QPalette::Highlight));
      Item->setForeground(palette().brush(QPalette::Active, QPalette::HighlightedText));
    }
}

void TLibraryForm::FocusCurrent() {
  MarkCurrentRow();
  if (PicturesShown()) MarkCurrentPicture();
  // When the puzzle shown is filtered out, the selection stays where it is.
  const int Row = CurrentRow();
  if (Row >= 0) {
    // The row before it stays in sight too, so the user sees where the entry stands.
    if (Row > 0) sgLibrary->scrollToItem(sgLibrary->item(Row - 1, 0));
    SelectRow(Row);
    sgLibrary->scrollToItem(sgLibrary->item(Row, 0));
  }
  sgLibrary->viewport()->update();
}

TLibraryItem* TLibraryForm::SelectedItem() const {
  // The table's row counts even while the pictures are in front, since choosing a picture also
  // sets the table's current row.
  return GlobalLibrary ? GlobalLibrary->GetFiltered(sgLibrary->currentRow()) : nullptr;
}

void TLibraryForm::eFilterChange(const QString& Text) {
  // The library must filter first: the refresh only copies its filtered list. This runs on each
  // change of the text, and the tag choices are left alone.
  if (GlobalLibrary) GlobalLibrary->SetFilter(Text.toStdString());
  RefreshLibrary();
  FocusCurrent();
}

void TLibraryForm::FacetsChange() {
  if (GlobalLibrary) GlobalLibrary->SetTagFilter(FFacets->Choices());
  RefreshLibrary();
  FocusCurrent();
}

void TLibraryForm::bClearFilterClick() {
  // Clearing a text that is not empty emits textChanged, and that runs eFilterChange; no refresh
  // is needed here.
  eFilter->clear();
  eFilter->setFocus();
}

void TLibraryForm::sgLibraryFixedCellClick(int Column) {
  // No, Links, Aliases and Tags give -1 and sort nothing, but the arrow still has to be put back
  // below.
  const int Mode = SortModeOfColumn(Column);
  if (Mode >= 0 && GlobalLibrary) {
    GlobalLibrary->Sort(static_cast<TSortType>(Mode));
    RefreshLibrary();
    FocusCurrent();
  }
  // The header flips its arrow on every click; the library only sorts ascending.
  ShowSortIndicator();
}

void TLibraryForm::ShowSortIndicator() {
  QHeaderView* Header = sgLibrary->horizontalHeader();
  // When the library's mode has no column, or there is no library, the arrow is hidden.
  const int Column = GlobalLibrary ? ColumnOfSortMode(GlobalLibrary->SortMode()) : -1;
  Header->setSortIndicatorShown(Column >= 0);
  if (Column >= 0) Header->setSortIndicator(Column, Qt::AscendingOrder);
}

// --- Opening and keys ---

void TLibraryForm::OpenSelected() {
  if (const TLibraryItem* Item = SelectedItem()) FMain.LoadFromLibraryItem(Item);
}

void TLibraryForm::sgLibraryDblClick() {
  OpenSelected();
  close();
}

bool TLibraryForm::FormKeyDown(int Key) {
  if (IsEnterKey(Key)) {
    // With no entry selected, Enter is still used up but the window stays open.
    if (SelectedItem()) {
      OpenSelected();
      close();
    }
    return true;
  }
  if (Key == Qt::Key_Escape) {
    close();
    return true;
  }
  return false;
}

void TLibraryForm::keyPressEvent(QKeyEvent* Event) {
  if (!FormKeyDown(Event->key())) QWidget::keyPressEvent(Event);
}

bool TLibraryForm::eventFilter(QObject* Watched, QEvent* Event) {
  // The filter sees key presses before the child widgets do, so they cannot use up Enter or Escape
  // themselves. Other keys return false and reach the widget, which keeps typing and the arrow
  // keys working.
  if ((Watched == eFilter || Watched == sgLibrary || Watched == lvPictures) && Event->type() == QEvent::KeyPress)
    return FormKeyDown(static_cast<QKeyEvent*>(Event)->key());
  return QWidget::eventFilter(Watched, Event);
}

void TLibraryForm::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  // The library may have been read again since: new tags get their values.
  if (GlobalLibrary) FFacets->SetEntries(*GlobalLibrary);
  // Documents written since the last look get their pictures drawn again.
  ShowPictures(bPictures->isChecked());
  // Comes after ShowPictures, so a freshly filled picture grid gets its selection and scroll
  // position too.
  FocusCurrent();
  eFilter->setFocus();
  // With the old filter selected, the first key typed replaces it.
  eFilter->selectAll();
}

void TLibraryForm::closeEvent(QCloseEvent* Event) {
  SaveSettings();
  QWidget::closeEvent(Event);
}

// --- Context menu ---

void TLibraryForm::ShowPopupMenu(const QPoint& Pos) {
  // The menu acts on the row that was clicked.
  const int Row = sgLibrary->rowAt(Pos.y());
  // Below the last row rowAt gives -1, and the menu then acts on the row already selected. Right
  // of the last column columnAt gives -1, which becomes column 0.
  if (Row >= 0) sgLibrary->setCurrentCell(Row, std::max(0, sgLibrary->columnAt(Pos.x())));
  PopupMenu1->popup(sgLibrary->viewport()->mapToGlobal(Pos));
}

void TLibraryForm::UpdateMenuStates() {
  const TLibraryItem* Item = SelectedItem();
  // Copying needs only an entry, while the file actions need a file name to work on.
  const bool HasFile = Item && !Item->FileName.empty();
  miCopyName->setEnabled(Item != nullptr);
  miCopyPath->setEnabled(Item != nullptr);
  miOpenFolder->setEnabled(HasFile);
  miOpenXml->setEnabled(HasFile);
  miOpenInEditor->setEnabled(HasFile);
  miOpenLink->setEnabled(Item && !Item->Link.empty());
}

QString DocumentPath(const TLibraryItem& Item) {
  const QDir ProgramDir(Q(TLibrary::ProgramDir()));
  // A file name that is already absolute stays as it is. Cleaning matters because the pictures are
  // looked up by this text: "a/../b.xml" and "b.xml" must give the same path.
  return QDir::cleanPath(ProgramDir.absoluteFilePath(Q(Item.FileName)));
}

QString TLibraryForm::SelectedFilePath() const {
  const TLibraryItem* Item = SelectedItem();
  if (!Item || Item->FileName.empty()) return QString();
  return DocumentPath(*Item);
}

void TLibraryForm::Start(const QString& Program, const QStringList& Arguments) {
  // An empty StartProgram counts as a failure. Only a failed start is logged; what the program
  // does once it runs is not followed.
  if (StartProgram && StartProgram(Program, Arguments)) return;
  FMain.LogWarning(QString("Could not start \"%1\"").arg(Program));
}

void TLibraryForm::miCopyNameClick() {
  if (const TLibraryItem* Item = SelectedItem()) QGuiApplication::clipboard()->setText(Q(Item->Name));
}

void TLibraryForm::miCopyPathClick() {
  // Copies the name as the library holds it, not the absolute path that the file actions use.
  if (const TLibraryItem* Item = SelectedItem()) QGuiApplication::clipboard()->setText(Q(Item->FileName));
}

void TLibraryForm::miOpenFolderClick() {
  const QString File = SelectedFilePath();
  // Opens the folder that holds the file, not the file itself.
  if (!File.isEmpty()) Start("xdg-open", {QFileInfo(File).absolutePath()});
}

void TLibraryForm::miOpenXmlClick() {
  const QString File = SelectedFilePath();
  if (!File.isEmpty()) Start("xdg-open", {File});
}

void TLibraryForm::miOpenInEditorClick() {
  const QString File = SelectedFilePath();
  if (File.isEmpty()) return;
  const QStringList Command = EditorCommand(File);
  // EditorCommand returns at least a program and the file name, so taking the first element is
  // valid.
  Start(Command.first(), Command.mid(1));
}

void TLibraryForm::miOpenLinkClick() {
  const TLibraryItem* Item = SelectedItem();
  if (!Item) return;
  // Each address is a start of its own, so one that fails does not hold back the others.
  for (const QString& Address : WebAddresses(Item->Link)) Start("xdg-open", {Address});
}
