#include "ui/uDocumentWatcher.h"

#include <sys/stat.h>

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>

namespace {
// Well within half a second of the last write: a moment of quiet (editors save in several
// writes), then the reload.
constexpr int kDefaultQuietMs = 120;
}  // namespace

TDocumentWatcher::TDocumentWatcher(QObject* Parent) : QObject(Parent) {
  FWatcher = new QFileSystemWatcher(this);
  FQuiet = new QTimer(this);
  FQuiet->setSingleShot(true);
  FQuiet->setInterval(kDefaultQuietMs);
  connect(FWatcher, &QFileSystemWatcher::fileChanged, this, [this] { Look(); });
  connect(FWatcher, &QFileSystemWatcher::directoryChanged, this, [this] { Look(); });
  connect(FQuiet, &QTimer::timeout, this, [this] {
    Rearm();
    emit Changed();
  });
}

void TDocumentWatcher::SetQuietMs(int Ms) { FQuiet->setInterval(Ms); }

TDocumentWatcher::TStamp TDocumentWatcher::StampOf(const QString& File) {
  TStamp Stamp;
  const QFileInfo Info(File);
  if (!Info.exists()) return Stamp;
  Stamp.Exists = true;
  Stamp.Size = Info.size();
  Stamp.Modified = Info.lastModified();
  // A rename over the file gives another inode even when size and time look the same.
  struct stat St;
  if (::stat(File.toLocal8Bit().constData(), &St) == 0) Stamp.Inode = static_cast<quint64>(St.st_ino);
  return Stamp;
}

void TDocumentWatcher::Watch(const QStringList& Files) {
  FQuiet->stop();
  if (!FWatcher->files().isEmpty()) FWatcher->removePaths(FWatcher->files());
  if (!FWatcher->directories().isEmpty()) FWatcher->removePaths(FWatcher->directories());
  FFiles = Files;
  FFiles.removeDuplicates();
  Rearm();
}

void TDocumentWatcher::Rearm() {
  FStamps.clear();
  QSet<QString> Folders;
  for (const QString& File : FFiles) {
    FStamps.insert(File, StampOf(File));
    if (QFileInfo::exists(File) && !FWatcher->files().contains(File)) FWatcher->addPath(File);
    const QString Folder = QFileInfo(File).absolutePath();
    if (QFileInfo(Folder).isDir()) Folders.insert(Folder);
  }
  for (const QString& Folder : Folders)
    if (!FWatcher->directories().contains(Folder)) FWatcher->addPath(Folder);
}

void TDocumentWatcher::Look() {
  for (const QString& File : FFiles)
    if (StampOf(File) != FStamps.value(File)) {
      // Written again: the quiet period starts over, so a save in several writes reloads once.
      FQuiet->start();
      return;
    }
}
