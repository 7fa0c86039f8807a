#include "ui/uInstanceSlot.h"

#include <sys/stat.h>

#include <QLockFile>

#include "files/uFileAccess.h"

namespace {
// More copies than anyone runs at once; past it the last slot is shared as before.
constexpr int kMaxSlots = 64;
// A lock file holds a process id, a program and a host name.
constexpr off_t kMaxLockBytes = 4096;
}  // namespace

TInstanceSlot::TInstanceSlot(const QString& Folder) {
  for (int Slot = 1; Slot <= kMaxSlots; ++Slot) {
    const QString Name = Folder + QString("Instance%1.lock").arg(Slot);
    // The lock reads a lock file it finds: anything but a small regular file (a pipe would keep
    // it waiting for ever, a device reading for ever) is not one and goes aside first.
    struct stat Info;
    if (::lstat(Name.toStdString().c_str(), &Info) == 0 && (!S_ISREG(Info.st_mode) || Info.st_size > kMaxLockBytes)) {
      const std::string Bad = SetFileAside(Name.toStdString());
      FSetAside << Name + " is not a lock file; " +
                       (Bad.empty() ? QString("it cannot be set aside") : "it was set aside as " + QString::fromStdString(Bad));
    }
    auto Lock = std::make_unique<QLockFile>(Name);
    // A lock whose process has died is stale and taken over at once.
    Lock->setStaleLockTime(0);
    if (Lock->tryLock(0)) {
      FNumber = Slot;
      FLock = std::move(Lock);
      return;
    }
    // A folder where no lock can be made at all (read-only) has no slots to share.
    if (Lock->error() == QLockFile::PermissionError || Lock->error() == QLockFile::UnknownError) return;
  }
}

TInstanceSlot::~TInstanceSlot() = default;
