// TDocumentWatcher: tells when any of a set of files changes, once the writes have stopped for a
// moment. Editors save in different ways: in place, or by writing a new file and renaming it over
// the old one (the watched file is then gone from the watch), or by removing and creating it. So
// the folders are watched as well, each file's size and time are compared, and a file that came
// back is watched again; a file that does not exist yet is noticed when it appears.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QStringList>

class QFileSystemWatcher;
class QTimer;

class TDocumentWatcher : public QObject {
  Q_OBJECT
 public:
  explicit TDocumentWatcher(QObject* Parent);

  // Watches Files (absolute names) from now on; an empty list stops watching.
  void Watch(const QStringList& Files);
  const QStringList& Files() const { return FFiles; }
  // How long the files must stay quiet before Changed is emitted.
  void SetQuietMs(int Ms);

 signals:
  // Some watched file was written, replaced, created or removed.
  void Changed();

 private:
  struct TStamp {
    bool Exists = false;
    qint64 Size = -1;
    QDateTime Modified;
    quint64 Inode = 0;
    bool operator==(const TStamp&) const = default;
  };
  static TStamp StampOf(const QString& File);
  // Compares the stamps; a difference restarts the quiet period.
  void Look();
  void Rearm();

  QFileSystemWatcher* FWatcher = nullptr;
  QTimer* FQuiet = nullptr;
  QStringList FFiles;
  QHash<QString, TStamp> FStamps;
};
