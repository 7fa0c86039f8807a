// The recovery journal: what a run writes is replayed to the same state; a journal cut at any
// byte is replayed up to its last whole record or refused, never half-applied; damaged journals
// and snapshots are refused with a reason and can be set aside.
#include <gtest/gtest.h>

#include <cinttypes>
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

const std::string kCube3 = QUORVEX_SOURCE_DIR "/data/Puzzles/Cubes/cube3.xml";
const std::string kCube2 = QUORVEX_SOURCE_DIR "/data/Puzzles/Cubes/cube2.xml";

std::unique_ptr<TPuzzle> Load(const std::string& File) {
  auto P = std::make_unique<TPuzzle>();
  EXPECT_TRUE(TLibrary::PuzzleLoadFromFile(*P, File)) << File;
  P->AfterLoadEvent();
  return P;
}

std::string ReadFile(const std::string& Name) {
  std::ifstream In(Name, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

void WriteFile(const std::string& Name, const std::string& Bytes) {
  std::ofstream(Name, std::ios::binary | std::ios::trunc) << Bytes;
}

// The journal's line seal, written from its documented form (FNV-1a, 64 bits, in hex).
std::string Sealed(const std::string& Line) {
  uint64_t Hash = 0xcbf29ce484222325ULL;
  for (const unsigned char C : Line) Hash = (Hash ^ C) * 0x100000001b3ULL;
  char Text[17];
  std::snprintf(Text, sizeof(Text), "%016" PRIx64, Hash);
  return Line + " #" + Text + "\n";
}

// Both puzzles in the same state: every vertex, both histories, marks and counters.
void ExpectSameState(const TPuzzle& A, const TPuzzle& B, const std::string& What) {
  ASSERT_EQ(A.FParts.size(), B.FParts.size()) << What;
  for (size_t i = 0; i < A.FParts.size(); ++i) {
    const auto& VA = A.FParts[i]->Vertices();
    const auto& VB = B.FParts[i]->Vertices();
    ASSERT_EQ(VA.size(), VB.size()) << What;
    for (size_t k = 0; k < VA.size(); ++k) ASSERT_LT((VA[k] - VB[k]).GetAbs(), 1e-9) << What << " part " << i;
  }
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
    TUtils::SetWarningHandler([this](const std::string& S) { Warnings.push_back(S); });
    TUtils::Random().seed(7);
  }
  void TearDown() override { TUtils::SetWarningHandler(nullptr); }

  std::string JournalFile() const { return Dir.Path() + "Recovery.journal"; }
  size_t Snapshots() const {
    size_t N = 0;
    for (const auto& E : std::filesystem::directory_iterator(Dir.Path()))
      if (E.path().extension() == ".cub") ++N;
    return N;
  }

  TTempDir Dir;
  std::vector<std::string> Warnings;
};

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
         P->RotateLayer(2, 1, kPi, false);
         P->RotateLayer(0, 2, kPi / 2, false);
         P->RotateLayer(1, 0, kPi / 2, false);
       }},
      {"two undos", [&] { P->Undo(false), P->Undo(false); }},
      {"a turn that drops the redo history", [&] { P->RotateLayer(2, 0, -kPi / 2, false); }},
      {"undo to the mark", [&] { P->UndoToMark(); }},
      {"macro turn", [&] {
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
  EXPECT_EQ(R.Records, 0);

  Journal.Discard();
  EXPECT_FALSE(Journal.Exists());
  EXPECT_EQ(Snapshots(), 0u);
}

TEST_F(RecoveryJournalTest, TheNextRunTakesOverAJournalLeftBehindWithoutLosingIt) {
  auto P = Load(kCube2);
  {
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
  EXPECT_FALSE(std::filesystem::exists(Dir.Path() + "Recovery-1.cub"));
  const auto Again = Next.Replay();
  ASSERT_NE(Again.Puzzle, nullptr) << Again.Error;
  ExpectSameState(*P, *Again.Puzzle, "after the take-over");
}

TEST_F(RecoveryJournalTest, AJournalCutAtAnyByteIsReplayedUpToItsLastWholeRecord) {
  auto P = Load(kCube2);
  TRecoveryJournal Journal(Dir.Path(), "Recovery");
  Journal.Start(*P);
  for (int i = 0; i < 6; ++i) {
    if (i == 3)
      P->Undo(false);
    else
      P->RotateLayer(i % 3, i % 2, kPi / 2, false);
    if (i == 4) P->AddMark();
    Journal.Sync(*P);
  }
  const std::string Whole = ReadFile(JournalFile());
  const size_t HeaderEnd = Whole.find('\n') + 1;
  for (size_t Cut = 0; Cut <= Whole.size(); ++Cut) {
    WriteFile(JournalFile(), Whole.substr(0, Cut));
    const auto R = Journal.Replay();
    if (Cut < HeaderEnd) {
      EXPECT_EQ(R.Puzzle, nullptr) << "cut at " << Cut;
      EXPECT_FALSE(R.Error.empty());
      continue;
    }
    ASSERT_NE(R.Puzzle, nullptr) << "cut at " << Cut << ": " << R.Error;
    const std::string Kept = Whole.substr(HeaderEnd, Cut - HeaderEnd);
    EXPECT_EQ(R.Records, std::count(Kept.begin(), Kept.end(), '\n')) << "cut at " << Cut;
  }
  WriteFile(JournalFile(), Whole);
  const auto R = Journal.Replay();
  ASSERT_NE(R.Puzzle, nullptr);
  ExpectSameState(*P, *R.Puzzle, "whole journal");
}

TEST_F(RecoveryJournalTest, DamagedJournalsAreRefusedWithTheirReason) {
  auto P = Load(kCube2);
  TRecoveryJournal Journal(Dir.Path(), "Recovery");
  Journal.Start(*P);
  P->RotateLayer(0, 0, kPi / 2, false);
  Journal.Sync(*P);
  const std::string Whole = ReadFile(JournalFile());
  const std::string Header = Whole.substr(0, Whole.find('\n') + 1);
  const std::string Snapshot = Dir.Path() + "Recovery-1.cub";
  ASSERT_TRUE(std::filesystem::exists(Snapshot));
  const std::string SnapshotBytes = ReadFile(Snapshot);
  const std::string Tail = " 0 0 1 0";  // timer, moves base, undo and redo lengths

  const struct {
    const char* What;
    std::string Journal;
    std::string Snapshot;
    const char* Reason;
  } Cases[] = {
      {"a flipped byte in a record", Header + "T 1 0 101 0x1.921fb54442d1846ap+0 0x0p+0" + Tail + " #0123456789abcdef\n",
       SnapshotBytes, "record 1 is damaged"},
      {"a header that is not ours", Sealed("QVXJ 9 Recovery-1.cub 1 2"), SnapshotBytes, "not a journal"},
      {"a snapshot outside the folder", Sealed("QVXJ 1 ../Recovery-1.cub 1 2"), SnapshotBytes, "foreign snapshot"},
      {"a snapshot that changed", Whole, SnapshotBytes + "x", "has changed"},
      {"a snapshot that is gone", Whole, "", "is missing"},
      {"an undo with nothing to undo", Header + Sealed("U 1" + Tail), SnapshotBytes, "record 1: an undo or redo"},
      {"histories that do not match", Header + Sealed("C 0 0 5 0"), SnapshotBytes, "do not match"},
      {"a turn about an axis the puzzle lacks", Header + Sealed("T 1 9 101 0x1p+0 0x0p+0" + Tail), SnapshotBytes,
       "cannot be made"},
      {"an unknown record", Header + Sealed("Z 1" + Tail), SnapshotBytes, "unknown record"},
      {"a number out of range", Header + Sealed("U 99999999999999999999" + Tail), SnapshotBytes, "out of range"},
      {"marks that do not match their count", Header + Sealed("K 2 1 0 0 0 0"), SnapshotBytes, "marks"},
  };
  for (const auto& C : Cases) {
    WriteFile(JournalFile(), C.Journal);
    if (C.Snapshot.empty())
      std::filesystem::remove(Snapshot);
    else
      WriteFile(Snapshot, C.Snapshot);
    const auto R = Journal.Replay();
    EXPECT_EQ(R.Puzzle, nullptr) << C.What;
    EXPECT_NE(R.Error.find(C.Reason), std::string::npos) << C.What << ": " << R.Error;
  }

  const std::string Bad = Journal.SetAside();
  EXPECT_EQ(Bad, JournalFile() + ".bad");
  EXPECT_TRUE(std::filesystem::exists(Bad));
  EXPECT_FALSE(Journal.Exists());
}

TEST_F(RecoveryJournalTest, AFolderThatCannotBeWrittenSwitchesTheJournalOffWithAWarning) {
  auto P = Load(kCube2);
  TRecoveryJournal Journal(Dir.Path() + "missing/", "Recovery");
  Journal.Start(*P);
  EXPECT_FALSE(Journal.Running());
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_NE(Warnings[0].find("recovery journal"), std::string::npos) << Warnings[0];
  P->RotateLayer(0, 0, kPi / 2, false);
  Journal.Sync(*P);  // quietly nothing
  EXPECT_EQ(Warnings.size(), 1u);
}

}  // namespace
