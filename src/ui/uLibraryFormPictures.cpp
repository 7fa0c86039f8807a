// The library window's grid of pictures: the toggle, the pictures found in the cache or drawn in
// the background, the placeholders, and the grid kept in step with the table's selection.
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableWidget>
#include <algorithm>

#include "ui/uLibraryForm.h"
#include "ui/uMainForm.h"
#include "ui/uThumbnailCache.h"
#include "ui/uThumbnailRenderer.h"

namespace {

QString Q(const std::string& S) { return QString::fromStdString(S); }

}  // namespace

QImage PlaceholderPicture(int Size, bool Failed) {
  QImage Image(Size, Size, QImage::Format_RGB32);
  Image.fill(QColor(0xF0, 0xF0, 0xF0));
  QPainter Painter(&Image);
  const int Margin = Size / 8;
  const QRect Box(Margin, Margin, Size - 2 * Margin, Size - 2 * Margin);
  Painter.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), std::max(1, Size / 64), Qt::DashLine));
  Painter.drawRect(Box);
  if (Failed) {
    // A cross: the document is there, its picture cannot be drawn.
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setPen(QPen(QColor(0xC0, 0x30, 0x30), std::max(2, Size / 24), Qt::SolidLine, Qt::RoundCap));
    const int Inset = Size / 4;
    Painter.drawLine(Inset, Inset, Size - Inset, Size - Inset);
    Painter.drawLine(Size - Inset, Inset, Inset, Size - Inset);
  }
  return Image;
}

// --- Building and switching ---

void TLibraryForm::BuildPictures() {
  lvPictures = new QListWidget(this);
  lvPictures->setViewMode(QListView::IconMode);
  lvPictures->setIconSize(QSize(kPictureSize, kPictureSize));
  // Room for the picture and two lines of its name.
  lvPictures->setGridSize(QSize(kPictureSize + 24, kPictureSize + 2 * fontMetrics().height() + 12));
  lvPictures->setResizeMode(QListView::Adjust);
  lvPictures->setMovement(QListView::Static);
  lvPictures->setUniformItemSizes(true);
  lvPictures->setWordWrap(true);
  lvPictures->setSelectionMode(QAbstractItemView::SingleSelection);
  lvPictures->setContextMenuPolicy(Qt::CustomContextMenu);
  FViews->addWidget(lvPictures);
  // Carries the choice of a picture over to the table, whose current row the actions use.
  // SelectRow goes the other way, and each side blocks the other's signals so that they do not
  // call each other in turn.
  connect(lvPictures, &QListWidget::currentRowChanged, this, [this](int Row) {
    if (Row < 0) return;
    const QSignalBlocker Block(sgLibrary);
    sgLibrary->setCurrentCell(Row, 0);
  });
  connect(lvPictures, &QListWidget::itemDoubleClicked, this, [this] { sgLibraryDblClick(); });
  connect(lvPictures, &QWidget::customContextMenuRequested, this, &TLibraryForm::ShowPicturesPopupMenu);
  lvPictures->installEventFilter(this);
}

// Asks the stack, not the button. After LoadSettings the button may be checked while the table is
// still in front, and RefreshLibrary must not fill the picture grid before the window is shown.
bool TLibraryForm::PicturesShown() const { return FViews->currentWidget() == lvPictures; }

void TLibraryForm::ShowPictures(bool Show) {
  // The button's toggled signal calls back with the new state.
  if (bPictures->isChecked() != Show) return bPictures->setChecked(Show);
  FViews->setCurrentWidget(Show ? static_cast<QWidget*>(lvPictures) : sgLibrary);
  if (!Show) return;
  // Comes before the refill, so the new items already find the pictures that are in the cache.
  RequestPictures();
  RefreshPictures();
}

void TLibraryForm::PreparePictures() {
  const std::string ProgramDir = TLibrary::ProgramDir();
  // Beside the library's cache: the program folder, or the user's cache folder for an installed copy.
  const QString Dir = QFileInfo(Q(TLibrary::CacheFileName(ProgramDir))).absolutePath() + "/Thumbnails";
  // The cache comes first because the renderer is built on it.
  FThumbnailCache = std::make_unique<TThumbnailCache>(Dir, kPictureSize);
  FRenderer = std::make_unique<TThumbnailRenderer>(*FThumbnailCache);
  FRenderer->ProgramDir = Q(ProgramDir);
  connect(FRenderer.get(), &TThumbnailRenderer::Finished, this, &TLibraryForm::PictureFinished);
  connect(FRenderer.get(), &TThumbnailRenderer::Progress, this, &TLibraryForm::ShowPictureProgress);
}

// --- Finding and drawing ---

void TLibraryForm::RequestPictures() {
  if (!GlobalLibrary) return;
  if (FThumbnailCache->TakeUnwritableNotice()) {
    const QString Text = "The pictures cannot be kept: " + QDir::toNativeSeparators(FThumbnailCache->Dir()) +
                         " cannot be written. They are drawn each time the library window shows them.";
    FMain.LogWarning(Text);
    FMain.ShowNote(Text);
  }
  // The entries listed now first, so the pictures in sight come first.
  std::vector<const TLibraryItem*> Items;
  // A filtered entry is in the list twice. Its second turn normally ends at the key comparison
  // below, so it is not requested again.
  for (int i = 0; i < GlobalLibrary->FilteredCount(); ++i) Items.push_back(GlobalLibrary->GetFiltered(i));
  for (int i = 0; i < GlobalLibrary->Count(); ++i) Items.push_back(GlobalLibrary->Get(i));
  for (const TLibraryItem* Item : Items) {
    if (Item->FileName.empty()) continue;
    const QString Document = DocumentPath(*Item);
    const QString Key = FThumbnailCache->Key(Document);
    TPicture& Picture = FPictures[Document];
    // Known, or being drawn, as the document is now.
    if (!Key.isEmpty() && Picture.Key == Key) continue;
    // The new record drops the old picture and error. With both empty it means "being drawn", and
    // the stored key lets PictureFinished recognise the result that belongs to it.
    Picture = TPicture{Key, QIcon(), QString()};
    // An unreadable document has no key, so it never counts as known and is tried again on the
    // next request.
    if (Key.isEmpty()) {
      Picture.Error = Document + ": the file cannot be read";
      continue;
    }
    const TThumbnailCache::TEntry Entry = FThumbnailCache->Find(Key);
    if (!Entry.Found()) {
      FRenderer->Request(Document, Key);
      continue;
    }
    if (!Entry.Picture.isNull()) Picture.Icon = QIcon(QPixmap::fromImage(Entry.Picture));
    // The cache can hold an error in place of a picture; such a document is not queued again while
    // its key stays the same.
    Picture.Error = Entry.Error;
  }
}

void TLibraryForm::RefreshPictures() {
  // Otherwise the refill would report changes of the current picture and move the table's
  // selection, which is read further down.
  const QSignalBlocker Block(lvPictures);
  lvPictures->clear();
  // The list has just deleted its items, so these pointers must go too.
  FPictureItems.clear();
  const int Count = GlobalLibrary ? GlobalLibrary->FilteredCount() : 0;
  for (int i = 0; i < Count; ++i) {
    const TLibraryItem& Entry = *GlobalLibrary->GetFiltered(i);
    auto* Item = new QListWidgetItem(Q(Entry.Name));
    const QString Document = DocumentPath(Entry);
    // DecoratePicture finds the record through this path, so it must be set first.
    Item->setData(Qt::UserRole, Document);
    DecoratePicture(*Item);
    lvPictures->addItem(Item);
    FPictureItems.insert(Document, Item);
  }
  if (Count > 0) lvPictures->setCurrentRow(std::clamp(sgLibrary->currentRow(), 0, Count - 1));
  MarkCurrentPicture();
}

void TLibraryForm::DecoratePicture(QListWidgetItem& Item) const {
  // Built once, on the first call, and shared by all items.
  static const QIcon Drawing(QPixmap::fromImage(PlaceholderPicture(kPictureSize, false)));
  static const QIcon Failed(QPixmap::fromImage(PlaceholderPicture(kPictureSize, true)));
  // A document without a record yields an empty one and so shows as being drawn.
  const TPicture Picture = FPictures.value(Item.data(Qt::UserRole).toString());
  if (!Picture.Icon.isNull()) {
    Item.setIcon(Picture.Icon);
    Item.setToolTip(Item.text());
  } else if (!Picture.Error.isEmpty()) {
    Item.setIcon(Failed);
    Item.setToolTip(Picture.Error);
  } else {
    Item.setIcon(Drawing);
    Item.setToolTip(Item.text() + "\n(the picture is being drawn)");
  }
}

void TLibraryForm::PictureFinished(const QString& Document, const QString& Key, const QImage& Image,
                                   const QString& Error) {
  const auto It = FPictures.find(Document);
  // A picture of an older version of the document: the newer one is on its way.
  if (It == FPictures.end() || It->Key != Key) return;
  It->Icon = Image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(Image));
  // A record with neither picture nor error means "being drawn". The fallback text keeps a null
  // image without a message from looking unfinished for good.
  It->Error = Image.isNull() ? (Error.isEmpty() ? Document + ": no picture was drawn" : Error) : QString();
  // There is no item while the entry is filtered out; the record keeps the result for the next
  // RefreshPictures.
  if (QListWidgetItem* Item = FPictureItems.value(Document)) DecoratePicture(*Item);
}

void TLibraryForm::ShowPictureProgress(int Done, int Total) {
  // A range of 0 to 0 would turn the bar into a busy indicator, hence at least 1. With 5 of 5
  // done, or 0 of 0, the bar is hidden.
  pbPictures->setRange(0, std::max(Total, 1));
  pbPictures->setValue(Done);
  pbPictures->setVisible(Done < Total);
}

// --- Selection ---

void TLibraryForm::SelectRow(int Row) {
  sgLibrary->setCurrentCell(Row, 0);
  // The picture grid is empty until it is first shown; then only the table is set.
  if (Row >= lvPictures->count()) return;
  const QSignalBlocker Block(lvPictures);
  lvPictures->setCurrentRow(Row);
  lvPictures->scrollToItem(lvPictures->item(Row));
}

void TLibraryForm::MarkCurrentPicture() {
  const int Current = CurrentRow();
  for (int Row = 0; Row < lvPictures->count(); ++Row) {
    QListWidgetItem* Item = lvPictures->item(Row);
    if (Row == Current)
      Item->setBackground(palette().brush(QPalette::Active, QPalette::Highlight));
    else if (Item->background().style() != Qt::NoBrush)
      Item->setBackground(QBrush());
  }
}

void TLibraryForm::ShowPicturesPopupMenu(const QPoint& Pos) {
  const int Row = lvPictures->indexAt(Pos).row();
  // A click between the pictures hits no item and leaves the selection alone. Otherwise SelectRow
  // sets the table too, so the shared menu acts on the picture clicked.
  if (Row >= 0) SelectRow(Row);
  PopupMenu1->popup(lvPictures->viewport()->mapToGlobal(Pos));
}
