// quorvex-cli render end to end: every shipped definition is painted and its colours appear in
// the picture; options and errors of the command.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <QImage>

#include <array>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "files/uLibrary.h"
#include "geometry/uUtils.h"
#include "model/uPuzzle.h"
#include "puzzles/uPuzzleClasses.h"

namespace fs = std::filesystem;

namespace {

struct TRun {
  // Stays -1 when the command could not be started or did not exit normally, so it matches none of
  // the exit codes the tests expect.
  int Code = -1;
  std::string Out;  // stdout and stderr together
};

// Inside single quotes the shell interprets nothing, so spaces and dollar signs in paths survive.
// A quote in the text closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string Quote(const std::string& S) {
  std::string Q = "'";
  for (char C : S) Q += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Q + "'";
}

TRun Cli(const std::vector<std::string>& Args) {
  std::string Command = Quote(TUtils::GetStartDir() + "quorvex-cli");
  for (const auto& A : Args) Command += " " + Quote(A);
  // Added after the quoting so that the shell acts on it; popen reads standard output alone, and
  // error messages would otherwise be missing from Out.
  Command += " 2>&1";
  TRun R;
  FILE* P = popen(Command.c_str(), "r");
  if (!P) return R;
  std::array<char, 4096> Buf;
  size_t N;
  while ((N = fread(Buf.data(), 1, Buf.size(), P)) > 0) R.Out.append(Buf.data(), N);
  // Reached once the output has been read to its end, so the command cannot be cut off while still
  // writing.
  const int Status = pclose(P);
  // The exit status has a meaning only after a normal exit; a command ended by a signal counts as
  // -1.
  R.Code = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  return R;
}

// The colours of the coloured faces of the visible parts, as pixels (0xRRGGBB).
std::set<QRgb> PuzzleColours(const std::string& FileName) {
  RegisterPuzzleClasses();
  // The header is read into a plain puzzle first, because its class string decides which class the
  // full load needs.
  TPuzzle Probe;
  TLibrary::PuzzleLoadHeaderFromFile(Probe, FileName);
  auto Puzzle = TLibrary::GetPuzzleClassByName(Probe.Header.ClassString).Create();
  std::set<QRgb> Colours;
  // A failed load returns the empty set, which the caller reports together with the file name.
  if (!TLibrary::PuzzleLoadFromFile(*Puzzle, FileName)) return Colours;
  Puzzle->AfterLoadEvent();
  // Model colours keep red in the lowest byte: 0x0000FF becomes the pixel 0xFF0000. The mask drops
  // the alpha that qRgb sets, and negative colours are left out.
  for (const auto& Part : Puzzle->FParts)
    if (Part->Visible())
      for (const auto& Face : Part->Faces())
        if (Face->IsColored() && Face->Color >= 0)
          Colours.insert(qRgb(Face->Color & 0xFF, (Face->Color >> 8) & 0xFF, (Face->Color >> 16) & 0xFF) & 0xFFFFFF);
  return Colours;
}

// Alpha is masked off here too, so that the values compare directly with those of PuzzleColours.
std::set<QRgb> PictureColours(const QImage& Image) {
  std::set<QRgb> Colours;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x) Colours.insert(Image.pixel(x, y) & 0xFFFFFF);
  return Colours;
}

class RenderCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    Dir = fs::temp_directory_path() / ("quorvex_render_cli_" + std::to_string(::getpid()));
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }
  std::string Out(const std::string& Name) const { return (Dir / Name).string(); }
  fs::path Dir;
};

const std::string kCube3 = std::string(QUORVEX_SOURCE_DIR) + "/data/Puzzles/Cubes/cube3.xml";

}  // namespace

TEST_F(RenderCli, EveryShippedPuzzleIsPaintedInItsColours) {
  int Files = 0;
  for (const auto& Entry : fs::recursive_directory_iterator(std::string(QUORVEX_SOURCE_DIR) + "/data/Puzzles")) {
    if (Entry.path().extension() != ".xml") continue;
    ++Files;
    const std::string File = Entry.path().string();
    const std::set<QRgb> Want = PuzzleColours(File);
    EXPECT_FALSE(Want.empty()) << File;
    for (const char* Engine : {"bsp", "zbuffer"}) {
      // From one side a puzzle may show a single colour (a tetrahedron face on): two opposite
      // views together show at least two (one for a one-colour puzzle).
      std::set<QRgb> Found;
      for (const auto& [Z, X] : {std::pair{"-30", "20"}, {"150", "-35"}}) {
        const std::string Picture = Out("shot.png");
        // Without this, a command that wrote nothing could pass on the picture of the previous
        // view.
        fs::remove(Picture);
        // Lighting 0 keeps the colours unshaded, so they can be compared exactly.
        const TRun R = Cli({"render", File, "-o", Picture, "--size", "240x180", "--lighting", "0", "--zangle", Z,
                            "--xangle", X, "--engine", Engine});
        ASSERT_EQ(R.Code, 0) << File << " " << Engine << "\n" << R.Out;
        const QImage Image(QString::fromStdString(Picture));
        ASSERT_FALSE(Image.isNull()) << File << " " << Engine;
        EXPECT_EQ(Image.size(), QSize(240, 180)) << File << " " << Engine;
        // Background, edges and other colours that are not wanted are ignored.
        for (QRgb C : PictureColours(Image))
          if (Want.count(C)) Found.insert(C);
      }
      // With six colours two must be found, with one colour one.
      EXPECT_GE(Found.size(), std::min<size_t>(2, Want.size())) << File << " " << Engine;
    }
  }
  // Keeps the test from passing on a folder with few or no definitions.
  EXPECT_GT(Files, 20);
}

TEST_F(RenderCli, FormatsByExtensionAndErrors) {
  for (const char* Name : {"a.bmp", "b.png", "c.jpg", "d.gif"}) {
    const TRun R = Cli({"render", kCube3, "-o", Out(Name), "--size", "64x48"});
    EXPECT_EQ(R.Code, 0) << Name << R.Out;
    // A picture that cannot be read is a null image of size 0x0 and fails here as well.
    EXPECT_EQ(QImage(QString::fromStdString(Out(Name))).size(), QSize(64, 48)) << Name;
  }
  // A program folder to look for textures in changes nothing for a document without any.
  const TRun InFolder = Cli({"render", kCube3, "-o", Out("f.png"), "--size", "64x48", "--dir", Out("")});
  EXPECT_EQ(InFolder.Code, 0) << InFolder.Out;
  // Relies on b.png from the loop above, drawn at the same size without a folder.
  EXPECT_EQ(QImage(QString::fromStdString(Out("f.png"))), QImage(QString::fromStdString(Out("b.png"))));
  for (const char* Engine : {"bsp", "zbuffer"}) {
    const TRun R = Cli({"render", kCube3, "-o", Out("e.png"), "--size", "64x48", "--engine", Engine});
    EXPECT_EQ(R.Code, 0) << Engine << R.Out;
    EXPECT_EQ(QImage(QString::fromStdString(Out("e.png"))).size(), QSize(64, 48)) << Engine;
  }
  struct TCase {
    std::vector<std::string> Args;
    int Code;
    std::string Message;
  };
  // Code 2 stands for a faulty command line, code 1 for a file or folder that cannot be used.
  const TCase Cases[] = {
      {{"render", kCube3, "-o", Out("x.tif")}, 1, Out("x.tif")},
      {{"render", kCube3, "-o", Out("x.png"), "--engine", "raytrace"}, 2, "unknown engine"},
      {{"render", kCube3, "-o", Out("x.png"), "--size", "64"}, 2, "--size"},
      {{"render", kCube3}, 2, "-o OUT"},
      {{"render", kCube3, "-o", Out("x.png"), "--steps", "spin 0"}, 2, "unknown step"},
      {{"render", Out("missing.xml"), "-o", Out("x.png")}, 1, "missing.xml"},
      {{"render", kCube3, "-o", Out("x.png"), "--dir", Out("nowhere")}, 1, Out("nowhere") + ": not a folder"},
  };
  for (const TCase& C : Cases) {
    const TRun R = Cli(C.Args);
    EXPECT_EQ(R.Code, C.Code) << R.Out;
    EXPECT_NE(R.Out.find(C.Message), std::string::npos) << R.Out;
  }
  // A refused command must leave no output file behind.
  EXPECT_FALSE(fs::exists(Out("x.tif")));
  EXPECT_FALSE(fs::exists(Out("x.png")));
}

TEST_F(RenderCli, StepsAndViewChangeThePicture) {
  // Each call overwrites s.png, but the returned image has already loaded its pixels, so earlier
  // results stay valid for comparison.
  auto Render = [&](std::vector<std::string> Extra) {
    std::vector<std::string> Args{"render", kCube3, "-o", Out("s.png"), "--size", "160x120", "--lighting", "0"};
    Args.insert(Args.end(), Extra.begin(), Extra.end());
    const TRun R = Cli(Args);
    EXPECT_EQ(R.Code, 0) << R.Out;
    return QImage(QString::fromStdString(Out("s.png")));
  };
  const QImage Plain = Render({});
  // A quarter turn and its reverse must restore the picture exactly, not just nearly.
  const QImage Same = Render({"--steps", "turn 0 2 pi/2 turn 0 2 -pi/2"});
  const QImage Turned = Render({"--steps", "turn 0 2 pi/2"});
  const QImage OtherView = Render({"--zangle", "60", "--xangle", "-20"});
  EXPECT_EQ(Plain, Same);
  EXPECT_NE(Plain, Turned);
  EXPECT_NE(Plain, OtherView);
}
