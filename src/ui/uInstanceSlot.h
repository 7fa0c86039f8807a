// TInstanceSlot: lets several copies of the program run from one writable folder without one
// overwriting what another wrote. Each running copy holds a numbered slot (a lock file in the
// folder, freed when the process ends, however it ends) and keeps its own saved state and
// recovery journal under that slot's names; the settings file is shared and merged by key.
// Slot 1, the one a lone copy gets, uses the plain names ("Saved.cub").
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QLockFile;

class TInstanceSlot {
 public:
  // Takes the lowest free slot of Folder (ending with "/").
  explicit TInstanceSlot(const QString& Folder);
  ~TInstanceSlot();
  int Number() const { return FNumber; }
  // "Saved" + suffix + ".cub": "" for slot 1, "-2" for slot 2, ...
  QString Suffix() const { return FNumber <= 1 ? QString() : QString("-%1").arg(FNumber); }
  // What stood in the place of a lock file and was set aside, one line each, for the user.
  const QStringList& SetAside() const { return FSetAside; }

 private:
  int FNumber = 1;
  QStringList FSetAside;
  std::unique_ptr<QLockFile> FLock;
};
