#include "ui/uInstanceSlot.h"

#include <QLockFile>

namespace {
// More copies than anyone runs at once; past it the last slot is shared as before.
constexpr int kMaxSlots = 64;
}  // namespace

TInstanceSlot::TInstanceSlot(const QString& Folder) {
  for (int Slot = 1; Slot <= kMaxSlots; ++Slot) {
    auto Lock = std::make_unique<QLockFile>(Folder + QString("Instance%1.lock").arg(Slot));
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
