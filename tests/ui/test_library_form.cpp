// The library window: filtering, sorting by a header click and the sort mode kept in the
// settings, the highlighted row of the puzzle shown, opening by Enter and double-click, Escape,
// the context menu's states and the programs its shell actions start.
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <algorithm>
#include <cctype>

#include "ui/MainFormFixture.h"
#include "ui/uLibraryForm.h"

namespace {

constexpr int kNameColumn = 1, kClassColumn = 2, kLinksColumn = 8;

void SendKey(QWidget* Target, int Key, const QString& Text = QString()) {
  QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
  QCoreApplication::sendEvent(Target, &Press);
  QKeyEvent Release(QEvent::KeyRelease, Key, Qt::NoModifier, Text);
  QCoreApplication::sendEvent(Target, &Release);
}

void Type(QWidget* Target, const QString& Text) {
  for (const QChar C : Text) SendKey(Target, C.toUpper().unicode(), QString(C));
}

void Click(QWidget* Target, QPoint At, Qt::MouseButton Button = Qt::LeftButton, bool Double = false) {
  const QPointF Local(At), Global(Target->mapToGlobal(At));
  QMouseEvent Press(QEvent::MouseButtonPress, Local, Global, Button, Button, Qt::NoModifier);
  QCoreApplication::sendEvent(Target, &Press);
  QMouseEvent Release(QEvent::MouseButtonRelease, Local, Global, Button, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Target, &Release);
  if (!Double) return;
  QMouseEvent Twice(QEvent::MouseButtonDblClick, Local, Global, Button, Button, Qt::NoModifier);
  QCoreApplication::sendEvent(Target, &Twice);
  QCoreApplication::sendEvent(Target, &Release);
}

std::string Lower(std::string S) {
  for (char& C : S) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return S;
}

// Whether every word of Filter occurs in one of the entry's texts, written out here from what
// a user may search for: the texts shown in the grid and the links.
bool Matches(const TLibraryItem& Item, const std::string& Filter) {
  const std::string Fields[] = {Item.Name,     Item.Aliases,  Item.ClassName(), Item.MenuString, Item.FileName,
                                Item.Inventor, Item.Programmer, Item.Link,      Item.Added};
  std::string Word;
  for (const char C : Filter + " ") {
    if (C != ' ') {
      Word += C;
      continue;
    }
    if (Word.empty()) continue;
    if (std::none_of(std::begin(Fields), std::end(Fields),
                     [&](const std::string& Field) { return Lower(Field).find(Lower(Word)) != std::string::npos; }))
      return false;
    Word.clear();
  }
  return true;
}

// Puts an environment variable back as it was when the test ends, however it ends.
class TEnvRestore {
 public:
  explicit TEnvRestore(const char* Name) : FName(Name), FValue(qgetenv(Name)), FWasSet(qEnvironmentVariableIsSet(Name)) {}
  ~TEnvRestore() { FWasSet ? qputenv(FName, FValue) : qunsetenv(FName); }

 private:
  const char* FName;
  QByteArray FValue;
  bool FWasSet;
};

struct TStarted {
  QString Program;
  QStringList Arguments;
};

}  // namespace

class LibraryFormTest : public MainFormTest {
 protected:
  TLibraryForm& Library() {
    Form->ShowLibrary();
    QCoreApplication::processEvents();
    TLibraryForm* L = Form->LibraryForm();
    EXPECT_NE(L, nullptr);
    return *L;
  }

  QTableWidget& Grid() { return *Form->LibraryForm()->Grid(); }

  QStringList Column(int Index) {
    QStringList Texts;
    for (int Row = 0; Row < Grid().rowCount(); ++Row)
      Texts << (Grid().item(Row, Index) ? Grid().item(Row, Index)->text() : QString("<none>"));
    return Texts;
  }

  int RowOf(const QString& Name) { return static_cast<int>(Column(kNameColumn).indexOf(Name)); }

  QPoint RowPoint(int Row) {
    Grid().scrollToItem(Grid().item(Row, kNameColumn));
    return Grid().visualItemRect(Grid().item(Row, kNameColumn)).center();
  }

  void ClickRow(int Row, Qt::MouseButton Button = Qt::LeftButton, bool Double = false) {
    Click(Grid().viewport(), RowPoint(Row), Button, Double);
  }

  void ClickHeader(int Section) {
    QHeaderView* Header = Grid().horizontalHeader();
    const QPoint At(Header->sectionViewportPosition(Section) + Header->sectionSize(Section) / 2, Header->height() / 2);
    Click(Header->viewport(), At);
  }

  bool Highlighted(int Row) {
    const QBrush Highlight = Form->LibraryForm()->palette().brush(QPalette::Active, QPalette::Highlight);
    for (int C = 0; C < Grid().columnCount(); ++C)
      if (Grid().item(Row, C)->background() != Highlight) return false;
    return true;
  }

  QVariant Setting(const QString& Key) {
    QSettings Ini(Form->SettingsFileName(), QSettings::IniFormat);
    return Ini.value("LibraryForm/" + Key);
  }

  // A definition document with only a header, in the folder "new" of the program folder.
  void WriteHeader(const QString& FileName, const QString& Name, const QString& Link) {
    QFile File(Path("new/" + FileName));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<xml Data_Version=\"2\">\n  <Interface>\n    <Name>%1</Name>\n"
                       "    <Menu>Shelf\\%1</Menu>\n    <Link>%2</Link>\n  </Interface>\n</xml>\n")
                   .arg(Name, Link)
                   .toUtf8());
  }
};

TEST_F(LibraryFormTest, TheFilterNarrowsTheNumberedListAndKeepsTheCurrentPuzzleSelected) {
  TMainForm& F = Start();
  TLibraryForm& L = Library();
  EXPECT_TRUE(L.isVisible());
  EXPECT_EQ(L.windowTitle(), "Library");
  EXPECT_TRUE(L.isMaximized());
  QStringList Headers;
  for (int C = 0; C < Grid().columnCount(); ++C) Headers << Grid().horizontalHeaderItem(C)->text();
  EXPECT_EQ(Headers.join('|'), "No|Name|Class|Menu|File|Inventor|Programmer|Added|Links|Aliases|Tags");
  EXPECT_EQ(Grid().rowCount(), GlobalLibrary->Count());
  // The filter edit has the focus with its text selected, ready to be typed over.
  EXPECT_EQ(QApplication::focusWidget(), L.FilterEdit());

  struct TCase {
    const char* Typed;
    bool CurrentListed;
  } Cases[] = {
      {"cube", true},
      {"CUBE 3x3", true},     // several words, any case: each must occur somewhere
      {"3x3   kestra", true},  // several spaces in a row
      {"   ", true},           // only spaces: everything
      {"cuboid", false},
      {"no such puzzle anywhere", false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Typed);
    L.FilterEdit()->selectAll();
    Type(L.FilterEdit(), C.Typed);
    ASSERT_EQ(L.FilterEdit()->text(), C.Typed);
    int Expected = 0;
    for (int32_t i = 0; i < GlobalLibrary->Count(); ++i)
      if (Matches(*GlobalLibrary->Get(i), C.Typed)) ++Expected;
    const QStringList Numbers = Column(0);
    if (Expected == 0) {
      // One empty row under the header.
      EXPECT_EQ(Grid().rowCount(), 1);
      EXPECT_EQ(Column(kNameColumn), QStringList{""});
      EXPECT_EQ(Numbers, QStringList{""});
    } else {
      EXPECT_EQ(Grid().rowCount(), Expected);
      for (int Row = 0; Row < Grid().rowCount(); ++Row) EXPECT_EQ(Numbers[Row], QString::number(Row + 1));
    }
    const int Current = RowOf(QString::fromStdString(F.CurrentPuzzle->Header.Name));
    EXPECT_EQ(Current >= 0, C.CurrentListed);
    if (Current >= 0) {
      EXPECT_EQ(Grid().currentRow(), Current);
      EXPECT_TRUE(Highlighted(Current));
    }
  }
  EXPECT_EQ(GlobalLibrary->FilteredCount(), 0);

  // With nothing listed Enter leaves the window open and opens nothing; Escape closes it.
  const std::string Shown = F.CurrentPuzzle->Header.Name;
  SendKey(L.FilterEdit(), Qt::Key_Return);
  SendKey(L.Grid(), Qt::Key_Enter);
  EXPECT_TRUE(L.isVisible());
  EXPECT_EQ(F.CurrentPuzzle->Header.Name, Shown);
  SendKey(L.Grid(), Qt::Key_Escape);
  EXPECT_FALSE(L.isVisible());

  // Shown again, the window keeps its filter; the clear button empties it.
  Library();
  EXPECT_EQ(L.FilterEdit()->text(), "no such puzzle anywhere");
  L.ClearFilterButton()->click();
  EXPECT_EQ(L.FilterEdit()->text(), "");
  EXPECT_EQ(Grid().rowCount(), GlobalLibrary->Count());
  EXPECT_EQ(GlobalLibrary->FilteredCount(), GlobalLibrary->Count());
  EXPECT_TRUE(L.FilterEdit()->hasFocus());
}

TEST_F(LibraryFormTest, AHeaderClickSortsAndTheModeIsKeptForTheNextStart) {
  Start();
  TLibraryForm& L = Library();
  EXPECT_EQ(GlobalLibrary->SortMode(), SORT_BY_MENU);

  struct TCase {
    int Column;
    TSortType Mode;
  } Cases[] = {{1, SORT_BY_NAME},     {2, SORT_BY_CLASS},      {3, SORT_BY_MENU}, {4, SORT_BY_FILE},
               {5, SORT_BY_INVERTOR}, {6, SORT_BY_PROGRAMMER}, {7, SORT_BY_ADDED}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Column);
    ClickHeader(C.Column);
    EXPECT_EQ(GlobalLibrary->SortMode(), C.Mode);
    const QStringList Keys = Column(C.Column);
    for (int Row = 1; Row < Keys.size(); ++Row)
      EXPECT_LE(Lower(Keys[Row - 1].toStdString()), Lower(Keys[Row].toStdString())) << "row " << Row;
    // Always ascending, whatever arrow the header would flip to.
    EXPECT_EQ(Grid().horizontalHeader()->sortIndicatorSection(), C.Column);
    EXPECT_EQ(Grid().horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
  }

  // "No", "Links" and "Aliases" do not sort.
  ClickHeader(kClassColumn);
  const QStringList ByClass = Column(kNameColumn);
  for (int Section : {0, 8, 9}) {
    ClickHeader(Section);
    EXPECT_EQ(GlobalLibrary->SortMode(), SORT_BY_CLASS) << Section;
    EXPECT_EQ(Column(kNameColumn).join('|').toStdString(), ByClass.join('|').toStdString()) << Section;
    EXPECT_EQ(Grid().horizontalHeader()->sortIndicatorSection(), kClassColumn);
  }
  // The library's own order follows, so the next and previous puzzle walk it too.
  for (int Row = 0; Row < Grid().rowCount(); ++Row)
    EXPECT_EQ(QString::fromStdString(GlobalLibrary->GetFiltered(Row)->Name), ByClass[Row]);

  Grid().setColumnWidth(kNameColumn, 321);
  SendKey(&L, Qt::Key_Escape);
  ASSERT_FALSE(L.isVisible());
  EXPECT_EQ(Setting("SortMode").toInt(), 2);
  EXPECT_EQ(Setting("ColWidths").toString(), "30;321;100;250;550;150;150;100;50;50;300;");
  // Never moved from its default placement, maximised.
  EXPECT_EQ(Setting("Maximized").toBool(), true);
  EXPECT_EQ(Setting("Width").toInt(), 800);
  EXPECT_EQ(Setting("Height").toInt(), 580);

  // The next start sorts by class as soon as the window is created (entries of one class may
  // come in another order: the start had them in the order of the folders).
  Finish();
  Start();
  EXPECT_EQ(GlobalLibrary->SortMode(), SORT_BY_MENU);
  TLibraryForm& Again = Library();
  EXPECT_EQ(GlobalLibrary->SortMode(), SORT_BY_CLASS);
  const QStringList Classes = Column(kClassColumn);
  EXPECT_TRUE(std::is_sorted(Classes.begin(), Classes.end(), [](const QString& A, const QString& B) {
    return Lower(A.toStdString()) < Lower(B.toStdString());
  })) << Classes.join('|').toStdString();
  EXPECT_NE(Classes.first(), Classes.last());
  EXPECT_EQ(Grid().columnWidth(kNameColumn), 321);
  EXPECT_EQ(Grid().columnWidth(kClassColumn), 100);
  EXPECT_EQ(Grid().horizontalHeader()->sortIndicatorSection(), kClassColumn);

  // A restored window keeps its own place; the main window's close closes it too.
  Again.showNormal();
  Again.setGeometry(30, 40, 640, 400);
  QCoreApplication::processEvents();
  Finish();
  Start();
  TLibraryForm& Third = Library();
  EXPECT_FALSE(Third.isMaximized());
  EXPECT_EQ(Third.geometry(), QRect(30, 40, 640, 400));
  EXPECT_EQ(Setting("Maximized").toBool(), false);
}

TEST_F(LibraryFormTest, ASortModeOutOfRangeOnlyFilters) {
  Start();
  {
    QSettings Ini(Form->SettingsFileName(), QSettings::IniFormat);
    Ini.setValue("LibraryForm/SortMode", 42);
    Ini.setValue("LibraryForm/ColWidths", "0;x;77");
    Ini.setValue("LibraryForm/Top", -50);
    Ini.setValue("LibraryForm/Left", -60);
    Ini.setValue("LibraryForm/Maximized", false);
  }
  std::vector<std::string> Before;
  for (int32_t i = 0; i < GlobalLibrary->Count(); ++i) Before.push_back(GlobalLibrary->Get(i)->Name);
  TLibraryForm& L = Library();
  std::vector<std::string> After;
  for (int32_t i = 0; i < GlobalLibrary->Count(); ++i) After.push_back(GlobalLibrary->Get(i)->Name);
  EXPECT_EQ(After, Before);
  EXPECT_EQ(Grid().rowCount(), GlobalLibrary->Count());
  EXPECT_FALSE(Grid().horizontalHeader()->isSortIndicatorShown());
  // Unreadable and zero widths keep the initial ones.
  EXPECT_EQ(Grid().columnWidth(0), 30);
  EXPECT_EQ(Grid().columnWidth(1), 200);
  EXPECT_EQ(Grid().columnWidth(2), 77);
  EXPECT_FALSE(L.isMaximized());
  // Placed on the screen, not above or left of it.
  EXPECT_GE(L.geometry().top(), 0);
  EXPECT_GE(L.geometry().left(), 0);
}

TEST_F(LibraryFormTest, TheCurrentPuzzleStaysHighlightedAndEnterOrDoubleClickOpensTheSelectedEntry) {
  TMainForm& F = Start();
  TLibraryForm& L = Library();
  const QString Default = QString::fromStdString(F.CurrentPuzzle->Header.Name);
  const int Current = RowOf(Default);
  const int Other = RowOf("Cuboid 2x2x3");
  ASSERT_GE(Current, 0);
  ASSERT_GE(Other, 0);
  EXPECT_EQ(L.CurrentRow(), Current);
  EXPECT_EQ(Grid().currentRow(), Current);
  EXPECT_TRUE(Highlighted(Current));

  // Another row selected with the mouse: the puzzle shown keeps its colour.
  ClickRow(Other);
  EXPECT_EQ(Grid().currentRow(), Other);
  EXPECT_TRUE(Highlighted(Current));
  for (int Row = 0; Row < Grid().rowCount(); ++Row) {
    if (Row != Current) {
      EXPECT_EQ(Grid().item(Row, 0)->background().style(), Qt::NoBrush) << Row;
    }
  }

  // Enter opens it and closes the window.
  SendKey(L.Grid(), Qt::Key_Return);
  EXPECT_FALSE(L.isVisible());
  ASSERT_TRUE(WaitFor([&] { return F.CurrentPuzzle->Header.Name == "Cuboid 2x2x3"; }));
  // The window, though hidden, follows the load.
  EXPECT_EQ(L.CurrentRow(), Other);
  EXPECT_TRUE(Highlighted(Other));
  EXPECT_FALSE(Highlighted(Current));
  EXPECT_EQ(Grid().currentRow(), Other);

  // A double-click opens the row clicked.
  Library();
  ClickRow(Current, Qt::LeftButton, true);
  EXPECT_FALSE(L.isVisible());
  ASSERT_TRUE(WaitFor([&] { return F.CurrentPuzzle->Header.Name == Default.toStdString(); }));
  EXPECT_TRUE(Highlighted(Current));

  // Enter in the filter edit opens the selected row too.
  Library();
  Type(L.FilterEdit(), "cuboid 2x2x3");
  ASSERT_EQ(Grid().rowCount(), 1);
  SendKey(L.FilterEdit(), Qt::Key_Enter);
  EXPECT_FALSE(L.isVisible());
  ASSERT_TRUE(WaitFor([&] { return F.CurrentPuzzle->Header.Name == "Cuboid 2x2x3"; }));
}

TEST_F(LibraryFormTest, TheContextMenuActsOnTheRowClickedAndStartsProgramsWithTheFileAsOneArgument) {
  // A folder "new" of the test's own, with entries that carry links and awkward file names.
  ASSERT_TRUE(QFile::remove(Path("new")));
  ASSERT_TRUE(QDir(Dir.path()).mkdir("new"));
  WriteHeader("Shelf \"one\" puzzle's file.xml", "Shelf one", "https://example.org/a; www.example.com/b ;not an address");
  WriteHeader("shelf-two.xml", "Shelf two", "https://example.org/only");
  WriteHeader("-shelf three.xml", "Shelf three", "");
  TMainForm& F = Start();
  TLibraryForm& L = Library();
  std::vector<TStarted> Started;
  bool StartWorks = true;
  L.StartProgram = [&](const QString& Program, const QStringList& Arguments) {
    Started.push_back({Program, Arguments});
    return StartWorks;
  };
  const TEnvRestore Visual("VISUAL"), Editor("EDITOR");

  const int One = RowOf("Shelf one"), Two = RowOf("Shelf two"), Three = RowOf("Shelf three");
  ASSERT_GE(One, 0);
  ASSERT_GE(Two, 0);
  ASSERT_GE(Three, 0);
  EXPECT_EQ(Grid().item(One, kLinksColumn)->text(), "links");
  EXPECT_EQ(Grid().item(Two, kLinksColumn)->text(), "link");
  EXPECT_EQ(Grid().item(Three, kLinksColumn)->text(), "");

  auto OpenMenuOn = [&](int Row) {
    QContextMenuEvent Event(QContextMenuEvent::Mouse, RowPoint(Row), Grid().viewport()->mapToGlobal(RowPoint(Row)));
    QCoreApplication::sendEvent(Grid().viewport(), &Event);
    EXPECT_TRUE(L.PopupMenu()->isVisible());
    EXPECT_EQ(Grid().currentRow(), Row);
  };
  auto States = [&] {
    QString S;
    for (QAction* A : {L.CopyNameAction(), L.CopyPathAction(), L.OpenFolderAction(), L.OpenXmlAction(),
                       L.OpenInEditorAction(), L.OpenLinkAction()})
      S += A->isEnabled() ? '1' : '0';
    L.PopupMenu()->hide();
    return S.toStdString();
  };
  QStringList Captions;
  for (QAction* A : L.PopupMenu()->actions()) Captions << A->text();
  EXPECT_EQ(Captions.join('|'), "Copy name|Copy path|Open in file manager|Open Xml|Open Xml with text editor|"
                                "Open link with browser");
  OpenMenuOn(One);
  EXPECT_EQ(States(), "111111");
  OpenMenuOn(Three);
  EXPECT_EQ(States(), "111110");
  // The default cube of the library has no link.
  OpenMenuOn(RowOf(QString::fromStdString(F.CurrentPuzzle->Header.Name)));
  EXPECT_EQ(States(), "111110");

  const QString FileOne = Path("new/Shelf \"one\" puzzle's file.xml");
  const QString FileThree = Path("new/-shelf three.xml");
  struct TCase {
    const char* What;
    int Row;
    QAction* Action;
    const char* Visual;
    const char* Editor;
    std::vector<TStarted> Expected;
  } Cases[] = {
      {"associated program", One, L.OpenXmlAction(), nullptr, nullptr, {{"xdg-open", {FileOne}}}},
      {"file manager", One, L.OpenFolderAction(), nullptr, nullptr, {{"xdg-open", {Path("new")}}}},
      {"no editor set", One, L.OpenInEditorAction(), nullptr, nullptr, {{"xdg-open", {FileOne}}}},
      {"EDITOR with arguments", One, L.OpenInEditorAction(), nullptr, "code -w", {{"code", {"-w", FileOne}}}},
      {"EDITOR quoted", One, L.OpenInEditorAction(), nullptr, "\"my editor\" --new", {{"my editor", {"--new", FileOne}}}},
      {"VISUAL first", Three, L.OpenInEditorAction(), "gedit", "vi", {{"gedit", {FileThree}}}},
      {"blank VISUAL", Three, L.OpenInEditorAction(), "  ", "vi", {{"vi", {FileThree}}}},
      {"a file name that looks like an option", Three, L.OpenXmlAction(), nullptr, nullptr, {{"xdg-open", {FileThree}}}},
      {"two links", One, L.OpenLinkAction(), nullptr, nullptr,
       {{"xdg-open", {"https://example.org/a"}}, {"xdg-open", {"http://www.example.com/b"}}}},
      {"one link", Two, L.OpenLinkAction(), nullptr, nullptr, {{"xdg-open", {"https://example.org/only"}}}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    C.Visual ? qputenv("VISUAL", C.Visual) : qunsetenv("VISUAL");
    C.Editor ? qputenv("EDITOR", C.Editor) : qunsetenv("EDITOR");
    Started.clear();
    OpenMenuOn(C.Row);
    C.Action->trigger();
    L.PopupMenu()->hide();
    ASSERT_EQ(Started.size(), C.Expected.size());
    for (size_t i = 0; i < Started.size(); ++i) {
      EXPECT_EQ(Started[i].Program, C.Expected[i].Program) << i;
      EXPECT_EQ(Started[i].Arguments, C.Expected[i].Arguments) << i;
    }
  }

  // The copies go to the clipboard; the path is the one relative to the program folder.
  OpenMenuOn(One);
  L.CopyNameAction()->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Shelf one");
  OpenMenuOn(One);
  L.CopyPathAction()->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "new/Shelf \"one\" puzzle's file.xml");

  // A program that cannot be started is reported in the log.
  StartWorks = false;
  qputenv("EDITOR", "no-such-editor-here");
  OpenMenuOn(One);
  L.OpenInEditorAction()->trigger();
  EXPECT_EQ(F.LogLines().filter("Could not start \"no-such-editor-here\"").size(), 1);

  // With nothing listed every action is off.
  Type(L.FilterEdit(), "no such puzzle anywhere");
  OpenMenuOn(0);
  EXPECT_EQ(States(), "000000");
}

TEST(LibraryShellCommands, WebAddressesKeepOnlyHttpPieces) {
  struct TCase {
    const char* Link;
    QStringList Expected;
  } Cases[] = {
      {"", {}},
      {"  https://a.example/x  ", {"https://a.example/x"}},
      {"http://a.example;https://b.example/p?q=1", {"http://a.example", "https://b.example/p?q=1"}},
      {"WWW.c.example", {"http://WWW.c.example"}},
      {"ftp://d.example; file:///etc/passwd; javascript:alert(1); just words; https://", {}},
      {";;https://e.example;", {"https://e.example"}},
  };
  for (const TCase& C : Cases) EXPECT_EQ(WebAddresses(C.Link), C.Expected) << C.Link;
}
