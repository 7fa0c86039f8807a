// The thumbnail folder on its own: what a key depends on, what counts as a picture in the cache
// (a damaged file does not), and which files storing a result replaces.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "ui/uThumbnailCache.h"

namespace {

constexpr int kSize = 16;

class ThumbnailCacheTest : public ::testing::Test {
 protected:
  QString Path(const QString& Name) const { return Dir.path() + "/" + Name; }

  void Write(const QString& Name, const QByteArray& Text) {
    QFile File(Path(Name));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.write(Text);
  }

  // A rendered picture of one colour where a renderer would leave it.
  QString Rendered(const QString& Key, QColor Colour, int Size = kSize) {
    QDir().mkpath(Cache.Dir());
    QImage Image(Size, Size, QImage::Format_RGB32);
    Image.fill(Colour);
    EXPECT_TRUE(Image.save(Cache.RenderTarget(Key), "PNG"));
    return Cache.RenderTarget(Key);
  }

  QStringList Files() const {
    QStringList Names = QDir(Cache.Dir()).entryList(QDir::Files);
    Names.sort();
    return Names;
  }

  QTemporaryDir Dir;
  TThumbnailCache Cache{Dir.path() + "/Thumbnails", kSize};
};

}  // namespace

TEST_F(ThumbnailCacheTest, TheKeyFollowsThePathTheSizeAndTheTimeOfTheDocument) {
  Write("a.xml", "<xml/>");
  Write("b.xml", "<xml/>");
  const QString A = Cache.Key(Path("a.xml"));
  ASSERT_FALSE(A.isEmpty());
  EXPECT_EQ(Cache.Key(Path("a.xml")), A);
  ASSERT_TRUE(QDir(Dir.path()).mkdir("x"));
  EXPECT_EQ(Cache.Key(Path("x/../a.xml")), A) << "one document, however it is named";
  EXPECT_NE(Cache.Key(Path("b.xml")), A);
  EXPECT_NE(TThumbnailCache(Cache.Dir(), 2 * kSize).Key(Path("a.xml")), A);
  EXPECT_TRUE(Cache.Key(Path("missing.xml")).isEmpty());
  EXPECT_TRUE(Cache.Key(Dir.path()).isEmpty());

  QFile File(Path("a.xml"));
  ASSERT_TRUE(File.open(QIODevice::ReadWrite));
  const QDateTime Time = File.fileTime(QFileDevice::FileModificationTime);
  ASSERT_TRUE(File.setFileTime(Time.addSecs(-60), QFileDevice::FileModificationTime));
  File.close();
  const QString Older = Cache.Key(Path("a.xml"));
  EXPECT_NE(Older, A) << "another modification time";
  Write("a.xml", "<xml />");
  QFile Again(Path("a.xml"));
  ASSERT_TRUE(Again.open(QIODevice::ReadWrite));
  ASSERT_TRUE(Again.setFileTime(Time.addSecs(-60), QFileDevice::FileModificationTime));
  Again.close();
  EXPECT_NE(Cache.Key(Path("a.xml")), Older) << "another size at the same time";
}

TEST_F(ThumbnailCacheTest, OnlyASoundPictureOfTheRightSizeIsFound) {
  Write("a.xml", "<xml/>");
  const QString Key = Cache.Key(Path("a.xml"));
  EXPECT_FALSE(Cache.Find(Key).Found());
  EXPECT_FALSE(Cache.Find(QString()).Found());

  // A renderer's picture of the wrong size, or no picture at all, is not taken in.
  EXPECT_FALSE(Cache.StorePicture(Key, Rendered(Key, Qt::red, kSize + 1)));
  EXPECT_FALSE(QFile::exists(Cache.RenderTarget(Key)));
  EXPECT_FALSE(Cache.StorePicture(Key, Cache.RenderTarget(Key)));
  EXPECT_FALSE(Cache.Find(Key).Found());

  ASSERT_TRUE(Cache.StorePicture(Key, Rendered(Key, Qt::red)));
  const TThumbnailCache::TEntry Entry = Cache.Find(Key);
  ASSERT_TRUE(Entry.Found());
  EXPECT_EQ(Entry.Picture.pixelColor(3, 3), QColor(Qt::red));
  EXPECT_TRUE(Entry.Error.isEmpty());

  // A picture cut short, as a full disk leaves it, counts as none: it is drawn again.
  const QString File = Cache.Dir() + Key + ".png";
  QFile Picture(File);
  ASSERT_TRUE(Picture.open(QIODevice::ReadWrite));
  ASSERT_TRUE(Picture.resize(Picture.size() / 2));
  Picture.close();
  EXPECT_FALSE(Cache.Find(Key).Found());
}

TEST_F(ThumbnailCacheTest, AResultReplacesTheDocumentsOlderResultsOnly) {
  Write("a.xml", "<xml/>");
  Write("b.xml", "<xml/>");
  const QString A1 = Cache.Key(Path("a.xml"));
  const QString B = Cache.Key(Path("b.xml"));
  ASSERT_TRUE(Cache.StorePicture(A1, Rendered(A1, Qt::red)));
  ASSERT_TRUE(Cache.StorePicture(B, Rendered(B, Qt::blue)));

  // The document fails after a change: its error replaces its old picture.
  Write("a.xml", "<xml>broken");
  const QString A2 = Cache.Key(Path("a.xml"));
  ASSERT_NE(A2, A1);
  // A renderer of another program still writing the document's picture is left alone.
  const QString Foreign = Cache.Dir() + A2 + ".999999.part.png";
  QFile(Foreign).open(QIODevice::WriteOnly);
  ASSERT_TRUE(Cache.StoreError(A2, "a.xml:1: the document ends too soon\n"));
  EXPECT_FALSE(Cache.Find(A1).Found());
  EXPECT_EQ(Cache.Find(A2).Error, "a.xml:1: the document ends too soon");
  EXPECT_TRUE(Cache.Find(A2).Picture.isNull());
  EXPECT_TRUE(Cache.Find(B).Found());
  EXPECT_TRUE(QFile::exists(Foreign));

  // Mended: the picture replaces the error.
  Write("a.xml", "<xml>mended</xml>");
  const QString A3 = Cache.Key(Path("a.xml"));
  ASSERT_TRUE(Cache.StorePicture(A3, Rendered(A3, Qt::green)));
  EXPECT_FALSE(Cache.Find(A2).Found());
  EXPECT_EQ(Cache.Find(A3).Picture.pixelColor(0, 0), QColor(Qt::green));
  QStringList Expected{QFileInfo(Foreign).fileName(), A3 + ".png", B + ".png"};
  Expected.sort();
  EXPECT_EQ(Files(), Expected);
}

// Where results cannot be kept, a picture drawn still reaches the window (drawn into a private
// folder and handed over), no error is kept, and the user is to be told once.
TEST_F(ThumbnailCacheTest, AFolderThatCannotBeWrittenHandsPicturesOverWithoutKeepingThem) {
  Write("blocker", "a file where the folder should be");
  const TThumbnailCache Blocked(Path("blocker/Thumbnails"), kSize);
  Write("a.xml", "<xml/>");
  const QString Key = Blocked.Key(Path("a.xml"));
  ASSERT_FALSE(Key.isEmpty());
  EXPECT_FALSE(Blocked.Writable());
  EXPECT_TRUE(Blocked.TakeUnwritableNotice());
  EXPECT_FALSE(Blocked.TakeUnwritableNotice()) << "said once";

  const QString Target = Blocked.RenderTarget(Key);
  EXPECT_FALSE(Target.startsWith(Blocked.Dir()));
  QImage Image(kSize, kSize, QImage::Format_RGB32);
  Image.fill(Qt::red);
  ASSERT_TRUE(Image.save(Target, "PNG")) << Target.toStdString();
  const QImage Taken = Blocked.TakePicture(Key, Target);
  ASSERT_FALSE(Taken.isNull());
  EXPECT_EQ(Taken.pixelColor(0, 0), QColor(Qt::red));
  EXPECT_FALSE(QFile::exists(Target));
  EXPECT_FALSE(Blocked.StoreError(Key, "a.xml:1: broken"));
  EXPECT_FALSE(Blocked.Find(Key).Found());

  // A writable folder is not said to be otherwise.
  EXPECT_TRUE(Cache.Writable());
  EXPECT_FALSE(Cache.TakeUnwritableNotice());
}

// An error text is read a line or two at most: a huge one (damaged, or not ours) costs no more.
TEST_F(ThumbnailCacheTest, AnErrorTextIsReadOnlyALineOrTwo) {
  Write("a.xml", "<xml/>");
  const QString Key = Cache.Key(Path("a.xml"));
  ASSERT_TRUE(Cache.StoreError(Key, "first line\nsecond line\nthird line\n"));
  EXPECT_EQ(Cache.Find(Key).Error, "first line\nsecond line");

  QFile Huge(Cache.Dir() + Key + ".txt");
  ASSERT_TRUE(Huge.open(QIODevice::WriteOnly | QIODevice::Truncate));
  Huge.write(QByteArray(8 << 20, 'x'));
  Huge.close();
  const QString Error = Cache.Find(Key).Error;
  EXPECT_FALSE(Error.isEmpty());
  EXPECT_LE(Error.size(), 2 * TThumbnailCache::kErrorBytes + 1);
}
