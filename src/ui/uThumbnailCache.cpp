// The thumbnail folder: keys from a document's path, size and time; reading, storing and pruning.
#include "ui/uThumbnailCache.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryFile>
#include <cstdio>

namespace {

// The part of a key that names the document: its path's hash, shared by all its versions.
QString DocumentStem(const QString& Key) { return Key.section('-', 0, 0); }

}  // namespace

TThumbnailCache::TThumbnailCache(QString Dir, int Size) : FDir(std::move(Dir)), FSize(Size) {
  if (!FDir.endsWith('/')) FDir += '/';
}

TThumbnailCache::~TThumbnailCache() = default;

bool TThumbnailCache::Writable() const {
  if (!FWritable) {
    // Asked of the folder itself (a read-only mount, a folder of another owner, a file in its
    // place), not guessed from its permission bits.
    bool Ok = QDir().mkpath(FDir) && QFileInfo(FDir).isDir();
    if (Ok) {
      QTemporaryFile Probe(FDir + "probe-XXXXXX");
      Ok = Probe.open();
    }
    FWritable = Ok;
  }
  return *FWritable;
}

QString TThumbnailCache::Key(const QString& Document) const {
  const QFileInfo Info(Document);
  if (!Info.isFile()) return QString();
  // Sixteen bytes of the hash keep names short; a clash between two of a user's documents is
  // not a practical concern.
  const QByteArray Hash = QCryptographicHash::hash(Info.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1);
  return QString::fromLatin1(Hash.left(16).toHex()) + '-' + QString::number(Info.size()) + '-' +
         QString::number(Info.lastModified().toMSecsSinceEpoch()) + '-' + QString::number(FSize);
}

bool TThumbnailCache::TakeUnwritableNotice() const {
  if (Writable() || FNoticeTaken) return false;
  FNoticeTaken = true;
  return true;
}

QString TThumbnailCache::PictureFile(const QString& Key) const { return FDir + Key + ".png"; }

QString TThumbnailCache::ErrorFile(const QString& Key) const { return FDir + Key + ".txt"; }

TThumbnailCache::TEntry TThumbnailCache::Find(const QString& Key) const {
  TEntry Entry;
  if (Key.isEmpty()) return Entry;
  QImageReader Reader(PictureFile(Key), "png");
  if (Reader.canRead()) {
    Entry.Picture = Reader.read();
    if (!Entry.Picture.isNull()) return Entry;
  }
  QFile Error(ErrorFile(Key));
  if (Error.open(QIODevice::ReadOnly)) {
    QStringList Lines;
    while (Lines.size() < kErrorLines && !Error.atEnd()) {
      const QString Line = QString::fromUtf8(Error.readLine(kErrorBytes)).trimmed();
      if (!Line.isEmpty()) Lines << Line;
      if (Error.pos() >= kErrorBytes) break;
    }
    Entry.Error = Lines.join('\n');
  }
  return Entry;
}

QString TThumbnailCache::RenderTarget(const QString& Key) const {
  QString Folder = FDir;
  if (!Writable()) {
    if (!FScratch) FScratch = std::make_unique<QTemporaryDir>();
    if (FScratch->isValid()) Folder = FScratch->path() + '/';
  }
  return Folder + Key + '.' + QString::number(QCoreApplication::applicationPid()) + ".part.png";
}

QImage TThumbnailCache::TakePicture(const QString& Key, const QString& RenderedFile) const {
  if (Writable()) return StorePicture(Key, RenderedFile) ? Find(Key).Picture : QImage();
  QImage Picture;
  QImageReader Reader(RenderedFile, "png");
  if (Reader.size() == QSize(FSize, FSize)) Picture = Reader.read();
  QFile::remove(RenderedFile);
  return Picture;
}

bool TThumbnailCache::StorePicture(const QString& Key, const QString& RenderedFile) const {
  if (QImageReader(RenderedFile, "png").size() != QSize(FSize, FSize)) {
    QFile::remove(RenderedFile);
    return false;
  }
  // rename() replaces the target in one step where QFile::rename refuses an existing one.
  if (std::rename(QFile::encodeName(RenderedFile).constData(), QFile::encodeName(PictureFile(Key)).constData()) != 0)
    return false;
  QFile::remove(ErrorFile(Key));
  RemoveOlder(Key);
  return true;
}

bool TThumbnailCache::StoreError(const QString& Key, const QString& Error) const {
  if (!Writable()) return false;
  QSaveFile File(ErrorFile(Key));
  if (!File.open(QIODevice::WriteOnly)) return false;
  File.write(Error.toUtf8());
  if (!File.commit()) return false;
  RemoveOlder(Key);
  return true;
}

void TThumbnailCache::RemoveOlder(const QString& Key) const {
  QDir Folder(FDir);
  const QString Stem = DocumentStem(Key);
  for (const QString& Name : Folder.entryList({Stem + "-*.png", Stem + "-*.txt"}, QDir::Files)) {
    // Pictures still being written by a renderer end in ".part.png" and are theirs to finish.
    if (Name.endsWith(".part.png")) continue;
    if (Name.section('.', 0, 0) != Key) Folder.remove(Name);
  }
}
