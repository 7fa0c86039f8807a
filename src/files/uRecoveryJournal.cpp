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
#include <fstream>
#include <stdexcept>

#include "files/uLibrary.h"
#include "files/uStreamReadWrite.h"
#include "geometry/uUtils.h"
#include "model/uPuzzle.h"

namespace {

constexpr const char* kMagic = "QVXJ";
constexpr int kFormatVersion = 1;
// Far beyond any session's journal; a bigger file is not one of ours.
constexpr size_t kMaxJournalBytes = size_t(256) << 20;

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

// One record onto the puzzle; the four fields after the record's own are checked afterwards.
void ApplyRecord(TPuzzle& P, const TFields& F) {
  const std::string& Kind = F.Word(0);
  size_t Tail = 1;
  if (Kind == "T") {
    auto Turn = std::make_unique<TTurn>();
    Turn->typ = static_cast<TTurningType>(F.Int(1, ttyNone, ttyPartsMove));
    Turn->AxisNo = static_cast<int32_t>(F.Int(2, 0, INT32_MAX));
    Turn->Layers = ParseLayers(F.Word(3));
    Turn->Angle = F.Real(4);
    Turn->Distance = F.Real(5);
    P.RedoStack.clear();
    P.RedoStack.push_back(std::move(Turn));
    if (!P.Redo(false)) throw std::runtime_error("a turn cannot be made");
    Tail = 6;
  } else if (Kind == "U" || Kind == "R") {
    const int64_t Count = F.Int(1, 1, INT32_MAX);
    for (int64_t k = 0; k < Count; ++k)
      if (!(Kind == "U" ? P.Undo(false) : P.Redo(false))) throw std::runtime_error("an undo or redo is refused");
    Tail = 2;
  } else if (Kind == "K") {
    P.SetMarks(ParseMarks(F.Word(2), static_cast<size_t>(F.Int(1, 0, INT32_MAX))));
    Tail = 3;
  } else if (Kind != "C") {
    throw std::runtime_error("an unknown record: " + Kind);
  }
  if (F.Count() != Tail + 4) throw std::runtime_error("a record has the wrong length");
  P.TimerValue = static_cast<int32_t>(F.Int(Tail, INT32_MIN, INT32_MAX));
  P.MovesValue = static_cast<int32_t>(F.Int(Tail + 1, INT32_MIN, INT32_MAX));
  if (F.Int(Tail + 2, 0, INT32_MAX) != P.UndoCount() ||
      F.Int(Tail + 3, 0, INT32_MAX) != static_cast<int64_t>(P.RedoStack.size()))
    throw std::runtime_error("the histories do not match the record");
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
    struct stat Info;
    if (::stat(JournalFileName().c_str(), &Info) != 0 || !S_ISREG(Info.st_mode))
      throw std::runtime_error("it is not a regular file");
    if (static_cast<size_t>(Info.st_size) > kMaxJournalBytes) throw std::runtime_error("it is too large");
    TMemoryStream Journal;
    if (!Journal.LoadFromFile(JournalFileName())) throw std::runtime_error(std::strerror(errno));
    const std::string& Bytes = Journal.Bytes();
    std::vector<std::string> Lines;
    for (size_t i = 0; i < Bytes.size();) {
      const size_t End = Bytes.find('\n', i);
      if (End == std::string::npos) break;  // the record being written when the program died
      Lines.push_back(Bytes.substr(i, End - i));
      i = End + 1;
    }
    std::string Line;
    if (Lines.empty() || !Unseal(Lines[0], Line)) throw std::runtime_error("its header is damaged");
    const TFields Header(Line);
    if (Header.Count() != 5 || Header.Word(0) != kMagic || Header.Word(1) != std::to_string(kFormatVersion))
      throw std::runtime_error("it is not a journal of this version");
    // The snapshot must be one of ours, beside the journal: a name, never a path.
    const std::string& Name = Header.Word(2);
    if (Name.find('/') != std::string::npos || Name.rfind(FStem + "-", 0) != 0)
      throw std::runtime_error("it names a foreign snapshot");
    TMemoryStream Snapshot;
    if (!Snapshot.LoadFromFile(FFolder + Name)) throw std::runtime_error("its snapshot " + Name + " is missing");
    if (std::to_string(Snapshot.Size()) != Header.Word(3) || Hex(Fnv1a(Snapshot.Bytes())) != Header.Word(4))
      throw std::runtime_error("its snapshot " + Name + " has changed");

    std::unique_ptr<TPuzzle> P = TLibrary::LoadPuzzleOfItsClass(FFolder + Name);
    if (!P) throw std::runtime_error("its snapshot cannot be read");
    for (size_t i = 1; i < Lines.size(); ++i) {
      if (!Unseal(Lines[i], Line)) throw std::runtime_error("record " + std::to_string(i) + " is damaged");
      try {
        ApplyRecord(*P, TFields(Line));
      } catch (const std::exception& E) {
        throw std::runtime_error("record " + std::to_string(i) + ": " + E.what());
      }
      ++Result.Records;
    }
    Result.Puzzle = std::move(P);
  } catch (const std::exception& E) {
    Result.Puzzle.reset();
    Result.Error = E.what();
  }
  return Result;
}

std::string TRecoveryJournal::LeftSnapshot() const {
  // Only the header line is needed; a long journal is not read whole for it.
  std::ifstream In(JournalFileName(), std::ios::binary);
  std::string First(512, '\0');
  In.read(First.data(), static_cast<std::streamsize>(First.size()));
  First.resize(static_cast<size_t>(In.gcount()));
  std::string Line;
  if (!Unseal(std::string_view(First).substr(0, First.find('\n')), Line)) return "";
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

std::string TRecoveryJournal::SetAside() const {
  if (!Exists()) return "";
  const std::string Snapshot = LeftSnapshot();
  const std::string Bad = JournalFileName() + ".bad";
  if (std::rename(JournalFileName().c_str(), Bad.c_str()) != 0) {
    ::unlink(JournalFileName().c_str());
    return "";
  }
  if (!Snapshot.empty()) ::unlink(Snapshot.c_str());
  return Bad;
}
