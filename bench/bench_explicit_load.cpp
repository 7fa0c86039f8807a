// Loading a document made of explicit parts: 500 small cubes, each given by its eight corners
// and six faces as plain number texts, as a converter or an exported state writes them. Nearly
// all of its load is reading numbers, so it shows what the plain-literal path of the reader saves.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "files/uXmlReadWrite.h"
#include "model/uPuzzle.h"

namespace {

constexpr int kSide = 8;  // 8 x 8 x 8 grid positions, the first 500 used
constexpr int kParts = 500;

std::string Number(double V) {
  char Buf[32];
  std::snprintf(Buf, sizeof(Buf), "%.6f", V);
  return Buf;
}

// The document text: cubes of edge 0.2 on a grid of pitch 0.22 around the origin.
std::string ExplicitPartsDocument() {
  std::string Text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xml Data_Version=\"2\">\n"
      "  <Interface><Name>Bench explicit parts</Name></Interface>\n"
      "  <Axes PlaneDistances=\"-0.11; 0.11\" TurningAngles=\"1.5707963267949\">\n"
      "    <Axis NormVector=\"1; 0; 0\"/>\n  </Axes>\n  <Figure>\n";
  static const char* kFaces[6] = {"1; 2; 6; 5", "0; 4; 7; 3", "3; 7; 6; 2", "0; 1; 5; 4", "4; 5; 6; 7", "0; 3; 2; 1"};
  static const char* kColors[6] = {"D00000", "FF8000", "FFFFFF", "FFFF00", "00A000", "0040FF"};
  for (int n = 0; n < kParts; ++n) {
    const double C[3] = {(n % kSide - 3.5) * 0.22, (n / kSide % kSide - 3.5) * 0.22, (n / kSide / kSide - 3.5) * 0.22};
    Text += "    <Part>\n      <Vertices>\n";
    for (int v = 0; v < 8; ++v) {
      const double X = C[0] + ((v == 1 || v == 2 || v == 5 || v == 6) ? 0.1 : -0.1);
      const double Y = C[1] + ((v == 2 || v == 3 || v == 6 || v == 7) ? 0.1 : -0.1);
      const double Z = C[2] + (v >= 4 ? 0.1 : -0.1);
      Text += "        <Add Vector=\"" + Number(X) + "; " + Number(Y) + "; " + Number(Z) + "\"/>\n";
    }
    Text += "      </Vertices>\n      <Faces>\n";
    for (int f = 0; f < 6; ++f)
      Text += std::string("        <Face Color=\"") + kColors[f] + "\" VertexIndexes=\"" + kFaces[f] + "\"/>\n";
    Text += "      </Faces>\n    </Part>\n";
  }
  return Text + "  </Figure>\n</xml>\n";
}

class TDocumentFile {
 public:
  TDocumentFile()
      : FName((std::filesystem::temp_directory_path() / ("quorvex_bench_parts_" + std::to_string(::getpid()) + ".xml"))
                  .string()) {
    std::ofstream(FName) << ExplicitPartsDocument();
  }
  ~TDocumentFile() { std::filesystem::remove(FName); }
  const std::string& Name() const { return FName; }

 private:
  std::string FName;
};

void BM_LoadXmlExplicitParts500(benchmark::State& State) {
  const TDocumentFile File;
  for (auto _ : State) {
    auto Puzzle = std::make_unique<TPuzzle>();
    if (!TXmlReadWrite::PuzzleLoadFromXmlFile(*Puzzle, File.Name()) || Puzzle->FParts.size() != kParts) {
      State.SkipWithError("cannot load the explicit-parts document");
      return;
    }
    benchmark::DoNotOptimize(Puzzle.get());
  }
}

}  // namespace

BENCHMARK(BM_LoadXmlExplicitParts500)->Unit(benchmark::kMillisecond);
