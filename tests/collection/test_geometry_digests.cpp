// Bit-for-bit geometry: a digest of every part (its vertices in order, bit for bit, its faces,
// colours and edge flags) in part order, taken of every shipped definition and of cube
// documents up to 12x12x12 after the load, after a long seeded run of turns, after the default
// scramble and after undoing everything. The digests are kept in tests/fixtures/digests: the
// cutting and turning code may get faster, but what a load or a turn produces must not change
// by a single bit, since saved states, the journal and the solved checks all depend on it.
//
// To record the digests anew (only after a change meant to alter the geometry), run this test
// with QUORVEX_WRITE_DIGESTS=<file> and copy the file over tests/fixtures/digests/geometry.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "files/uLibrary.h"
#include "files/uXmlReadWrite.h"
#include "geometry/uUtils.h"
#include "model/uAxis.h"
#include "model/uFace.h"
#include "model/uPart.h"
#include "model/uPuzzle.h"
#include "puzzles/uPuzzleClasses.h"
#include "support/CubeDocuments.h"
#include "support/PuzzleFixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLargestCube = 12;
constexpr int kTurnsInRun = 300;
constexpr uint32_t kTurnSeed = 20261216;
constexpr uint32_t kScrambleSeed = 4242;

fs::path SourceDir() { return fs::path(QUORVEX_SOURCE_DIR); }
fs::path FixtureFile() { return fs::path(QUORVEX_FIXTURES_DIR) / "digests" / "geometry.txt"; }

// 64-bit FNV-1a over raw bytes.
class TDigest {
 public:
  void Bytes(const void* Data, size_t Size) {
    const auto* P = static_cast<const unsigned char*>(Data);
    for (size_t i = 0; i < Size; ++i) FHash = (FHash ^ P[i]) * 0x100000001b3ULL;
  }
  void Int(int64_t V) { Bytes(&V, sizeof V); }
  // The ten significant bytes of the 80-bit format: the rest is padding with no defined value.
  void Real(TReal V) { Bytes(&V, 10); }
  std::string Hex() const {
    char Text[17];
    std::snprintf(Text, sizeof Text, "%016llx", static_cast<unsigned long long>(FHash));
    return Text;
  }

 private:
  uint64_t FHash = 0xcbf29ce484222325ULL;
};

std::string GeometryDigest(const TPuzzle& Puzzle) {
  TDigest D;
  D.Int(static_cast<int64_t>(Puzzle.FParts.size()));
  for (const auto& Part : Puzzle.FParts) {
    D.Int(Part->Visible());
    D.Int(static_cast<int64_t>(Part->Vertices().size()));
    for (const TVector& V : Part->Vertices())
      for (int c = 0; c < 3; ++c) D.Real(V.FData[c]);
    D.Int(Part->GetFaceCount());
    for (const auto& Face : Part->Faces()) {
      D.Int(Face->Color);
      D.Int(Face->TextureId);
      D.Int(Face->GetVertexCount());
      for (const TVertex& Corner : Face->Vertices()) {
        D.Int(Corner.Index);
        D.Int(Corner.SegmentVisible);
      }
    }
  }
  // The layer angles belong to the state a turn leaves.
  for (const auto& Axis : Puzzle.FAxes)
    for (const auto& Layer : Axis->Layers) D.Real(Layer->Angle);
  return D.Hex();
}

// Turns of random axes, random runs of adjacent layers and random multiples of the layers'
// step, as many as kTurnsInRun; refused turns are skipped.
void SeededTurns(TPuzzle& Puzzle, uint32_t Seed) {
  std::mt19937 Rng(Seed);
  int Taken = 0;
  for (int Attempt = 0; Attempt < 50 * kTurnsInRun && Taken < kTurnsInRun; ++Attempt) {
    if (Puzzle.FAxes.empty()) return;
    const int AxisNo = static_cast<int>(Rng() % Puzzle.FAxes.size());
    const TAxis& Axis = *Puzzle.FAxes[AxisNo];
    if (Axis.Layers.empty()) continue;
    const size_t From = Rng() % Axis.Layers.size();
    const size_t To = std::min(Axis.Layers.size() - 1, From + Rng() % 2);
    const TReal Step = Axis.Layers[From]->TurningAngle();
    if (Step == 0) continue;
    TLayerFlags Flags(Axis.Layers.size(), false);
    for (size_t l = From; l <= To; ++l) Flags[l] = true;
    const int Multiple = static_cast<int>(Rng() % 3) + 1;
    const TReal Angle = Rng() % 2 ? Multiple * Step : -Multiple * Step;
    const int UndoBefore = Puzzle.UndoCount();
    if (Puzzle.MacroRotateLayers(AxisNo, Flags, Angle) && Puzzle.UndoCount() > UndoBefore) ++Taken;
  }
}

// name -> digests in stage order.
using TDigests = std::map<std::string, std::vector<std::string>>;
const char* const kStages[] = {"load", "turns", "scramble", "undone"};

std::vector<std::string> StageDigests(TPuzzle& Puzzle) {
  std::vector<std::string> Digests{GeometryDigest(Puzzle)};
  SeededTurns(Puzzle, kTurnSeed);
  Digests.push_back(GeometryDigest(Puzzle));
  TUtils::SetRandomSeed(kScrambleSeed);
  Puzzle.Scramble();
  Digests.push_back(GeometryDigest(Puzzle));
  while (Puzzle.UndoCount() > 0)
    if (!Puzzle.Undo(false)) break;
  Digests.push_back(GeometryDigest(Puzzle));
  return Digests;
}

std::vector<std::string> ShippedDocuments() {
  std::vector<std::string> Names;
  for (const char* Folder : {"Puzzles", "new"}) {
    const fs::path Root = SourceDir() / "data" / Folder;
    if (!fs::is_directory(Root)) continue;
    for (const auto& Entry : fs::recursive_directory_iterator(Root)) {
      std::string Ext = Entry.path().extension().string();
      std::transform(Ext.begin(), Ext.end(), Ext.begin(), [](unsigned char C) { return std::tolower(C); });
      if (Entry.is_regular_file() && Ext == ".xml")
        Names.push_back(fs::relative(Entry.path(), SourceDir() / "data").generic_string());
    }
  }
  std::sort(Names.begin(), Names.end());
  return Names;
}

TDigests ReadFixture() {
  TDigests Digests;
  std::ifstream In(FixtureFile());
  std::string Line;
  while (std::getline(In, Line)) {
    if (Line.empty() || Line[0] == '#') continue;
    // Names may hold spaces: a tab ends them.
    const size_t Tab = Line.find('\t');
    if (Tab == std::string::npos) continue;
    std::istringstream Fields(Line.substr(Tab + 1));
    std::vector<std::string>& Into = Digests[Line.substr(0, Tab)];
    for (std::string Digest; Fields >> Digest;) Into.push_back(Digest);
  }
  return Digests;
}

class GeometryDigests : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPuzzleClasses();
    TLibrary::SetProgramDir((SourceDir() / "data").string() + "/");
    Folder = fs::temp_directory_path() / ("quorvex_digests_" + std::to_string(::getpid()));
    fs::create_directories(Folder);
  }
  void TearDown() override {
    TLibrary::SetProgramDir("");
    std::error_code Ec;
    fs::remove_all(Folder, Ec);
  }

  // Loads File as the program does and records its digests under Name.
  void Measure(const std::string& Name, const std::string& File) {
    SCOPED_TRACE(Name);
    TUtils::SetRandomSeed(12345);
    std::unique_ptr<TPuzzle> Puzzle = TLibrary::LoadPuzzleOfItsClass(File);
    ASSERT_NE(Puzzle, nullptr) << File << " does not load";
    Measured[Name] = StageDigests(*Puzzle);
  }

  fs::path Folder;
  TDigests Measured;
};

TEST_F(GeometryDigests, LoadsAndTurnsGiveTheRecordedGeometry) {
  for (const std::string& RelName : ShippedDocuments()) Measure(RelName, (SourceDir() / "data" / RelName).string());
  for (int N = 2; N <= kLargestCube; ++N)
    Measure("cube" + std::to_string(N) + ".xml", WriteCubeDocument(SourceDir().string(), Folder.string(), N));
  // The cubes built in code for the other tests and the benchmarks cut through the same path.
  for (int N : {2, 3, 5, 8}) {
    SCOPED_TRACE(N);
    TUtils::SetRandomSeed(12345);
    Measured["MakeCube" + std::to_string(N)] = StageDigests(*MakeCube(N));
  }

  if (const char* Out = std::getenv("QUORVEX_WRITE_DIGESTS")) {
    std::ofstream File(Out);
    File << "# name, a tab, then the digest after:";
    for (const char* Stage : kStages) File << ' ' << Stage;
    File << '\n';
    for (const auto& [Name, Digests] : Measured) {
      File << Name << '\t';
      for (size_t s = 0; s < Digests.size(); ++s) File << (s ? " " : "") << Digests[s];
      File << '\n';
    }
    ASSERT_TRUE(File.flush()) << Out << " cannot be written";
  }

  const TDigests Recorded = ReadFixture();
  ASSERT_FALSE(Recorded.empty()) << FixtureFile() << " is missing or empty";
  for (const auto& [Name, Digests] : Measured) {
    const auto It = Recorded.find(Name);
    ASSERT_NE(It, Recorded.end()) << Name << " has no recorded digests in " << FixtureFile();
    ASSERT_EQ(It->second.size(), Digests.size()) << Name;
    for (size_t s = 0; s < Digests.size(); ++s)
      EXPECT_EQ(Digests[s], It->second[s]) << Name << " differs after " << kStages[s];
  }
  for (const auto& [Name, Digests] : Recorded)
    EXPECT_TRUE(Measured.count(Name)) << Name << " is recorded but no longer measured";
}

// The digest sees a change of one bit in one vertex, and of the part order.
TEST(GeometryDigest, SeesOneBitAndThePartOrder) {
  auto Puzzle = MakeCube(2);
  const std::string Before = GeometryDigest(*Puzzle);
  TVector& V = Puzzle->FParts[3]->Vertices()[5];
  const TReal Old = V.FData[1];
  V.FData[1] = std::nextafter(Old, TReal(10));
  EXPECT_NE(GeometryDigest(*Puzzle), Before);
  V.FData[1] = Old;
  EXPECT_EQ(GeometryDigest(*Puzzle), Before);
  std::swap(Puzzle->FParts[0], Puzzle->FParts[1]);
  EXPECT_NE(GeometryDigest(*Puzzle), Before);
}

}  // namespace
