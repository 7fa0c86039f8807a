// TRecoveryJournal: what keeps a solve when the program dies without closing (a crash, a kill,
// a power cut). While a puzzle is shown, the window starts the journal from the puzzle as it
// stands (a snapshot in the saved-state format) and, after every completed move, appends one
// short record per change of the histories, marks and counters. A normal close removes both
// files; the next start replays a journal left behind onto its snapshot.
//
// Files, in the folder given (Stem is "Recovery" or, per program instance, "Recovery-2"...):
//   Stem.journal      text, one record a line, each line ending in " #" and a hash of the line
//   Stem-GEN.cub      the snapshot the journal starts from; GEN grows with every new start, and
//                     the journal is replaced (renamed over) only after its snapshot is complete,
//                     so a crash at any moment leaves a journal and the snapshot it names.
// The records:
//   T typ axis layers angle distance   a new turn on the undo history (the redo history empties)
//   U k / R k                          k undos / redos
//   K n marks                          the marks become this list (n of them, comma-separated)
//   C                                  only the counters changed
// and every record ends with the timer, the move counter's base and the lengths of both
// histories after it, which the replay checks. Angles are hexadecimal floating point, exact.
// The writer never throws: a journal that cannot be written is switched off with a warning.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/uTurn.h"

class TPuzzle;

class TRecoveryJournal {
 public:
  // Folder ends with "/".
  TRecoveryJournal(std::string Folder, std::string Stem);
  ~TRecoveryJournal();
  TRecoveryJournal(const TRecoveryJournal&) = delete;
  TRecoveryJournal& operator=(const TRecoveryJournal&) = delete;

  // Starts over from the puzzle as it stands (after a load, a reset, an edit of its parts).
  void Start(TPuzzle& Puzzle);
  // Appends what changed since the last Start or Sync; starts over when a change cannot be
  // written as records. Nothing while no journal is running.
  void Sync(TPuzzle& Puzzle);
  // Stops and removes the journal and its snapshot (after a normal close).
  void Discard();
  bool Running() const { return FFd >= 0; }
  std::string JournalFileName() const { return FFolder + FStem + ".journal"; }

  // --- Recovery ---

  struct TReplayResult {
    std::unique_ptr<TPuzzle> Puzzle;  // the snapshot and the good records; null without a snapshot
    int Records = 0;                  // records applied
    bool Whole = false;               // every record was good
    std::string Error;                // why not (the snapshot, or the first bad record), for a message
  };
  // Whether a journal is left in the folder.
  bool Exists() const;
  // Loads the snapshot the journal names (into a puzzle of its class, after-load set-up done)
  // and applies the records, read one at a time (a journal of any size is read as far as its
  // records are good). A last line cut short is left out. A damaged or impossible record (a turn
  // `play` would refuse, histories that do not match) ends the replay: the puzzle holds the
  // snapshot and every record before it, and Whole is false. A header or snapshot that is wrong
  // (missing, changed, not a regular file) gives no puzzle. Never waits on a file that is not a
  // regular one, and never throws.
  TReplayResult Replay() const;
  // Renames the journal and the snapshot it names to ".bad" beside them, for the user: the
  // snapshot was not replaced by a newer state. Returns the new names (none when there was
  // nothing to set aside).
  std::vector<std::string> SetAside() const;
  // Removes a journal left behind and its snapshot (once its state is safe elsewhere).
  void Forget() const;
  // A start that dies while recovering must not die again at the next one: the recovery is
  // marked as begun before anything is read, and the mark removed once the recovered state
  // stands. False (and nothing marked) when the mark of a recovery that never finished is found.
  bool BeginRecovery() const;
  void EndRecovery() const;
  std::string RecoveringMarkName() const;

 private:
  struct TShadow {
    std::vector<TTurn> Undo, Redo;
    std::vector<int32_t> Marks;
    int32_t Timer = 0, Moves = 0;
  };
  std::string SnapshotName(uint64_t Generation) const;
  // The path of the snapshot a journal left in the folder names; "" when none can be read.
  std::string LeftSnapshot() const;
  void Append(const std::string& Lines);
  void Disable(const std::string& Why);
  // The records that turn the shadow into the puzzle's state; false when none can.
  bool Diff(const TPuzzle& Puzzle, std::string& Lines);

  std::string FFolder;
  std::string FStem;
  int FFd = -1;
  uint64_t FGeneration = 0;
  TShadow FShadow;
};
