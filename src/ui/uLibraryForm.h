// TLibraryForm: the modeless library window. A grid of the program library's filtered entries
// with a filter edit, sorting by a click on a column header, the row of the puzzle shown marked
// in the highlight colour, opening an entry by double-click or Enter, and a context menu that
// copies an entry's name or path or hands its file or links to the desktop's programs. Beside
// the filter edit, facet filters (TTagFacets) narrow the list by the entries' tags; the two
// filters combine.
// The "Pictures" button switches between the table and a grid of pictures of the same entries,
// each drawn from the document in its start view by helper processes in the background
// (TThumbnailRenderer) and kept in the thumbnail folder of the writable folder's cache
// (TThumbnailCache); a progress bar shows while they are drawn, and the window stays usable.
// It holds no data of its own but the pictures: the table and the grid are views of
// GlobalLibrary's filtered list, rebuilt by RefreshLibrary. The main window creates it once,
// owns it and must outlive it; closing only hides it. Its placement, column widths, the view
// shown and the library's sort mode are kept in the section "LibraryForm" of the main window's
// settings file: read when it is created, written when it closes.
#pragma once

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "files/uLibrary.h"

class QAction;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class TMainForm;
class TTagFacets;
class TThumbnailCache;
class TThumbnailRenderer;

class TLibraryForm : public QWidget {
  Q_OBJECT
 public:
  explicit TLibraryForm(TMainForm& Main, QWidget* Parent = nullptr);
  ~TLibraryForm() override;

  // Refills the grid from GlobalLibrary's filtered list.
  void RefreshLibrary();
  // Selects the row of the puzzle shown, when it is in the list, and redraws its mark.
  void FocusCurrent();

  // Starts a desktop program with an argument list, never through a shell; false when it
  // could not be started. Defaults to QProcess::startDetached; tests replace it.
  std::function<bool(const QString& Program, const QStringList& Arguments)> StartProgram;

  // The filtered entry of the selected row (or picture); null when the list is empty.
  TLibraryItem* SelectedItem() const;
  // The row that shows the puzzle of the main window; -1 when it is not listed.
  int CurrentRow() const;
  // Enables the context menu's items for the selected entry (done each time it opens).
  void UpdateMenuStates();

  QLineEdit* FilterEdit() const { return eFilter; }
  QPushButton* ClearFilterButton() const { return bClearFilter; }
  TTagFacets* Facets() const { return FFacets; }
  QTableWidget* Grid() const { return sgLibrary; }
  QPushButton* PicturesButton() const { return bPictures; }
  QListWidget* Pictures() const { return lvPictures; }
  QProgressBar* PicturesProgress() const { return pbPictures; }
  TThumbnailRenderer* Renderer() const { return FRenderer.get(); }
  const TThumbnailCache* ThumbnailCache() const { return FThumbnailCache.get(); }
  // Shows the grid of pictures (true) or the table.
  void ShowPictures(bool Show);
  bool PicturesShown() const;
  QMenu* PopupMenu() const { return PopupMenu1; }
  QAction* CopyNameAction() const { return miCopyName; }
  QAction* CopyPathAction() const { return miCopyPath; }
  QAction* OpenFolderAction() const { return miOpenFolder; }
  QAction* OpenXmlAction() const { return miOpenXml; }
  QAction* OpenInEditorAction() const { return miOpenInEditor; }
  QAction* OpenLinkAction() const { return miOpenLink; }

  // The settings section.
  static constexpr const char* kSection = "LibraryForm";
  // The width and height of a picture.
  static constexpr int kPictureSize = 128;

 protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void BuildControls();
  void BuildPopupMenu();
  void LoadSettings();
  void SaveSettings();
  // Enter opens, Escape closes; true when the key was one of them.
  bool FormKeyDown(int Key);
  void eFilterChange(const QString& Text);
  void bClearFilterClick();
  void FacetsChange();
  void sgLibraryDblClick();
  void sgLibraryFixedCellClick(int Column);
  void ShowPopupMenu(const QPoint& Pos);
  // Opens the selected entry through the main window when the list is not empty.
  void OpenSelected();
  void MarkCurrentRow();
  void ShowSortIndicator();
  // Starts Program, or logs that it could not be started.
  void Start(const QString& Program, const QStringList& Arguments);
  // The selected entry's file as an absolute path.
  QString SelectedFilePath() const;

  void miCopyNameClick();
  void miCopyPathClick();
  void miOpenFolderClick();
  void miOpenXmlClick();
  void miOpenInEditorClick();
  void miOpenLinkClick();

  // --- The pictures (uLibraryFormPictures.cpp) ---
  struct TPicture {
    QString Key;
    QIcon Icon;
    QString Error;
  };
  void BuildPictures();
  // The cache and renderer, in the cache folder of the program folder of the time; nothing is
  // read or drawn before the pictures are first shown.
  void PreparePictures();
  // Finds every entry's current picture in memory or in the cache, and queues the ones missing.
  void RequestPictures();
  // Refills the grid from the filtered list.
  void RefreshPictures();
  void PictureFinished(const QString& Document, const QString& Key, const QImage& Image, const QString& Error);
  void ShowPictureProgress(int Done, int Total);
  // Gives Item the picture and tooltip of its document.
  void DecoratePicture(QListWidgetItem& Item) const;
  void MarkCurrentPicture();
  void ShowPicturesPopupMenu(const QPoint& Pos);
  // Selects Row in the table and its picture: the table's selection is the one the actions use.
  void SelectRow(int Row);

  TMainForm& FMain;
  QLineEdit* eFilter = nullptr;
  QPushButton* bClearFilter = nullptr;
  QTableWidget* sgLibrary = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* miCopyName = nullptr;
  QAction* miCopyPath = nullptr;
  QAction* miOpenFolder = nullptr;
  QAction* miOpenXml = nullptr;
  QAction* miOpenInEditor = nullptr;
  QAction* miOpenLink = nullptr;
  int FMarkedRow = -1;
  TTagFacets* FFacets = nullptr;
  QPushButton* bPictures = nullptr;
  QProgressBar* pbPictures = nullptr;
  QStackedWidget* FViews = nullptr;
  QListWidget* lvPictures = nullptr;
  std::unique_ptr<TThumbnailCache> FThumbnailCache;
  // Declared after the cache it draws into, so it goes first.
  std::unique_ptr<TThumbnailRenderer> FRenderer;
  // By the documents' absolute file names.
  QHash<QString, TPicture> FPictures;
  QHash<QString, QListWidgetItem*> FPictureItems;
};

// The picture shown for a document that is still being drawn (Failed false) or that could not
// be loaded (Failed true), Size pixels square.
QImage PlaceholderPicture(int Size, bool Failed);

// The absolute file name of a library entry's document.
QString DocumentPath(const TLibraryItem& Item);

// The program and arguments that open FileName in the user's text editor: $VISUAL, else
// $EDITOR (a value with arguments, such as "code -w", is split as a command line, never given
// to a shell), else the desktop's default application.
QStringList EditorCommand(const QString& FileName);

// The web addresses of a library entry's Link: pieces separated by ";", trimmed; pieces that
// are not http or https addresses (a "www." prefix counts as http) are left out.
QStringList WebAddresses(const std::string& Link);
