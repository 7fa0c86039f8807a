// The puzzle menus: every library entry under its menu path, the mark that follows the puzzle
// shown, skeleton branches that lead nowhere, an unreadable skeleton, and long submenus.
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <utility>

#include "ui/MainFormFixture.h"

namespace {

// Image indexes of the menu items.
constexpr int kNone = -1, kCurrent = 0, kFromLibrary = 1, kBoth = 2, kNowhere = 3;

std::string Joined(const QStringList& List) { return List.join(" | ").toStdString(); }

QString Plain(QString Caption) { return Caption.remove('&'); }

// The actions among List that show the item Caption: the item itself and the submenus it
// continues in ("Caption (2)", ...).
QList<QAction*> Showing(const QList<QAction*>& List, const QString& Caption) {
  QList<QAction*> Found;
  for (QAction* A : List) {
    const QString Text = Plain(A->text());
    if (Text.compare(Caption, Qt::CaseInsensitive) == 0 ||
        (Text.startsWith(Caption + " (", Qt::CaseInsensitive) && Text.endsWith(')') && !Found.isEmpty()))
      Found << A;
  }
  return Found;
}

QList<QAction*> ChildrenOf(const QList<QAction*>& Shown) {
  QList<QAction*> Children;
  for (QAction* A : Shown)
    if (QMenu* M = QMenu::menuInAction(A)) Children << M->actions();
  return Children;
}

std::vector<std::string> Split(const std::string& S, char Separator) {
  std::vector<std::string> Parts;
  std::string Part;
  for (char C : S + Separator)
    if (C != Separator) Part += C;
    else if (!Part.empty()) Parts.push_back(std::exchange(Part, {}));
  return Parts;
}

}  // namespace

class PuzzleMenuTest : public MainFormTest {
 protected:
  QMenuBar* Bar() { return Form->menuBar(); }

  // The action that ends Path ("Cubes\3x3x3"), walking the real menus; null when missing.
  QAction* Item(const std::string& Path) {
    QList<QAction*> Level = Bar()->actions(), Shown;
    for (const std::string& Caption : Split(Path, '\\')) {
      Shown = Showing(Level, QString::fromStdString(Caption));
      if (Shown.isEmpty()) return nullptr;
      Level = ChildrenOf(Shown);
    }
    return Shown.isEmpty() ? nullptr : Shown.first();
  }

  int Mark(const std::string& Path) {
    QAction* A = Item(Path);
    EXPECT_NE(A, nullptr) << Path;
    return A ? Form->PuzzleMenuImageIndex(A) : -2;
  }

  static bool OnCurrentPath(int Index) { return Index == kCurrent || Index == kBoth; }

  QStringList BarCaptions() {
    QStringList Captions;
    for (QAction* A : Bar()->actions()) Captions << A->text();
    return Captions;
  }

  void WriteSkeleton(const QByteArray& Text) {
    QFile::remove(Path("Menu.xml"));
    QFile File(Path("Menu.xml"));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Text);
  }

  // Every path of every library entry ends in an enabled item that leads somewhere.
  void ExpectEveryEntryInTheMenus() {
    int Paths = 0;
    for (int32_t i = 0; i < GlobalLibrary->Count(); ++i)
      for (const std::string& Path : Split(GlobalLibrary->Get(i)->MenuString, ';')) {
        ++Paths;
        QAction* A = Item(Path);
        ASSERT_NE(A, nullptr) << Path;
        EXPECT_TRUE(A->isEnabled()) << Path;
        EXPECT_NE(Form->PuzzleMenuImageIndex(A), kNowhere) << Path;
      }
    EXPECT_GT(Paths, 20);
  }
};

TEST_F(PuzzleMenuTest, EveryEntryHasItsItemAndTheMarkFollowsThePuzzleShown) {
  TMainForm& F = Start();
  ExpectEveryEntryInTheMenus();
  const QStringList Captions = BarCaptions();
  ASSERT_GE(Captions.size(), 4);
  EXPECT_EQ(Joined(Captions.mid(0, 2)), "Commands | Library");
  EXPECT_EQ(Joined(Captions.mid(Captions.size() - 2)), "Options | Help");
  EXPECT_EQ(Joined(Captions.mid(2, 5)), "Cubes | Cuboids | Shape mods | Other shapes | Special mechanics");
  // At the window's default size every menu shows on the bar: none hides behind its overflow arrow.
  F.showNormal();
  F.resize(800, 580);
  QCoreApplication::processEvents();
  for (QAction* A : Bar()->actions()) {
    if (!A->isVisible()) continue;
    const QRect Geometry = Bar()->actionGeometry(A);
    EXPECT_FALSE(Geometry.isEmpty()) << A->text().toStdString();
    EXPECT_LE(Geometry.right(), Bar()->width()) << A->text().toStdString();
  }

  // The default puzzle lies under Cubes; the skeleton knows Cubes, the library made 3x3x3.
  ASSERT_EQ(F.CurrentPuzzle->Header.Name, "Kestra's cube 3x3x3");
  EXPECT_EQ(Mark("Cubes\\3x3x3"), kBoth);
  // Both families hold items the skeleton does not have, so both carry the library bit.
  EXPECT_EQ(Mark("Cubes"), kBoth);
  EXPECT_EQ(Mark("Cuboids"), kFromLibrary);

  // Open an entry in another menu by its menu item.
  const TLibraryItem* Other = nullptr;
  for (int32_t i = 0; i < GlobalLibrary->Count() && !Other; ++i)
    if (GlobalLibrary->Get(i)->MenuString.rfind("Cuboids\\", 0) == 0) Other = GlobalLibrary->Get(i);
  ASSERT_NE(Other, nullptr);
  const std::string OtherPath = Split(Other->MenuString, ';').front();
  QAction* OtherItem = Item(OtherPath);
  ASSERT_NE(OtherItem, nullptr);
  EXPECT_EQ(F.PuzzleMenuImageIndex(OtherItem), kFromLibrary);
  OtherItem->trigger();
  ASSERT_TRUE(WaitFor([&] { return F.CurrentPuzzle->Header.Name == Other->Name; }));

  EXPECT_EQ(Mark(OtherPath), kBoth);
  EXPECT_EQ(Mark("Cuboids"), kBoth);
  EXPECT_EQ(Mark("Cubes\\3x3x3"), kFromLibrary);
  EXPECT_EQ(Mark("Cubes"), kFromLibrary);
  int Marked = 0;
  for (QAction* A : Bar()->actions()) Marked += OnCurrentPath(F.PuzzleMenuImageIndex(A)) ? 1 : 0;
  EXPECT_EQ(Marked, 1);
}

TEST_F(PuzzleMenuTest, SkeletonBranchesWithoutPuzzlesAreMarkedEmpty) {
  WriteSkeleton(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<Root ignored=\"yes\">\n"
      "  <Menu>&amp;cubes<Menu>Empty branch<Menu>Deeper</Menu></Menu><Note>skipped</Note></Menu>\n"
      "  <Menu>Other</Menu>\n"
      "  <Menu>Lonely<Menu>Nothing here</Menu></Menu>\n"
      "</Root>\n");
  TMainForm& F = Start();
  ExpectEveryEntryInTheMenus();
  const QStringList Captions = BarCaptions();
  ASSERT_GE(Captions.size(), 6);
  // The library's "Cubes" paths found the skeleton's "&cubes"; the other families follow it.
  EXPECT_EQ(Joined(Captions.mid(2, 3)), "&cubes | Other | Lonely");
  EXPECT_EQ(Captions.count("Cubes"), 0);
  EXPECT_EQ(Captions.count("Cuboids"), 1);

  struct TCase {
    const char* Path;
    int Mark;
    bool Enabled;
  } Cases[] = {
      {"Cubes", kNowhere, true},  // something below it leads nowhere
      {"Cubes\\Empty branch", kNowhere, true},
      {"Cubes\\Empty branch\\Deeper", kNowhere, false},
      {"Other", kNone, true},  // a top-level menu without children is fine
      {"Lonely", kNowhere, true},
      {"Lonely\\Nothing here", kNowhere, false},
      {"Cuboids", kFromLibrary, true},
      {"Cubes\\3x3x3", kBoth, true},
  };
  for (const TCase& C : Cases) {
    QAction* A = Item(C.Path);
    ASSERT_NE(A, nullptr) << C.Path;
    EXPECT_EQ(F.PuzzleMenuImageIndex(A), C.Mark) << C.Path;
    EXPECT_EQ(A->isEnabled(), C.Enabled) << C.Path;
    EXPECT_EQ(A->icon().isNull(), C.Mark == kNone) << C.Path;
  }
  EXPECT_EQ(Item("Cubes\\Note"), nullptr);
}

TEST_F(PuzzleMenuTest, AnUnreadableSkeletonLeavesTheLibraryMenusAndOneLogLine) {
  struct TCase {
    const char* What;
    const char* Text;  // null: no file at all
  } Cases[] = {
      {"missing", nullptr},
      {"malformed", "<Menus><Menu>Cubes</Menus>"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    QFile::remove(Path("Menu.xml"));
    if (C.Text) WriteSkeleton(C.Text);
    TMainForm& F = Start();
    ExpectEveryEntryInTheMenus();
    EXPECT_EQ(F.LogLines().filter("Menu.xml").size(), 1) << F.LogLines().join('\n').toStdString();
    // Without the skeleton the menus come in the order the library first names them.
    const QStringList Captions = BarCaptions();
    EXPECT_EQ(Joined(Captions.mid(Captions.size() - 2)), "Options | Help");
    EXPECT_TRUE(Captions.contains("Cubes"));
    EXPECT_EQ(Mark("Cubes"), kBoth);
    EXPECT_EQ(Mark("Cuboids"), kFromLibrary);
  }
}

TEST_F(PuzzleMenuTest, ALongSubmenuContinuesInNumberedSubmenus) {
  const int Per = Start().PuzzleMenuColumnLength();
  ASSERT_GE(Per, 1);
  const int Count = 2 * Per + 3;
  QByteArray Text = "<Menus><Menu>Many";
  for (int i = 1; i <= Count; ++i) Text += "<Menu>Item " + QByteArray::number(i) + "</Menu>";
  Text += "</Menu><Menu>Cubes</Menu></Menus>";
  WriteSkeleton(Text);
  TMainForm& F = Start();
  ASSERT_EQ(F.PuzzleMenuColumnLength(), Per);

  const QStringList Captions = BarCaptions();
  const int At = Captions.indexOf("Many");
  ASSERT_GE(At, 0);
  EXPECT_EQ(Joined(Captions.mid(At, 4)), "Many | Many (2) | Many (3) | Cubes");
  const QList<QAction*> Parts = Showing(Bar()->actions(), "Many");
  ASSERT_EQ(Parts.size(), 3);
  QStringList Items;
  for (int k = 0; k < 3; ++k) {
    const QList<QAction*> Children = QMenu::menuInAction(Parts[k])->actions();
    EXPECT_EQ(Children.size(), k < 2 ? Per : 3) << k;
    for (QAction* A : Children) Items << A->text();
    EXPECT_EQ(F.PuzzleMenuImageIndex(Parts[k]), kNowhere);
  }
  ASSERT_EQ(Items.size(), Count);
  for (int i = 0; i < Count; ++i) EXPECT_EQ(Items[i], QString("Item %1").arg(i + 1));
  // The puzzles still open from the menus that follow.
  ExpectEveryEntryInTheMenus();
}

TEST_F(PuzzleMenuTest, AnEntryWithTwoPathsOpensFromBothAndEnablesTheSkeletonLeafAboveIt) {
  // A definition of its own in "new", placed one level below a skeleton leaf and in a second menu.
  ASSERT_TRUE(QFile::remove(Path("new")));
  ASSERT_TRUE(QDir(Dir.path()).mkdir("new"));
  QFile Source(QStringLiteral(QUORVEX_SOURCE_DIR "/data/Puzzles/Cubes/cube3.xml"));
  ASSERT_TRUE(Source.open(QIODevice::ReadOnly));
  QByteArray Text = Source.readAll();
  Text.replace("<Name>Kestra's cube 3x3x3</Name>", "<Name>Menu test cube</Name>");
  Text.replace("<Menu>Cubes\\3x3x3</Menu>",
               "<Menu>Cubes\\Grouped\\Menu test cube</Menu><Menu>Special mechanics\\Menu test cube</Menu>");
  QFile Copy(Path("new/menutest.xml"));
  ASSERT_TRUE(Copy.open(QIODevice::WriteOnly));
  Copy.write(Text);
  Copy.close();
  WriteSkeleton("<Menus><Menu>Cubes<Menu>Grouped</Menu></Menu><Menu>Special mechanics</Menu></Menus>");

  TMainForm& F = Start();
  ExpectEveryEntryInTheMenus();
  // The skeleton leaf that now leads to a puzzle opens and is not marked as leading nowhere.
  QAction* Grouped = Item("Cubes\\Grouped");
  ASSERT_NE(Grouped, nullptr);
  EXPECT_TRUE(Grouped->isEnabled());
  EXPECT_EQ(F.PuzzleMenuImageIndex(Grouped), kFromLibrary);

  const char* Paths[] = {"Cubes\\Grouped\\Menu test cube", "Special mechanics\\Menu test cube"};
  for (const char* Path : Paths) {
    SCOPED_TRACE(Path);
    F.LoadDefaultPuzzle();
    ASSERT_NE(F.CurrentPuzzle->Header.Name, "Menu test cube");
    QAction* A = Item(Path);
    ASSERT_NE(A, nullptr);
    A->trigger();
    ASSERT_TRUE(WaitFor([&] { return F.CurrentPuzzle->Header.Name == "Menu test cube"; }));
    // Both paths of the entry are marked, whichever was used.
    for (const char* Marked : Paths) EXPECT_EQ(Mark(Marked), kBoth) << Marked;
    EXPECT_EQ(Mark("Cubes\\Grouped"), kBoth);
    EXPECT_EQ(Mark("Cubes\\3x3x3"), kFromLibrary);
  }
}
