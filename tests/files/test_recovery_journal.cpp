// The recovery journal: what a run writes is replayed to the same state; a journal cut at any
// byte is replayed up to its last whole record or refused, never half-applied; damaged journals
// and snapshots are refused with a reason and can be set aside.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <future>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "files/uLibrary.h"
#include "files/uRecoveryJournal.h"
#include "geometry/uUtils.h"
#include "model/uPart.h"
#include "model/uPuzzle.h"
#include "model/uSelection.h"
#include "test_stream_support.h"

namespace {

// QUORVEX_SOURCE_DIR has to be a string literal, because it is joined to the path after it at
// compile time.
const std::string kCube3 = QUORVEX_SOURCE_DIR "/data/Puzzles/Cubes/cube3.xml";
const std::string kCube2 = QUORVEX_SOURCE_DIR "/data/Puzzles/Cubes/cube2.xml";

// Uses EXPECT rather than ASSERT because gtest allows ASSERT only in functions that return void. A
// failed load is therefore reported, but the test still gets a puzzle and goes on with it.
std::unique_ptr<TPuzzle> Load(const std::string& File) {
  auto P = std::make_unique<TPuzzle>();
  EXPECT_TRUE(TLibrary::PuzzleLoadFromFile(*P, File)) << File;
  P->AfterLoadEvent();
  return P;
}

// Binary mode keeps the bytes as they are, which the cuts and comparisons below depend on. A file
// that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& Name) {
  std::ifstream In(Name, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

// The stream is a temporary and closes at the end of the statement, so the bytes are in the file
// before a following Replay reads it. Old contents are dropped, and a failed write is not
// reported.
void WriteFile(const std::string& Name, const std::string& Bytes) {
  std::ofstream(Name, std::ios::binary | std::ios::trunc) << Bytes;
}

// The journal's line seal, written from its documented form (FNV-1a, 64 bits, in hex).
std::string Sealed(const std::string& Line) {
  // The starting value is also the hash of an empty line, so Sealed("") gives " #cbf29ce484222325"
  // and a line feed.
  uint64_t Hash = 0xcbf29ce484222325ULL;
  // Xor comes before the multiplication; the other order is FNV-1 and gives other seals. The bytes
  // are taken as unsigned, since a negative char would be sign-extended and change the upper half
  // of the hash. Overflow wraps modulo 2^64, as the hash intends.
  for (const unsigned char C : Line) Hash = (Hash ^ C) * 0x100000001b3ULL;
  // Sixteen hex digits and the closing zero.
  char Text[17];
  std::snprintf(Text, sizeof(Text), "%016" PRIx64, Hash);
  // The seal covers the text before " #", not the separator or the line feed.
  return Line + " #" + Text + "\n";
}

// Both puzzles in the same state: every vertex, both histories, marks and counters.
void ExpectSameState(const TPuzzle& A, const TPuzzle& B, const std::string& What) {
  // The sizes are asserted before the loops index both sides. A failed ASSERT leaves this helper
  // only; the calling test runs on.
  ASSERT_EQ(A.FParts.size(), B.FParts.size()) << What;
  for (size_t i = 0; i < A.FParts.size(); ++i) {
    const auto& VA = A.FParts[i]->Vertices();
    const auto& VB = B.FParts[i]->Vertices();
    ASSERT_EQ(VA.size(), VB.size()) << What;
    // Compared by distance, because floating-point rotations need not end on identical bits.
    for (size_t k = 0; k < VA.size(); ++k) ASSERT_LT((VA[k] - VB[k]).GetAbs(), 1e-9) << What << " part " << i;
  }
  // Compares the turns pointed to, since the two puzzles hold separate objects and their pointers
  // would differ. A failed size check leaves just this lambda, so the remaining comparisons still
  // run.
  auto SameHistory = [&](const auto& X, const auto& Y, const char* Which) {
    ASSERT_EQ(X.size(), Y.size()) << What << " " << Which;
    for (size_t i = 0; i < X.size(); ++i) EXPECT_TRUE(*X[i] == *Y[i]) << What << " " << Which << " " << i;
  };
  SameHistory(A.UndoStack, B.UndoStack, "undo");
  SameHistory(A.RedoStack, B.RedoStack, "redo");
  EXPECT_EQ(A.Marks(), B.Marks()) << What;
  EXPECT_EQ(A.TimerValue, B.TimerValue) << What;
  EXPECT_EQ(A.MovesValue, B.MovesValue) << What;
}

class RecoveryJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Collects warnings instead of failing on them; tests check the list for silence or for the
    // one warning they expect.
    TUtils::SetWarningHandler([this](const std::string& S) { Warnings.push_back(S); });
    // Starts each test from the same point of the shared random sequence, whichever tests ran
    // before it.
    TUtils::Random().seed(7);
  }
  // The handler captures this fixture, so it has to be removed before the fixture is destroyed.
  void TearDown() override { TUtils::SetWarningHandler(nullptr); }

  // The name is appended directly, so the folder path must end with a slash.
  std::string JournalFile() const { return Dir.Path() + "Recovery.journal"; }
  // Counts by last extension, directly in the folder: "Recovery-1.cub" counts, while
  // "Recovery-1.cub.bad", a snapshot set aside, does not.
  size_t Snapshots() const {
    size_t N = 0;
    for (const auto& E : std::filesystem::directory_iterator(Dir.Path()))
      if (E.path().extension() == ".cub") ++N;
    return N;
  }

  TTempDir Dir;
  std::vector<std::string> Warnings;
};

// The steps build on one another with one puzzle and one journal, so their order matters: undo
// needs the turns before it, and redo needs the undo. Replaying after each step names the first
// one whose result differs.
TEST_F(RecoveryJournalTest, EveryKindOfMoveIsReplayedToTheSameState) {
  auto P = Load(kCube3);
  TRecoveryJournal Journal(Dir.Path(), "Recovery");
  Journal.Start(*P);
  ASSERT_TRUE(Journal.Running());
  // Each step is one command of the window, followed by the journal's sync.
  const std::vector<std::pair<const char*, std::function<void()>>> Steps = {
      {"turn", [&] { P->RotateLayer(0, 0, kPi / 2, false); }},
      {"second turn", [&] { P->RotateLayer(1, 2, -kPi / 2, false); }},
      {"undo", [&] { P->Undo(false); }},
      {"redo", [&] { P->Redo(false); }},
      {"mark", [&] { P->AddMark(); }},
      {"three turns at once", [&] {
         // Sync receives the puzzle and no list of moves, so three turns before one Sync check
         // that none is lost when several have to be recorded together.
         P->RotateLayer(2, 1, kPi, false);
         P->RotateLayer(0, 2, kPi / 2, false);
         P->RotateLayer(1, 0, kPi / 2, false);
       }},
      {"two undos", [&] { P->Undo(false), P->Undo(false); }},
      {"a turn that drops the redo history", [&] { P->RotateLayer(2, 0, -kPi / 2, false); }},
      {"undo to the mark", [&] { P->UndoToMark(); }},
      {"macro turn", [&] {
         // Three flags for the three layers of an axis, with the first one set. Both calls below
         // must name the same axis, here 1.
         TLayerFlags Layers(3, false);
         Layers[0] = true;
         P->CalcMovingLayers(1, Layers);
         P->MacroRotateLayers(1, TSelection::Layers, kPi / 2);
       }},
      {"scramble", [&] { P->Scramble(); }},
      {"counters only", [&] { P->TimerValue = 77, P->MovesValue = 3; }},
      {"undo and redo in one step", [&] { P->Undo(false), P->Undo(false), P->Redo(false); }},
  };
  for (const auto& [What, Step] : Steps) {
    Step();
    Journal.Sync(*P);
    // Replay runs while the journal is still being written, so it must not disturb the writer: the
    // next step syncs to the same journal.
    const TRecoveryJournal::TReplayResult R = Journal.Replay();
    ASSERT_NE(R.Puzzle, nullptr) << What << ": " << R.Error;
    ExpectSameState(*P, *R.Puzzle, What);
  }
  EXPECT_TRUE(Warnings.empty());
  // Nothing changed, nothing written.
  const std::string Before = ReadFile(JournalFile());
  Journal.Sync(*P);
  EXPECT_EQ(ReadFile(JournalFile()), Before);
}

TEST_F(RecoveryJournalTest, AChangeNoRecordCanSayStartsTheJournalAgain) {
  auto P = Load(kCube2);
  TRecoveryJournal Journal(Dir.Path(), "Recovery");
  Journal.Start(*P);
  // A turn and its undo leave the undo history empty and one entry in the redo history, which
  // gives the clear below something to remove.
  P->RotateLayer(0, 0, kPi / 2, false);
  P->Undo(false);
  Journal.Sync(*P);
  // The redo history emptied without a turn (as an edit of the parts does).
  P->RedoStack.clear();
  Journal.Sync(*P);
  EXPECT_EQ(Snapshots(), 1u) << "the old snapshot goes with the old journal";
  const auto R = Journal.Replay();
  ASSERT_NE(R.Puzzle, nullptr) << R.Error;
  ExpectSameState(*P, *R.Puzzle, "after the new start");
  // The emptied history is part of the new snapshot, so the restarted journal needs no record to
  // reach the same state.
  EXPECT_EQ(R.Records, 0);

  Journal.Discard();
  EXPECT_FALSE(Journal.Exists());
  EXPECT_EQ(Snapshots(), 0u);
}

TEST_F(RecoveryJournalTest, TheNextRunTakesOverAJournalLeftBehindWithoutLosingIt) {
  auto P = Load(kCube2);
  {
    // Leaving the scope destroys the object without Discard, so the destructor must leave both
    // files in the folder.
    TRecoveryJournal Dead(Dir.Path(), "Recovery");
    Dead.Start(*P);
    P->RotateLayer(0, 0, kPi / 2, false);
    Dead.Sync(*P);
  }  // the run died: its journal and snapshot stay
  TRecoveryJournal Next(Dir.Path(), "Recovery");
  auto R = Next.Replay();
  ASSERT_NE(R.Puzzle, nullptr) << R.Error;
  // Its first snapshot must not take the name of the one the old journal still names.
  Next.Start(*R.Puzzle);
  EXPECT_EQ(Snapshots(), 1u) << "the old snapshot goes once the new journal stands";
  // One snapshot remains but not under the first name, which shows that the new one was written
  // beside the old one rather than over it.
  EXPECT_FALSE(std::filesystem::exists(Dir.Path() + "Recovery-1.cub"));
  const auto Again = Next.Replay();
  ASSERT_NE(Again.Puzzle, nullptr) << Again.Error;
  // P has not been touched since the last Sync of the first journal, so it still shows the state
  // that both replays must give.
  ExpectSameState(*P, *Again.Puzzle, "after the take-over");
}

TEST_F(RecoveryJournalTest, AJournalCutAtAnyByteIsReplayedUpToItsLastWholeRecord) {
  auto P = Load(kCube2);
  TRecoveryJournal Journal(Dir.Path(), "Recovery");
  Journal.Start(*P);
  // The steps are three turns, an undo, a turn with a mark, and a last turn. The fifth step drops
  // the redo entry left by the undo, so the history ends with four turns.
  for (int i = 0; i < 6; ++i) {
    if (i == 3)
      P->Undo(false);
    else
      P->RotateLayer(i % 3, i % 2, kPi / 2, false);
    if (i == 4) P->AddMark();
    Journal.Sync(*P);
  }
  const std::string Whole = ReadFile(JournalFile());
  // The header's line feed belongs to it: a cut just before that byte is still refused, while a
  // cut just after it gives the snapshot with no records.
  const size_t HeaderEnd = Whole.find('\n') + 1;
  // The upper bound is included, so the last pass replays the uncut journal.
  for (size_t Cut = 0; Cut <= Whole.size(); ++Cut) {
    WriteFile(JournalFile(), Whole.substr(0, Cut));
    const auto R = Journal.Replay();
    if (Cut < HeaderEnd) {
      EXPECT_EQ(R.Puzzle, nullptr) << "cut at " << Cut;
      EXPECT_FALSE(R.Error.empty());
      continue;
    }
    ASSERT_NE(R.Puzzle, nullptr) << "cut at " << Cut << ": " << R.Error;
    // A record is one line, so the line feeds after the header count the whole records. A record
    // that lacks just its line feed does not count.
    const std::string Kept = Whole.substr(HeaderEnd, Cut - HeaderEnd);
    EXPECT_EQ(R.Records, std::count(Kept.begin(), Kept.end(), '\n')) << "cut at " << Cut;
  }
  WriteFile(JournalFile(), Whole);
  const auto R = Journal.Replay();
  ASSERT_NE(R.Puzzle, nullptr);
  // P holds the final state, so the uncut journal can be compared with it; the shorter cuts are
  // checked by their number of records.
  ExpectSameState(*P, *R.Puzzle, "whole journal");
}

TEST_F(RecoveryJournalTest, AWrongHeaderOrSnapshotRefusesTheJournalAndABadRecordEndsTheReplay) {
  auto P = Load(kCube2);
  TRecoveryJournal Journal(Dir.Path(), "Recovery");
  Journal.Start(*P);
  P->RotateLayer(0, 0, kPi / 2, false);
  Journal.Sync(*P);
  const std::string Whole = ReadFile(JournalFile());
  const std::string Header = Whole.substr(0, Whole.find('\n') + 1);
  const std::string First = Whole.substr(Header.size());  // the good turn
  // The first snapshot in a fresh folder gets number 1, and the hand-written headers below rely on
  // that name.
  const std::string Snapshot = Dir.Path() + "Recovery-1.cub";
  ASSERT_TRUE(std::filesystem::exists(Snapshot));
  const std::string SnapshotBytes = ReadFile(Snapshot);
  const std::string Tail = " 0 0 2 0";  // timer, moves base, undo and redo lengths after a second turn

  // No state at all: the journal is refused whole.
  const struct {
    const char* What;
    std::string Journal;
    std::string Snapshot;
    const char* Reason;
  } Refused[] = {
      {"a header that is not ours", Sealed("QVXJ 9 Recovery-1.cub 1 2"), SnapshotBytes, "not a journal"},
      {"a snapshot outside the folder", Sealed("QVXJ 1 ../Recovery-1.cub 1 2"), SnapshotBytes, "foreign snapshot"},
      {"a snapshot that changed", Whole, SnapshotBytes + "x", "has changed"},
      {"a snapshot that is gone", Whole, "", "is missing"},
      {"a damaged header", "QVXJ 1 Recovery-1.cub\n" + First, SnapshotBytes, "header is damaged"},
  };
  // Both files are written anew in each pass, so the damage of one case does not reach the next.
  for (const auto& C : Refused) {
    WriteFile(JournalFile(), C.Journal);
    // An empty Snapshot means that the file is absent, not that it has no bytes.
    if (C.Snapshot.empty())
      std::filesystem::remove(Snapshot);
    else
      WriteFile(Snapshot, C.Snapshot);
    const auto R = Journal.Replay();
    EXPECT_EQ(R.Puzzle, nullptr) << C.What;
    EXPECT_NE(R.Error.find(C.Reason), std::string::npos) << C.What << ": " << R.Error;
  }
  // The cases below need an intact snapshot, because a bad one would refuse the journal before any
  // record is read.
  WriteFile(Snapshot, SnapshotBytes);

  // The snapshot and the good turn stand; the replay stops at the first bad record after it.
  const struct {
    const char* What;
    // Records made with Sealed carry a correct seal, so it is their content that must stop the
    // replay. The others have a wrong seal or none and bring their own line feed, so that the good
    // turn after them starts on its own line.
    std::string Record;
    const char* Reason;
  } Stopped[] = {
      {"a flipped byte in a record", "T 1 0 101 0x1.921fb54442d1846ap+0 0x0p+0" + Tail + " #0123456789abcdef\n",
       "record 2 is damaged"},
      {"a garbage line", "garbage line\n", "record 2 is damaged"},
      {"an empty line", "\n", "record 2 is damaged"},
      {"an undo with nothing to undo", Sealed("U 2 0 0 0 2"), "record 2: an undo or redo"},
      {"histories that do not match", Sealed("C 0 0 5 0"), "do not match"},
      {"a turn about an axis the puzzle lacks", Sealed("T 1 9 101 0x1p+0 0x0p+0" + Tail), "cannot be made"},
      {"a turn of layers the axis lacks", Sealed("T 1 0 1010101 0x1.921fb54442d1846ap+0 0x0p+0" + Tail),
       "layers do not exist"},
      {"a turn of no layer", Sealed("T 1 0 00 0x1.921fb54442d1846ap+0 0x0p+0" + Tail), "layers do not exist"},
      {"a turn stopping between stops", Sealed("T 1 0 10 0x1p+0 0x0p+0" + Tail), "cannot stop"},
      {"a turn by an absurd angle", Sealed("T 1 0 10 0x1p+16383 0x0p+0" + Tail), "a turn cannot be made"},
      {"a turn of no kind", Sealed("T 0 0 10 0x1.921fb54442d1846ap+0 0x0p+0" + Tail), "unknown kind"},
      {"an unknown record", Sealed("Z 1 0 0 1 0"), "unknown record"},
      {"a number out of range", Sealed("U 99999999999999999999 0 0 0 1"), "out of range"},
      {"marks that do not match their count", Sealed("K 2 1 0 0 1 0"), "marks"},
  };
  // As an example, "C 0 0 5 0" claims an undo history of 5 where the one good turn gives 1, so the
  // lengths do not match.
  for (const auto& C : Stopped) {
    // One more good turn after the bad record: the replay never reads past the damage.
    WriteFile(JournalFile(), Header + First + C.Record + Sealed("T 1 1 01 0x1.921fb54442d1846ap+0 0x0p+0" + Tail));
    const auto R = Journal.Replay();
    ASSERT_NE(R.Puzzle, nullptr) << C.What << ": " << R.Error;
    // A puzzle together with Whole being false marks a replay that stopped early; a refused
    // journal gives no puzzle.
    EXPECT_FALSE(R.Whole) << C.What;
    EXPECT_EQ(R.Records, 1) << C.What;
    ExpectSameState(*P, *R.Puzzle, C.What);
    EXPECT_NE(R.Error.find(C.Reason), std::string::npos) << C.What << ": " << R.Error;
  }

  // Set aside, the journal and its snapshot both stay for the user.
  const std::vector<std::string> Kept = Journal.SetAside();
  // The journal on disk is that of the last case above, whose header still names the snapshot. The
  // new names come back with the journal first.
  ASSERT_EQ(Kept.size(), 2u);
  EXPECT_EQ(Kept[0], JournalFile() + ".bad");
  EXPECT_EQ(Kept[1], Snapshot + ".bad");
  EXPECT_EQ(ReadFile(Kept[1]), SnapshotBytes);
  EXPECT_FALSE(Journal.Exists());
  EXPECT_FALSE(std::filesystem::exists(Snapshot));
}

TEST_F(RecoveryJournalTest, AJournalOfAnySizeIsReadAsFarAsItsRecordsAreGood) {
  auto P = Load(kCube2);
  TRecoveryJournal Journal(Dir.Path(), "Recovery");
  Journal.Start(*P);
  for (int i = 0; i < 6; ++i) {
    P->RotateLayer(i % 3, i % 2, kPi / 2, false);
    Journal.Sync(*P);
  }
  // Past any size once refused whole: a hole of zeros (sparse, so nothing is written) after
  // six good records, then lots of newlines.
  std::filesystem::resize_file(JournalFile(), std::filesystem::file_size(JournalFile()) + (size_t(300) << 20));
  const auto R = Journal.Replay();
  ASSERT_NE(R.Puzzle, nullptr) << R.Error;
  // The zeros hold no line feed, so the seventh record has no end in sight. The reader has to give
  // up on its length and keep the six records before it.
  EXPECT_EQ(R.Records, 6);
  EXPECT_FALSE(R.Whole);
  EXPECT_NE(R.Error.find("record 7 is far too long"), std::string::npos) << R.Error;
  ExpectSameState(*P, *R.Puzzle, "before the hole");

  // Start takes a new snapshot of P with its six turns, so the new journal has no records and the
  // padding begins at record 1.
  std::filesystem::resize_file(JournalFile(), 0);
  Journal.Start(*P);
  {
    // The inner scope closes the stream, so all of the padding is in the file before the replay.
    std::ofstream Out(JournalFile(), std::ios::binary | std::ios::app);
    Out << std::string(size_t(8) << 20, '\n');
  }
  const auto Padded = Journal.Replay();
  ASSERT_NE(Padded.Puzzle, nullptr) << Padded.Error;
  // The first of the 8388608 line feeds is already an empty line, which is a bad record, so the
  // replay stops there.
  EXPECT_EQ(Padded.Records, 0);
  EXPECT_NE(Padded.Error.find("record 1 is damaged"), std::string::npos) << Padded.Error;
}

TEST_F(RecoveryJournalTest, AJournalOrSnapshotThatIsNoRegularFileIsRefusedWithoutWaiting) {
  auto P = Load(kCube2);
  const std::string Fifo = Dir.Path() + "fifo";
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  // Run where a wait would be for ever: the pipe's other end is opened after 5 s to end it.
  auto WithinSeconds = [&](const std::function<void()>& Work, const std::string& What) {
    // launch::async forces a thread of its own; a deferred task would not start until waited for,
    // and wait_for would not report a timeout.
    auto Done = std::async(std::launch::async, Work);
    if (Done.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
      ADD_FAILURE() << What << " waits on a pipe";
      // Opening a pipe for writing releases a reader stuck in open, and closing it again gives
      // that reader the end of the file. O_NONBLOCK makes the open fail at once when a pipe has no
      // reader, so the test itself does not hang here.
      for (const auto& E : std::filesystem::directory_iterator(Dir.Path()))
        if (E.is_fifo()) ::close(::open(E.path().c_str(), O_WRONLY | O_NONBLOCK));
    }
    // Work fills variables of the caller by reference, so it must have ended before they are read
    // or go out of scope.
    Done.wait();
  };
  TRecoveryJournal Journal(Dir.Path(), "Recovery");
  Journal.Start(*P);
  const std::string Snapshot = Dir.Path() + "Recovery-1.cub";
  const std::string Whole = ReadFile(JournalFile());
  struct TCase {
    const char* What;
    std::string Name;  // replaced by a pipe
    const char* Reason;
  };
  for (const TCase& C : {TCase{"the journal", JournalFile(), "not a regular file"},
                         TCase{"the snapshot", Snapshot, "is not a regular file"}}) {
    // The first pass sets the journal aside, so it is written back here. Its pipe must be gone by
    // then, because opening a pipe for writing waits for a reader.
    WriteFile(JournalFile(), Whole);
    std::filesystem::remove(C.Name);
    ASSERT_EQ(::mkfifo(C.Name.c_str(), 0600), 0);
    TRecoveryJournal::TReplayResult R;
    WithinSeconds([&] { R = Journal.Replay(); }, std::string(C.What) + ": the replay");
    EXPECT_EQ(R.Puzzle, nullptr) << C.What;
    EXPECT_NE(R.Error.find(C.Reason), std::string::npos) << C.What << ": " << R.Error;
    std::vector<std::string> Kept;
    WithinSeconds([&] { Kept = Journal.SetAside(); }, std::string(C.What) + ": setting aside");
    EXPECT_FALSE(Journal.Exists()) << C.What;
    // Still a pipe under the new name: it was moved, not read and copied.
    EXPECT_TRUE(std::filesystem::is_fifo(C.Name + ".bad")) << C.What;
    std::filesystem::remove(C.Name + ".bad");
    // In the first pass this is the file just removed and nothing happens; in the second it is the
    // journal that was set aside along with its snapshot.
    std::filesystem::remove(JournalFile() + ".bad");
  }
}

TEST_F(RecoveryJournalTest, ARecoveryMarkedAsBegunAndNeverEndedIsNotBegunAgain) {
  TRecoveryJournal Journal(Dir.Path(), "Recovery");
  EXPECT_TRUE(Journal.BeginRecovery());
  EXPECT_TRUE(std::filesystem::exists(Journal.RecoveringMarkName()));
  // The process died here: the next start finds the mark.
  TRecoveryJournal Next(Dir.Path(), "Recovery");
  // The second object has begun nothing itself, so the refusal comes from the mark in the folder
  // and not from a member. EndRecovery below clears the mark although another object set it.
  EXPECT_FALSE(Next.BeginRecovery());
  Next.EndRecovery();
  EXPECT_FALSE(std::filesystem::exists(Journal.RecoveringMarkName()));
  EXPECT_TRUE(Next.BeginRecovery());
  Next.EndRecovery();
  // Each instance's journal has its own mark.
  EXPECT_TRUE(Journal.BeginRecovery());
  // The mark of "Recovery" is still standing here, and it must not hold back "Recovery-2" in the
  // same folder.
  EXPECT_TRUE(TRecoveryJournal(Dir.Path(), "Recovery-2").BeginRecovery());
}

TEST_F(RecoveryJournalTest, AFolderThatCannotBeWrittenSwitchesTheJournalOffWithAWarning) {
  auto P = Load(kCube2);
  TRecoveryJournal Journal(Dir.Path() + "missing/", "Recovery");
  Journal.Start(*P);
  EXPECT_FALSE(Journal.Running());
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_NE(Warnings[0].find("recovery journal"), std::string::npos) << Warnings[0];
  // Gives Sync a real change to write, so the unchanged number of warnings shows that a
  // switched-off journal stays quiet.
  P->RotateLayer(0, 0, kPi / 2, false);
  Journal.Sync(*P);  // quietly nothing
  EXPECT_EQ(Warnings.size(), 1u);
}

}  // namespace
