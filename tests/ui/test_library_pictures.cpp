// The library window's grid of pictures, on the real window with the real helper program: a
// picture in the cache is shown without drawing, a document written since is drawn again, a
// document that cannot be loaded shows the placeholder with its error, the window keeps
// handling events while the helpers draw, and the grid opens and selects as the table does.
// The program folder holds a small library of its own, so that the helpers have little to do.
#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTimer>
#include <QtTest/QTest>

#include "ui/SmallLibraryFixture.h"
#include "ui/uLibraryForm.h"
#include "ui/uThumbnailCache.h"
#include "ui/uThumbnailRenderer.h"

namespace {

const QString kFixtures = QStringLiteral(QUORVEX_FIXTURES_DIR "/xml/");

// Pictures are compared in one format: icons hand back whatever the platform keeps.
QImage Normal(const QImage& Image) { return Image.convertToFormat(QImage::Format_RGB32); }

QImage Shown(const QListWidgetItem& Item) {
  const int S = TLibraryForm::kPictureSize;
  return Normal(Item.icon().pixmap(S, S).toImage());
}

}  // namespace

class LibraryPicturesTest : public SmallLibraryTest {
 protected:
  void Copy(const QString& Fixture, const QString& Name) {
    ASSERT_TRUE(QFile::copy(kFixtures + Fixture, Document(Name))) << Fixture.toStdString();
  }

  // The 3x3x3 fixture under another name, so the library lists it once more.
  void CopyCubeAs(const QString& FileName, const QString& Name) {
    QFile Source(kFixtures + "cube3.xml");
    ASSERT_TRUE(Source.open(QIODevice::ReadOnly));
    Write(FileName, Source.readAll().replace("<Name>Cube 3x3x3</Name>", "<Name>" + Name.toUtf8() + "</Name>"));
  }

  // Opens the window on the library of the folder and shows the library in the grid.
  TLibraryForm& ShowPictures() {
    if (!Form) Start();
    Form->ShowLibrary();
    TLibraryForm& L = *Form->LibraryForm();
    L.ShowPictures(true);
    QCoreApplication::processEvents();
    return L;
  }

  bool WaitForPictures(int Ms = 60000) {
    return WaitFor([this] { return Form->LibraryForm()->Renderer()->Pending() == 0; }, Ms);
  }

  QListWidgetItem* PictureOf(const QString& Name) {
    QListWidget& Grid = *Form->LibraryForm()->Pictures();
    for (int i = 0; i < Grid.count(); ++i)
      if (Grid.item(i)->text() == Name) return Grid.item(i);
    ADD_FAILURE() << "no picture named " << Name.toStdString();
    return nullptr;
  }

  const TThumbnailCache& Cache() { return *Form->LibraryForm()->ThumbnailCache(); }

  QStringList CacheFiles() {
    return QDir(Cache().Dir()).entryList({"*.png", "*.txt"}, QDir::Files, QDir::Name);
  }
};

TEST_F(LibraryPicturesTest, APictureInTheCacheIsShownAndAChangedDocumentIsDrawnAgain) {
  Copy("cube3.xml", "cube3.xml");
  Copy("megaminx.xml", "megaminx.xml");
  // A picture no renderer would draw, planted under the megaminx's key: it is shown as it is.
  TThumbnailCache Planted(Path("Thumbnails"), TLibraryForm::kPictureSize);
  QImage Magenta(TLibraryForm::kPictureSize, TLibraryForm::kPictureSize, QImage::Format_RGB32);
  Magenta.fill(Qt::magenta);
  ASSERT_TRUE(QDir().mkpath(Planted.Dir()));
  ASSERT_TRUE(Magenta.save(Planted.RenderTarget("x"), "PNG"));
  ASSERT_TRUE(Planted.StorePicture(Planted.Key(Document("megaminx.xml")), Planted.RenderTarget("x")));

  TLibraryForm& L = ShowPictures();
  ASSERT_EQ(Cache().Dir(), Planted.Dir());
  EXPECT_EQ(L.Renderer()->Total(), 1) << "only the cube is drawn";
  ASSERT_TRUE(WaitForPictures());
  ASSERT_EQ(L.Pictures()->count(), 2);
  EXPECT_EQ(Shown(*PictureOf("Megaminx")), Magenta);
  const QString CubeKey = Cache().Key(Document("cube3.xml"));
  const QImage Cube = Shown(*PictureOf("Cube 3x3x3"));
  EXPECT_EQ(Cube, Normal(Cache().Find(CubeKey).Picture));
  EXPECT_NE(Cube, Normal(PlaceholderPicture(TLibraryForm::kPictureSize, false)));
  const QStringList Before = CacheFiles();
  EXPECT_EQ(Before.size(), 2) << Before.join(", ").toStdString();

  // Showing again with nothing changed draws nothing.
  L.close();
  ShowPictures();
  EXPECT_EQ(L.Renderer()->Total(), 0);
  EXPECT_EQ(CacheFiles(), Before);

  // The cube is written again with another start view: its picture is stale and drawn anew.
  QFile File(Document("cube3.xml"));
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  QByteArray Text = File.readAll();
  File.close();
  Text.replace("<Menu>Cubes</Menu>", "<Menu>Cubes</Menu>\n    <StartView ZAngle=\"45\" XAngle=\"54.74\"/>");
  ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
  File.write(Text);
  File.close();
  const QString NewKey = Cache().Key(Document("cube3.xml"));
  ASSERT_NE(NewKey, CubeKey);
  L.close();
  ShowPictures();
  EXPECT_EQ(L.Renderer()->Total(), 1);
  ASSERT_TRUE(WaitForPictures());
  const QImage Redrawn = Shown(*PictureOf("Cube 3x3x3"));
  EXPECT_EQ(Redrawn, Normal(Cache().Find(NewKey).Picture));
  EXPECT_NE(Redrawn, Cube);
  EXPECT_FALSE(Cache().Find(CubeKey).Found()) << "the stale picture is removed";
  EXPECT_EQ(CacheFiles().size(), 2);
}

TEST_F(LibraryPicturesTest, ADocumentThatFailsToLoadShowsThePlaceholderAndItsError) {
  Copy("cube3.xml", "cube3.xml");
  // The library lists it (its header is sound); loading it stops at the script.
  Write("bad_script.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xml Data_Version=\"2\">\n"
                          "  <Interface><Name>Bad script</Name><Menu>Broken</Menu></Interface>\n"
                          "  <Script>\n    b := (a + ;\n  </Script>\n</xml>\n");
  TLibraryForm& L = ShowPictures();
  ASSERT_TRUE(WaitForPictures());
  const QListWidgetItem* Bad = PictureOf("Bad script");
  ASSERT_NE(Bad, nullptr);
  EXPECT_EQ(Shown(*Bad), Normal(PlaceholderPicture(TLibraryForm::kPictureSize, true)));
  // The helper's own message, which names the file and where it went wrong.
  QProcess Helper;
  Helper.start(L.Renderer()->Program, {"render", Document("bad_script.xml"), "-o", Path("bad.png"), "--size", "8x8"});
  ASSERT_TRUE(Helper.waitForFinished(30000));
  EXPECT_EQ(Helper.exitCode(), 1);
  const QString Message = QString::fromUtf8(Helper.readAllStandardError()).trimmed().section("render: ", 1);
  EXPECT_TRUE(Message.contains("bad_script.xml:4")) << Message.toStdString();
  EXPECT_EQ(Bad->toolTip(), Message);
  EXPECT_NE(Shown(*PictureOf("Cube 3x3x3")), Shown(*Bad));

  // The error is kept with the document's key: the next window shows it without drawing.
  L.close();
  Finish();
  TLibraryForm& Again = ShowPictures();
  EXPECT_EQ(Again.Renderer()->Total(), 0);
  EXPECT_EQ(PictureOf("Bad script")->toolTip(), Message);
}

// A pictures folder that cannot be made or written (here a file stands in its place, which holds
// for every user, root included) keeps nothing: the pictures are drawn all the same, and the user
// is told once.
TEST_F(LibraryPicturesTest, PicturesThatCannotBeKeptAreDrawnAnywayAndSaidOnce) {
  Copy("cube3.xml", "cube3.xml");
  CopyCubeAs("other.xml", "Other cube");
  Write("../../Thumbnails", "not a folder");
  TLibraryForm& L = ShowPictures();
  ASSERT_FALSE(Cache().Writable());
  ASSERT_TRUE(WaitForPictures());
  const QString Said = "The pictures cannot be kept";
  EXPECT_TRUE(Form->NoteText().startsWith(Said)) << Form->NoteText().toStdString();
  for (const char* Name : {"Cube 3x3x3", "Other cube"}) {
    const QListWidgetItem* Item = PictureOf(Name);
    ASSERT_NE(Item, nullptr);
    EXPECT_NE(Shown(*Item), Normal(PlaceholderPicture(TLibraryForm::kPictureSize, true))) << Name;
    EXPECT_NE(Shown(*Item), Normal(PlaceholderPicture(TLibraryForm::kPictureSize, false))) << Name;
    EXPECT_EQ(Item->toolTip(), Name);
  }
  EXPECT_EQ(Form->LogLines().filter(Said).size(), 1);
  // Shown again, nothing more is said.
  L.ShowPictures(false);
  L.ShowPictures(true);
  ASSERT_TRUE(WaitForPictures());
  EXPECT_EQ(Form->LogLines().filter(Said).size(), 1);
}

TEST_F(LibraryPicturesTest, AMissingHelperShowsItsErrorAndIsNotKeptAsTheDocumentsFault) {
  Copy("cube3.xml", "cube3.xml");
  Start();
  Form->ShowLibrary();
  TLibraryForm& L = *Form->LibraryForm();
  L.Renderer()->Program = Path("no-such-program");
  ShowPictures();
  ASSERT_TRUE(WaitForPictures());
  const QString Key = Cache().Key(Document("cube3.xml"));
  const QListWidgetItem* Cube = PictureOf("Cube 3x3x3");
  EXPECT_EQ(Shown(*Cube), Normal(PlaceholderPicture(TLibraryForm::kPictureSize, true)));
  EXPECT_TRUE(Cube->toolTip().contains("no-such-program")) << Cube->toolTip().toStdString();
  EXPECT_FALSE(Cache().Find(Key).Found());
}

TEST_F(LibraryPicturesTest, TheWindowHandlesEventsWhileSeparateProcessesDraw) {
  for (const char* Name : {"cube3.xml", "cube7.xml", "megaminx.xml"}) Copy(Name, Name);
  CopyCubeAs("second.xml", "Second cube");
  CopyCubeAs("third.xml", "Third cube");
  Start();
  int Ticks = 0, TicksBeforeFirst = -1;
  QTimer Tick;
  QObject::connect(&Tick, &QTimer::timeout, [&] { ++Ticks; });
  Tick.start(0);
  Form->ShowLibrary();
  TLibraryForm& L = *Form->LibraryForm();
  L.ShowPictures(true);
  TThumbnailRenderer& Renderer = *L.Renderer();
  QObject::connect(&Renderer, &TThumbnailRenderer::Finished, [&] {
    if (TicksBeforeFirst < 0) TicksBeforeFirst = Ticks;
  });
  // Asking for the pictures returned at once, with every one still to be drawn by a helper.
  EXPECT_EQ(Renderer.Total(), 5);
  EXPECT_EQ(Renderer.Done(), 0);
  const QList<qint64> Helpers = Renderer.RunningProcessIds();
  EXPECT_FALSE(Helpers.isEmpty());
  EXPECT_FALSE(Helpers.contains(QCoreApplication::applicationPid()));
  EXPECT_LE(Helpers.size(), Renderer.MaxProcesses);

  // While they draw, the filter still narrows the table at once and the progress bar shows.
  QCoreApplication::processEvents();
  EXPECT_TRUE(L.PicturesProgress()->isVisible());
  L.ShowPictures(false);
  L.FilterEdit()->setText("megaminx");
  EXPECT_EQ(L.Grid()->rowCount(), 1);
  EXPECT_GT(Renderer.Pending(), 0);
  ASSERT_TRUE(WaitForPictures());
  EXPECT_GT(TicksBeforeFirst, 0) << "the event loop ran before the first picture was ready";
  EXPECT_FALSE(L.PicturesProgress()->isVisible());
}

TEST_F(LibraryPicturesTest, TheGridFollowsTheFilterOpensByEnterAndKeepsTheChoiceForTheNextStart) {
  Copy("cube3.xml", "cube3.xml");
  Copy("megaminx.xml", "megaminx.xml");
  TLibraryForm& L = ShowPictures();
  L.FilterEdit()->setText("mega");
  ASSERT_EQ(L.Pictures()->count(), 1);
  EXPECT_EQ(L.Pictures()->item(0)->text(), "Megaminx");
  L.FilterEdit()->clear();
  ASSERT_EQ(L.Pictures()->count(), 2);
  // A picture chosen in the grid is the entry the table's actions and Enter use.
  const int Row = L.Pictures()->row(PictureOf("Megaminx"));
  L.Pictures()->setCurrentRow(Row);
  ASSERT_NE(L.SelectedItem(), nullptr);
  EXPECT_EQ(L.SelectedItem()->Name, "Megaminx");
  QTest::keyClick(L.Pictures(), Qt::Key_Return);
  EXPECT_EQ(Form->CurrentPuzzle->Header.Name, "Megaminx");
  EXPECT_FALSE(L.isVisible());
  Form->ShowLibrary();
  QCoreApplication::processEvents();
  EXPECT_TRUE(L.PicturesShown());
  const QBrush Highlight = L.palette().brush(QPalette::Active, QPalette::Highlight);
  EXPECT_EQ(L.Pictures()->item(Row)->background(), Highlight);
  ASSERT_TRUE(WaitForPictures());
  L.close();
  QSettings Ini(Form->SettingsFileName(), QSettings::IniFormat);
  EXPECT_TRUE(Ini.value("LibraryForm/ShowPictures").toBool());
  Finish();
  Start();
  Form->ShowLibrary();
  QCoreApplication::processEvents();
  EXPECT_TRUE(Form->LibraryForm()->PicturesShown());
  EXPECT_TRUE(Form->LibraryForm()->PicturesButton()->isChecked());
}
