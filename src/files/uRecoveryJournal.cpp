#include "files/uRecoveryJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "files/uFileAccess.h"
#include "files/uLibrary.h"
#include "files/uStreamReadWrite.h"
#include "geometry/uUtils.h"
#include "model/uPuzzle.h"

namespace {

constexpr const char* kMagic = "QVXJ";
constexpr int kFormatVersion = 1;
// Far beyond any record the writer makes (a turn of a few hundred layers, a few thousand marks);
// a longer line is damage, and reading stops there.
constexpr size_t kMaxRecordBytes = size_t(1) << 20;
// The reply to a stale mark: this start is the one after a recovery that never finished.
constexpr const char* kRecoveringSuffix = ".recovering";

uint64_t Fnv1a(std::string_view Bytes) {
  uint64_t Hash = 0xcbf29ce484222325ULL;
  for (const unsigned char C : Bytes) {
    Hash ^= C;
    Hash *= 0x100000001b3ULL;
  }
  return Hash;
}

std::string Hex(uint64_t Value) {
  char Text[17];
  std::snprintf(Text, sizeof(Text), "%016" PRIx64, Value);
  return Text;
}

// The line, its hash and the newline.
std::string Seal(const std::string& Line) { return Line + " #" + Hex(Fnv1a(Line)) + "\n"; }

// The line without its hash; false when the hash does not match.
bool Unseal(std::string_view Sealed, std::string& Line) {
  const size_t At = Sealed.rfind(" #");
  if (At == std::string_view::npos || Sealed.size() - At != 18) return false;
  Line.assign(Sealed.substr(0, At));
  return Hex(Fnv1a(Line)) == Sealed.substr(At + 2);
}

std::string RealText(TReal Value) {
  char Text[64];
  std::snprintf(Text, sizeof(Text), "%La", Value);
  return Text;
}

std::string LayersText(const TLayerFlags& Layers) {
  if (Layers.empty()) return "-";
  std::string Text;
  for (const bool L : Layers) Text += L ? '1' : '0';
  return Text;
}

bool SameTurn(const TTurn& A, const TTurn& B) {
  return A.typ == B.typ && A.AxisNo == B.AxisNo && A.Layers == B.Layers && A.Angle == B.Angle &&
         A.Distance == B.Distance;
}

std::string TurnText(const TTurn& Turn) {
  return "T " + std::to_string(static_cast<int>(Turn.typ)) + " " + std::to_string(Turn.AxisNo) + " " +
         LayersText(Turn.Layers) + " " + RealText(Turn.Angle) + " " + RealText(Turn.Distance);
}

std::string MarksText(const std::vector<int32_t>& Marks) {
  std::string Text = "K " + std::to_string(Marks.size()) + " ";
  if (Marks.empty()) return Text + "-";
  for (size_t i = 0; i < Marks.size(); ++i) Text += (i ? "," : "") + std::to_string(Marks[i]);
  return Text;
}

// --- Reading ---

class TFields {
 public:
  explicit TFields(const std::string& Line) {
    size_t i = 0;
    while (i < Line.size()) {
      const size_t End = std::min(Line.find(' ', i), Line.size());
      if (End > i) FWords.push_back(Line.substr(i, End - i));
      i = End + 1;
    }
  }
  size_t Count() const { return FWords.size(); }
  const std::string& Word(size_t i) const {
    if (i >= FWords.size()) throw std::runtime_error("a record is too short");
    return FWords[i];
  }
  int64_t Int(size_t i, int64_t Min, int64_t Max) const {
    const std::string& W = Word(i);
    errno = 0;
    char* End = nullptr;
    const long long V = std::strtoll(W.c_str(), &End, 10);
    if (W.empty() || *End != 0 || errno != 0 || V < Min || V > Max)
      throw std::runtime_error("a number is out of range: " + W);
    return V;
  }
  TReal Real(size_t i) const {
    const std::string& W = Word(i);
    char* End = nullptr;
    const TReal V = std::strtold(W.c_str(), &End);
    if (W.empty() || *End != 0 || !std::isfinite(V)) throw std::runtime_error("a bad number: " + W);
    return V;
  }

 private:
  std::vector<std::string> FWords;
};

TLayerFlags ParseLayers(const std::string& Text) {
  TLayerFlags Layers;
  if (Text == "-") return Layers;
  for (const char C : Text) {
    if (C != '0' && C != '1') throw std::runtime_error("bad layer flags: " + Text);
    Layers.push_back(C == '1');
  }
  return Layers;
}

std::vector<int32_t> ParseMarks(const std::string& Text, size_t Count) {
  std::vector<int32_t> Marks;
  if (Text != "-") {
    size_t i = 0;
    while (i <= Text.size()) {
      const size_t End = std::min(Text.find(',', i), Text.size());
      TFields One(Text.substr(i, End - i));
      Marks.push_back(static_cast<int32_t>(One.Int(0, 0, INT32_MAX)));
      i = End + 1;
    }
  }
  if (Marks.size() != Count) throw std::runtime_error("the marks do not match their count");
  return Marks;
}

// A turn of a record is checked as the tool's play checks a step before anything moves: a layer
// turn about an axis the puzzle has, of layers it has, by an angle at one of the stops (a turn
// left between stops leaves its layers across the others, and every later turn mangles the
// puzzle). Whole-puzzle turns stop anywhere.
void CheckTurn(TPuzzle& P, const TTurn& Turn) {
  if (Turn.typ == ttyPartsMove) return;  // stored, never performed
  if (Turn.typ != ttyLayerTurn) throw std::runtime_error("a turn of an unknown kind");
  if (Turn.AxisNo < 0 || static_cast<size_t>(Turn.AxisNo) >= P.FAxes.size())
    throw std::runtime_error("a turn cannot be made: axis " + std::to_string(Turn.AxisNo) + " does not exist");
  const size_t Count = P.FAxes[Turn.AxisNo]->Layers.size();
  if (Turn.Layers.size() > Count || std::find(Turn.Layers.begin(), Turn.Layers.end(), true) == Turn.Layers.end())
    throw std::runtime_error("a turn cannot be made: its layers do not exist on axis " + std::to_string(Turn.AxisNo));
  if (TPuzzle::IsTurningWhole(Turn.Layers)) return;
  TReal Min = 0, Max = 0;
  P.GetRotateAngleRange(Turn.AxisNo, Turn.Layers, Min, Max);
  if (Turn.Angle < Min - 1e-4L || Turn.Angle > Max + 1e-4L)
    throw std::runtime_error("a turn cannot be made: its angle " + RealText(Turn.Angle) + " is beyond the layers' limits");
  const TReal Stop = P.GetTurningAngle(Turn.AxisNo, Turn.Layers, Turn.Angle, Min, Max);
  if (!(std::abs(Stop - Turn.Angle) <= 1e-4L))
    throw std::runtime_error("a turn cannot be made: the layers cannot stop at " + RealText(Turn.Angle));
}

// One record onto the puzzle. Everything is checked before the puzzle changes, and a step the
// puzzle itself refuses is taken back, so a refused record leaves the state of the records before.
void ApplyRecord(TPuzzle& P, const TFields& F) {
  const std::string& Kind = F.Word(0);
  size_t Tail = 1;
  int64_t Undo = P.UndoCount(), Redo = static_cast<int64_t>(P.RedoStack.size());
  std::unique_ptr<TTurn> Turn;
  int64_t Count = 0;
  std::vector<int32_t> Marks;
  if (Kind == "T") {
    Turn = std::make_unique<TTurn>();
    Turn->typ = static_cast<TTurningType>(F.Int(1, ttyNone, ttyPartsMove));
    Turn->AxisNo = static_cast<int32_t>(F.Int(2, 0, INT32_MAX));
    Turn->Layers = ParseLayers(F.Word(3));
    Turn->Angle = F.Real(4);
    Turn->Distance = F.Real(5);
    CheckTurn(P, *Turn);
    ++Undo;
    Redo = 0;
    Tail = 6;
  } else if (Kind == "U" || Kind == "R") {
    Count = F.Int(1, 1, INT32_MAX);
    if (Count > (Kind == "U" ? Undo : Redo)) throw std::runtime_error("an undo or redo is refused");
    Undo += Kind == "U" ? -Count : Count;
    Redo += Kind == "U" ? Count : -Count;
    Tail = 2;
  } else if (Kind == "K") {
    Marks = ParseMarks(F.Word(2), static_cast<size_t>(F.Int(1, 0, INT32_MAX)));
    Tail = 3;
  } else if (Kind != "C") {
    throw std::runtime_error("an unknown record: " + Kind);
  }
  if (F.Count() != Tail + 4) throw std::runtime_error("a record has the wrong length");
  const auto Timer = static_cast<int32_t>(F.Int(Tail, INT32_MIN, INT32_MAX));
  const auto Moves = static_cast<int32_t>(F.Int(Tail + 1, INT32_MIN, INT32_MAX));
  if (F.Int(Tail + 2, 0, INT32_MAX) != Undo || F.Int(Tail + 3, 0, INT32_MAX) != Redo)
    throw std::runtime_error("the histories do not match the record");

  if (Turn) {
    auto Kept = std::move(P.RedoStack);
    P.RedoStack.clear();
    P.RedoStack.push_back(std::move(Turn));
    if (!P.Redo(false)) {
      P.RedoStack = std::move(Kept);
      throw std::runtime_error("a turn cannot be made");
    }
  } else if (Count > 0) {
    const bool IsUndo = Kind == "U";
    for (int64_t k = 0; k < Count; ++k) {
      if (IsUndo ? P.Undo(false) : P.Redo(false)) continue;
      for (int64_t j = 0; j < k; ++j) IsUndo ? P.Redo(false) : P.Undo(false);
      throw std::runtime_error("an undo or redo is refused");
    }
  } else if (Kind == "K") {
    P.SetMarks(Marks);
  }
  P.TimerValue = Timer;
  P.MovesValue = Moves;
  if (P.UndoCount() != Undo || static_cast<int64_t>(P.RedoStack.size()) != Redo)
    throw std::runtime_error("the histories do not match the record");
}

// The journal's lines one at a time, in memory bounded by the longest record: a journal of any
// size is read as far as its records are good, and never whole.
class TLineReader {
 public:
  explicit TLineReader(int Fd) : FFd(Fd) {}
  ~TLineReader() {
    if (FFd >= 0) ::close(FFd);
  }
  TLineReader(const TLineReader&) = delete;
  TLineReader& operator=(const TLineReader&) = delete;
  enum TResult { lrLine, lrEnd, lrTooLong, lrError };
  // The next line without its newline; lrEnd at the end of the file or before a last line that
  // has no newline (the record being written when the program died).
  TResult Next(std::string& Line) {
    Line.clear();
    for (;;) {
      const size_t End = FBuffer.find('\n', FAt);
      if (End != std::string::npos) {
        if (Line.size() + (End - FAt) > kMaxRecordBytes) return lrTooLong;
        Line.append(FBuffer, FAt, End - FAt);
        FAt = End + 1;
        return lrLine;
      }
      Line.append(FBuffer, FAt, std::string::npos);
      FBuffer.clear();
      FAt = 0;
      if (Line.size() > kMaxRecordBytes) return lrTooLong;
      char Chunk[65536];
      ssize_t Got;
      do Got = ::read(FFd, Chunk, sizeof(Chunk));
      while (Got < 0 && errno == EINTR);
      if (Got < 0) return lrError;
      if (Got == 0) return lrEnd;
      FBuffer.assign(Chunk, static_cast<size_t>(Got));
    }
  }

 private:
  int FFd;
  std::string FBuffer;
  size_t FAt = 0;
};

// The header line of the journal, read without waiting on a journal that is not a regular file.
bool ReadHeader(const std::string& FileName, std::string& Line) {
  const int Fd = OpenRegularFile(FileName);
  if (Fd < 0) return false;
  TLineReader Reader(Fd);
  std::string Sealed;
  return Reader.Next(Sealed) == TLineReader::lrLine && Unseal(Sealed, Line);
}

bool WriteAll(int Fd, std::string_view Bytes) {
  while (!Bytes.empty()) {
    const ssize_t Written = ::write(Fd, Bytes.data(), Bytes.size());
    if (Written < 0 && errno == EINTR) continue;
    if (Written <= 0) return false;
    Bytes.remove_prefix(static_cast<size_t>(Written));
  }
  return true;
}

}  // namespace

TRecoveryJournal::TRecoveryJournal(std::string Folder, std::string Stem)
    : FFolder(std::move(Folder)), FStem(std::move(Stem)) {}

TRecoveryJournal::~TRecoveryJournal() {
  // The files stay: a journal still open at destruction is one the program did not close.
  if (FFd >= 0) ::close(FFd);
}

std::string TRecoveryJournal::SnapshotName(uint64_t Generation) const {
  return FStem + "-" + std::to_string(Generation) + ".cub";
}

void TRecoveryJournal::Disable(const std::string& Why) {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  TUtils::LogWarning("The recovery journal " + JournalFileName() + " is off: " + Why);
}

void TRecoveryJournal::Start(TPuzzle& Puzzle) {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  try {
    TMemoryStream Snapshot;
    TStreamReadWrite(Snapshot).PuzzleSaveToStream(Puzzle);
    // The journal in the folder (this run's, or one left by a run that died) keeps its snapshot
    // until the new journal stands: the new snapshot never takes the name of an existing file.
    const std::string Left = LeftSnapshot();
    struct stat Info;
    do {
      ++FGeneration;
    } while (::lstat((FFolder + SnapshotName(FGeneration)).c_str(), &Info) == 0);
    const std::string Name = SnapshotName(FGeneration);
    if (!Snapshot.SaveToFile(FFolder + Name)) throw std::runtime_error("cannot write " + FFolder + Name);
    const std::string Header = Seal(std::string(kMagic) + " " + std::to_string(kFormatVersion) + " " + Name + " " +
                                    std::to_string(Snapshot.Size()) + " " + Hex(Fnv1a(Snapshot.Bytes())));
    // The journal is replaced whole and only now, so it always names a complete snapshot.
    if (!TMemoryStream(Header).SaveToFile(JournalFileName()))
      throw std::runtime_error("cannot write " + JournalFileName());
    if (!Left.empty() && Left != FFolder + Name) ::unlink(Left.c_str());
    FFd = ::open(JournalFileName().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (FFd < 0) throw std::runtime_error(std::strerror(errno));
  } catch (const std::exception& E) {
    Disable(E.what());
    return;
  }
  FShadow.Undo.clear();
  FShadow.Redo.clear();
  for (const auto& T : Puzzle.UndoStack) FShadow.Undo.push_back(*T);
  for (const auto& T : Puzzle.RedoStack) FShadow.Redo.push_back(*T);
  FShadow.Marks = Puzzle.Marks();
  FShadow.Timer = Puzzle.TimerValue;
  FShadow.Moves = Puzzle.MovesValue;
}

bool TRecoveryJournal::Diff(const TPuzzle& P, std::string& Lines) {
  TShadow& S = FShadow;
  // Each record with the lengths of both histories right after it.
  struct TRecord {
    std::string Text;
    size_t Undo, Redo;
  };
  std::vector<TRecord> Records;
  auto Emit = [&](std::string Text) { Records.push_back({std::move(Text), S.Undo.size(), S.Redo.size()}); };

  // Every operation works at the top of the histories, so the common part is found from there.
  size_t p = std::min(S.Undo.size(), P.UndoStack.size());
  while (p > 0 && !SameTurn(S.Undo[p - 1], *P.UndoStack[p - 1])) --p;
  if (S.Undo.size() > p) {
    const size_t k = S.Undo.size() - p;
    for (size_t i = 0; i < k; ++i) {
      S.Redo.push_back(S.Undo.back());
      S.Undo.pop_back();
    }
    Emit("U " + std::to_string(k));
  }
  if (P.UndoStack.size() > p) {
    const size_t k = P.UndoStack.size() - p;
    bool AsRedo = S.Redo.size() >= k;
    for (size_t i = 0; AsRedo && i < k; ++i) AsRedo = SameTurn(S.Redo[S.Redo.size() - 1 - i], *P.UndoStack[p + i]);
    if (AsRedo) {
      for (size_t i = 0; i < k; ++i) {
        S.Undo.push_back(S.Redo.back());
        S.Redo.pop_back();
      }
      Emit("R " + std::to_string(k));
    } else {
      for (size_t i = p; i < P.UndoStack.size(); ++i) {
        S.Undo.push_back(*P.UndoStack[i]);
        S.Redo.clear();
        Emit(TurnText(*P.UndoStack[i]));
      }
    }
  }
  // What the records cannot say (a redo history that changed in another way) needs a new start.
  if (S.Redo.size() != P.RedoStack.size()) return false;
  for (size_t i = 0; i < S.Redo.size(); ++i)
    if (!SameTurn(S.Redo[i], *P.RedoStack[i])) return false;
  if (S.Marks != P.Marks()) {
    S.Marks = P.Marks();
    Emit(MarksText(S.Marks));
  }
  if (Records.empty() && S.Timer == P.TimerValue && S.Moves == P.MovesValue) return true;
  if (Records.empty()) Emit("C");
  S.Timer = P.TimerValue;
  S.Moves = P.MovesValue;
  const std::string Counters = " " + std::to_string(S.Timer) + " " + std::to_string(S.Moves) + " ";
  for (const TRecord& R : Records)
    Lines += Seal(R.Text + Counters + std::to_string(R.Undo) + " " + std::to_string(R.Redo));
  return true;
}

void TRecoveryJournal::Sync(TPuzzle& Puzzle) {
  if (FFd < 0) return;
  std::string Lines;
  if (!Diff(Puzzle, Lines)) {
    Start(Puzzle);
    return;
  }
  Append(Lines);
}

void TRecoveryJournal::Append(const std::string& Lines) {
  if (Lines.empty()) return;
  // One write: a kill between two records of a batch is as good as between two batches.
  if (!WriteAll(FFd, Lines)) Disable(std::strerror(errno));
}

void TRecoveryJournal::Discard() {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  ::unlink(JournalFileName().c_str());
  if (FGeneration != 0) ::unlink((FFolder + SnapshotName(FGeneration)).c_str());
}

bool TRecoveryJournal::Exists() const {
  struct stat Info;
  return ::lstat(JournalFileName().c_str(), &Info) == 0;
}

TRecoveryJournal::TReplayResult TRecoveryJournal::Replay() const {
  TReplayResult Result;
  try {
    const int Fd = OpenRegularFile(JournalFileName());
    if (Fd < 0) throw std::runtime_error(-Fd == ENOENT ? "it is missing" : "it is not a regular file");
    TLineReader Reader(Fd);
    std::string Sealed, Line;
    if (Reader.Next(Sealed) != TLineReader::lrLine || !Unseal(Sealed, Line))
      throw std::runtime_error("its header is damaged");
    const TFields Header(Line);
    if (Header.Count() != 5 || Header.Word(0) != kMagic || Header.Word(1) != std::to_string(kFormatVersion))
      throw std::runtime_error("it is not a journal of this version");
    // The snapshot must be one of ours, beside the journal: a name, never a path.
    const std::string& Name = Header.Word(2);
    if (Name.find('/') != std::string::npos || Name.rfind(FStem + "-", 0) != 0)
      throw std::runtime_error("it names a foreign snapshot");
    // Its size is known: a file of another size (or kind) is not read at all.
    struct stat Info;
    if (const int Kind = RegularFileCheck(FFolder + Name))
      throw std::runtime_error("its snapshot " + Name + (Kind == ENOENT ? " is missing" : " is not a regular file"));
    if (::stat((FFolder + Name).c_str(), &Info) != 0 || std::to_string(Info.st_size) != Header.Word(3))
      throw std::runtime_error("its snapshot " + Name + " has changed");
    TMemoryStream Snapshot;
    if (!Snapshot.LoadFromFile(FFolder + Name)) throw std::runtime_error("its snapshot " + Name + " is missing");
    if (std::to_string(Snapshot.Size()) != Header.Word(3) || Hex(Fnv1a(Snapshot.Bytes())) != Header.Word(4))
      throw std::runtime_error("its snapshot " + Name + " has changed");

    std::unique_ptr<TPuzzle> P = TLibrary::LoadPuzzleOfItsClass(FFolder + Name);
    if (!P) throw std::runtime_error("its snapshot cannot be read");
    Result.Puzzle = std::move(P);
    // From here on the state stands: a bad record ends the replay with the records before it.
    for (size_t i = 1;; ++i) {
      const TLineReader::TResult Got = Reader.Next(Sealed);
      if (Got == TLineReader::lrEnd) break;
      const std::string Record = "record " + std::to_string(i);
      if (Got == TLineReader::lrTooLong) throw std::runtime_error(Record + " is far too long");
      if (Got == TLineReader::lrError) throw std::runtime_error(Record + " cannot be read: " + std::strerror(errno));
      if (!Unseal(Sealed, Line)) throw std::runtime_error(Record + " is damaged");
      try {
        ApplyRecord(*Result.Puzzle, TFields(Line));
      } catch (const std::exception& E) {
        throw std::runtime_error(Record + ": " + E.what());
      }
      ++Result.Records;
    }
    Result.Whole = true;
  } catch (const std::exception& E) {
    Result.Error = E.what();
  }
  return Result;
}

std::string TRecoveryJournal::LeftSnapshot() const {
  // Only the header line is needed; a long journal is not read whole for it.
  std::string Line;
  if (!ReadHeader(JournalFileName(), Line)) return "";
  const TFields Header(Line);
  if (Header.Count() != 5 || Header.Word(2).find('/') != std::string::npos || Header.Word(2).rfind(FStem + "-", 0) != 0)
    return "";
  return FFolder + Header.Word(2);
}

void TRecoveryJournal::Forget() const {
  const std::string Snapshot = LeftSnapshot();
  if (!Snapshot.empty()) ::unlink(Snapshot.c_str());
  ::unlink(JournalFileName().c_str());
}

std::vector<std::string> TRecoveryJournal::SetAside() const {
  std::vector<std::string> Kept;
  if (!Exists()) return Kept;
  // The snapshot goes aside with its journal: the state in it was never replaced by a newer one.
  const std::string Snapshot = LeftSnapshot();
  const std::string Bad = SetFileAside(JournalFileName());
  if (Bad.empty()) return Kept;
  Kept.push_back(Bad);
  struct stat Info;
  if (!Snapshot.empty() && ::lstat(Snapshot.c_str(), &Info) == 0) {
    const std::string BadSnapshot = SetFileAside(Snapshot);
    if (!BadSnapshot.empty()) Kept.push_back(BadSnapshot);
  }
  return Kept;
}

std::string TRecoveryJournal::RecoveringMarkName() const { return FFolder + FStem + kRecoveringSuffix; }

bool TRecoveryJournal::BeginRecovery() const {
  struct stat Info;
  if (::lstat(RecoveringMarkName().c_str(), &Info) == 0) return false;
  // Written before anything of the journal is read: a start that dies in the replay leaves it.
  const int Fd = ::open(RecoveringMarkName().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (Fd >= 0) ::close(Fd);
  return true;
}

void TRecoveryJournal::EndRecovery() const {
  if (::unlink(RecoveringMarkName().c_str()) != 0 && errno == EISDIR) ::rmdir(RecoveringMarkName().c_str());
}
